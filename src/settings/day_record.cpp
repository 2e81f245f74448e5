/*
 * Keeps a user's daily minute counts as "day,minutes" text in the administrative area's groups
 * key. Parsing and formatting are pure; continuedDayCount picks which day a stored count belongs
 * to. The read, write and add calls each open the store and address the user's section, and adding
 * does its read-modify-write inside a single update_string callback.
 */
#include "settings/day_record.h"

#include <algorithm>
#include <charconv>

#include "settings/admin_area.h"
#include "settings/record_ids.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"

namespace tarn {
namespace {

const char* valueName(DayRecord which) {
    return which == DayRecord::Usage ? kUsageTimeValue : kConnectTimeValue;
}

int parseMinutes(std::string_view count) {
    int minutes = 0;
    const char* last = count.data() + count.size();
    auto [end, error] = std::from_chars(count.data(), last, minutes, 10);
    // from_chars accepts a leading '-' for int, so negatives are refused here. Checking `end`
    // refuses trailing text: "12x" stops at 'x' and throws.
    if (count.empty() || count.front() == '-' || error != std::errc() || end != last) {
        throw SettingsError("'" + std::string(count) + "' is not a valid integer value");
    }
    return minutes;
}

}  // namespace

int dayRecordMinutes(std::string_view record, std::string_view today) {
    if (record.empty()) {
        return 0;
    }
    const size_t comma = record.find(',');
    if (record.substr(0, comma) != today) {
        return 0;
    }
    // A record that is only the day, with no comma, parses an empty count and throws.
    return parseMinutes(comma == std::string_view::npos ? std::string_view()
                                                        : record.substr(comma + 1));
}

std::string formatDayRecord(std::string_view today, int minutes) {
    return std::string(today) + "," + std::to_string(minutes);
}

DayCount continuedDayCount(std::string_view record, std::string_view today) {
    // Dates of the form yyyy-mm-dd sort as text.
    const std::string_view recordDay = record.substr(0, record.find(','));
    const std::string_view day =
        recordDay.size() == today.size() && recordDay > today ? recordDay : today;
    return {std::string(day), dayRecordMinutes(record, day)};
}

DayCount readUserDayCount(std::string_view group, std::string_view user, DayRecord which,
                          std::string_view today) {
    const std::string section = userSection(group, user);
    auto store = openAdminKey(kGroupsKey);
    return continuedDayCount(store->read_string(section, valueName(which), ""), today);
}

void writeUserDayMinutes(std::string_view group, std::string_view user, DayRecord which,
                         std::string_view today, int minutes) {
    const std::string section = userSection(group, user);
    auto store = openAdminKey(kGroupsKey);
    store->write_string(section, valueName(which), formatDayRecord(today, minutes));
}

DayCount addUserDayMinutes(std::string_view group, std::string_view user, DayRecord which,
                           std::string_view today, int minutes) {
    const std::string section = userSection(group, user);
    auto store = openAdminKey(kGroupsKey);
    DayCount count;
    // An absent record counts as empty: the count starts at 0 on today.
    store->update_string(section, valueName(which), [&](std::optional<std::string> record) {
        count = continuedDayCount(record.value_or(""), today);
        // Clamped at zero: 5 stored plus -8 gives 0.
        count.minutes = std::max(count.minutes + minutes, 0);
        return formatDayRecord(count.day, count.minutes);
    });
    return count;
}

}  // namespace tarn
