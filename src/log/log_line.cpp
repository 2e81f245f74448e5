/*
 * Builds one line of the activity log from a record and the field switches, and formats the time
 * of day that goes into it. buildLogLine adds each field that is switched on and not empty, with
 * the separator after it. Next come the fields of the record's own kind, then one trailing
 * separator is dropped and "\r\n" is added. Addresses go through loggedAddress, which cuts them at
 * a UTF-8 character boundary. characterCount counts characters, not bytes, to decide whether the
 * time is padded.
 */
#include "log/log_line.h"

#include <ctime>

namespace tarn {
namespace {

constexpr char kRefusalPrefix[] = "Excluded site attempt: ";
constexpr size_t kPaddedTimeLength = 10;

// Characters, not bytes: a locale's AM/PM mark may be written in several UTF-8 bytes.
size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (unsigned char c : text) {
        // A byte of the form 10xxxxxx continues a UTF-8 character, so only ASCII and lead bytes
        // are counted. "9:05:07 PM" has 10 characters and gets a space; "12:05:07 PM" has 11 and
        // gets none.
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

// The address whole, or its first kLoggedAddressLength bytes (never half a character) and how
// long it was.
std::string loggedAddress(std::string_view address) {
    if (address.size() <= kLoggedAddressLength) {
        return std::string(address);
    }
    size_t end = kLoggedAddressLength;
    // The size is above kLoggedAddressLength, so address[end] exists. Stepping back over
    // continuation bytes puts the cut on a character's first byte, and the kept prefix ends with a
    // whole character.
    while (end > 0 && (static_cast<unsigned char>(address[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(address.substr(0, end)) + "... (cut, " + std::to_string(address.size()) +
           " characters in all)";
}

}  // namespace

std::string buildLogLine(const LogRecord& record, const LogSwitches& switches) {
    const char separator = switches.bCommaDelimit ? ',' : ' ';
    std::string line;
    // An empty or switched-off field leaves nothing behind, not even its separator, so later
    // fields move left instead of leaving a blank column.
    auto field = [&](std::string_view text, bool wanted) {
        if (wanted && !text.empty()) {
            line += text;
            line += separator;
        }
    };
    field(record.date, true);
    std::string time(record.time);
    if (characterCount(time) == kPaddedTimeLength) {
        time += ' ';
    }
    field(time, true);
    field(record.account, true);
    // Connection records never carry the group, whatever bLogGroupId says.
    if (record.kind != LogRecordKind::Connection) {
        field(record.group, switches.bLogGroupId);
    }
    field(record.user, switches.bLogUserId);
    switch (record.kind) {
        case LogRecordKind::Visit:
            field(record.loadTime, switches.bLogElapsed);
            field(loggedAddress(record.text), switches.bLogURL);
            break;
        case LogRecordKind::Refusal:
            if (switches.bLogExcluded && !record.text.empty()) {
                std::string refusal = kRefusalPrefix + loggedAddress(record.text);
                if (!record.note.empty()) {
                    refusal += ' ';
                    refusal += record.note;
                }
                field(refusal, true);
            }
            break;
        case LogRecordKind::Connection:
            if (switches.bLogConnect) {
                // The event text is added bare, as the last field. When bLogConnect is off, the
                // line ends with the separator after the user, and the trim below drops it.
                line += record.text;
            }
            break;
        case LogRecordKind::Notice:
            field(record.text, true);
            break;
    }
    // Only one separator is removed.
    if (!line.empty() && line.back() == separator) {
        line.pop_back();
    }
    line += "\r\n";
    return line;
}

std::string formatLogTime(Clock::TimePoint t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[128];
    // strftime gives 0 when the text does not fit in 128 bytes. The time is then empty, and field
    // leaves it out of the line.
    const size_t length = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, length);
}

}  // namespace tarn
