/*
 * Writes one record to the activity log for each call. Each public writer fills a LogRecord of its
 * own kind and hands it to writeRecord. writeRecord reads the log settings of the Admin key
 * afresh, stamps the date, time, group and user, and builds the line with buildLogLine. appendLine
 * then adds the line to the file with one write. Every failure comes back as a text naming what
 * failed and the file; nullopt means the line was written or logging is off.
 */
#include "log/log_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "log/log_line.h"
#include "platform/date.h"
#include "platform/paths.h"
#include "settings/admin_area.h"
#include "settings/admin_values.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"

namespace tarn {
namespace {

struct LogSettings {
    std::string file;
    LogSwitches switches;
};

std::optional<LogSettings> readLogSettings() {
    const auto store = openAdminKey(kAdminKey, false);
    const auto read = [&](const auto& value) { return readSetting(*store, "", value); };
    // bLoggingEnabled is read first, and when it is off no other setting is read and nothing is
    // written.
    if (!read(admin::bLoggingEnabled)) {
        return std::nullopt;
    }
    LogSettings settings;
    // The location is read with the writer's own kLogWriterDefaultFile as its default, not with
    // the setting's.
    settings.file = read(TextSetting{admin::sLogFileLocation.name, admin::kLogWriterDefaultFile});
    LogSwitches& on = settings.switches;
    on.bCommaDelimit = read(admin::bCommaDelimit);
    on.bLogGroupId = read(admin::bLogGroupId);
    on.bLogUserId = read(admin::bLogUserId);
    on.bLogURL = read(admin::bLogURL);
    on.bLogExcluded = read(admin::bLogExcluded);
    on.bLogElapsed = read(admin::bLogElapsed);
    on.bLogConnect = read(admin::bLogConnect);
    return settings;
}

std::string failure(const std::string& file, int error) {
    return "the activity log " + file + " could not be written: " + std::strerror(error);
}

// One write() on an O_APPEND descriptor: the kernel places the whole line at the end of the
// file, so concurrent writers interleave whole lines only.
std::optional<std::string> appendLine(const std::string& file, const std::filesystem::path& path,
                                      const std::string& line, mode_t mode) {
    // The mode applies only when the file is created here. O_CLOEXEC keeps the descriptor out of
    // programs spawned later.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) {
        return failure(file, errno);
    }
    ssize_t written;
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    // When the write returned a count, a count below the line's size is reported as ENOSPC. A
    // write that returned -1 keeps its own errno, read before close can change it.
    const int error = written < 0 ? errno : ENOSPC;  // a short write is a full disk
    // Some file systems report a full disk only when the file is closed.
    const bool closed = ::close(fd) == 0;
    // The descriptor is closed before either check, so it is released on every path. A write
    // failure is reported in preference to a close failure, so close's errno at 339 is used only
    // after a full write.
    if (written != static_cast<ssize_t>(line.size())) {
        return failure(file, error);
    }
    if (!closed) {
        return failure(file, errno);
    }
    return std::nullopt;
}

// `destination` none: the file the settings name, in the account's own folders.
std::optional<std::string> writeRecord(LogRecord record, const LogIdentity& identity,
                                       const Clock& clock,
                                       const LogDestination* destination = nullptr) {
    std::optional<LogSettings> settings;
    try {
        settings = readLogSettings();
    } catch (const SettingsError& error) {
        return std::string("the log settings could not be read: ") + error.what();
    }
    if (!settings) {
        return std::nullopt;
    }
    // One clock reading serves both the date and the time, so a record written at midnight cannot
    // pair one day's date with the next day's time.
    const Clock::TimePoint now = clock.now();
    const std::string date = formatDate(now);
    const std::string time = formatLogTime(now);
    // The record's views point into these local strings, which outlive buildLogLine's copy of them
    // into the line.
    record.date = date;
    record.time = time;
    record.group = identity.GroupName;
    record.user = identity.UserName;
    const std::string line = buildLogLine(record, settings->switches);
    if (destination) {
        // Only the service reads its log; the records of the machine's accounts are theirs.
        return appendLine(destination->file.string(), destination->file, line, 0640);
    }
    // The failure message names the file as the setting spells it, while the write goes to the
    // path mapPathOnDrive gives for it.
    return appendLine(settings->file, mapPathOnDrive(settings->file), line, 0644);
}

}  // namespace

std::optional<std::string> WriteUrlRecord(const LogIdentity& identity, std::string_view url,
                                          std::string_view loadTime, bool refused,
                                          const Clock& clock, std::string_view note) {
    LogRecord record;
    // A refusal line never shows loadTime and a visit line never shows note, because buildLogLine
    // reads each only for its own kind.
    record.kind = refused ? LogRecordKind::Refusal : LogRecordKind::Visit;
    record.loadTime = loadTime;
    record.text = url;
    record.note = note;
    return writeRecord(record, identity, clock);
}

std::optional<std::string> WriteNoticeRecord(const LogIdentity& identity, std::string_view text,
                                             const Clock& clock) {
    LogRecord record;
    record.kind = LogRecordKind::Notice;
    record.text = text;
    return writeRecord(record, identity, clock);
}

std::optional<std::string> WriteRecordTo(const LogDestination& destination, LogRecord record,
                                         const LogIdentity& identity, const Clock& clock) {
    // Only this writer sets the account; the other writers leave it empty, so their lines carry no
    // account field.
    record.account = destination.account;
    return writeRecord(record, identity, clock, &destination);
}

std::optional<std::string> WriteConnectRecord(const LogIdentity& identity,
                                              std::string_view eventText, const Clock& clock) {
    LogRecord record;
    record.kind = LogRecordKind::Connection;
    record.text = eventText;
    return writeRecord(record, identity, clock);
}

}  // namespace tarn
