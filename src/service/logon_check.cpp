/*
 * Checks a typed user id and password against the settings. The id is looked up with
 * findLogonUser, as bUseGroups directs. The password is compared unless the record waives it. A
 * group's daily allowance is compared with the minutes already counted for today. A SettingsError
 * becomes a refusal that clears no field.
 */
#include "service/logon_check.h"

#include "settings/admin_area.h"
#include "settings/admin_values.h"
#include "settings/day_record.h"
#include "settings/group_record.h"
#include "settings/hive_store.h"
#include "settings/logon_lookup.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"

namespace tarn {
namespace {

LogonOutcome refuse(const char* message, LogonOutcome::Clear clear) {
    return {false, "", "", message, clear};
}

}  // namespace

LogonOutcome checkLogon(std::string_view userId, std::string_view password,
                        std::string_view today) {
    try {
        const HiveReadScope oneLook;
        const bool useGroups = readSetting(*openAdminKey(kAdminKey), "", admin::bUseGroups);
        const auto user = findLogonUser(userId, useGroups);
        if (!user) {
            // An unknown id clears the user id field, while a wrong password clears only the
            // password field.
            return refuse(kInvalidUserIdMessage, LogonOutcome::Clear::UserId);
        }
        // The comparison is exact, in letter case and in length.
        if (user->passwordRequired && password != user->password) {
            return refuse(kIncorrectPasswordMessage, LogonOutcome::Clear::Password);
        }
        // The allowance and the minutes are those of the group the record names: the session runs
        // in that group and counts its minutes there.
        const int allowance = readGroupPolicy(user->group).iGroupMaxUsage;
        // An allowance of zero or less means no limit, and then the day's usage is not read at
        // all.
        if (allowance > 0 &&
            readUserDayCount(user->group, userId, DayRecord::Usage, today).minutes >= allowance) {
            return refuse(kWebTimeUsedMessage, LogonOutcome::Clear::UserId);
        }
        return {true, user->group, std::string(userId), "", LogonOutcome::Clear::None};
    } catch (const SettingsError& error) {
        return {false, "", "", error.what(), LogonOutcome::Clear::None};
    }
}

}  // namespace tarn
