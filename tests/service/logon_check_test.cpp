/*
 * Tests checkLogon, which looks a typed user id up in the administrative settings, compares its
 * password and weighs today's used minutes against the allowance of the group the record names. It
 * answers with a LogonOutcome: whether logon may go on, the message to show and which input the
 * caller should clear. The fixture helpers write settings straight through openAdminKey, so each
 * case sets up only the values it needs inside its own temporary environment.
 */
#include "service/logon_check.h"

#include <gtest/gtest.h>

#include "settings/admin_area.h"
#include "settings/day_record.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/user_record.h"
#include "site_machine.h"
#include "temp_env.h"

namespace tarn {
namespace {

// The date usage records are weighed against; a record dated any other day counts as no minutes
// today.
constexpr char kToday[] = "2026-05-04";
using Clear = LogonOutcome::Clear;

class LogonCheckTest : public test::TempEnv {
  protected:
    // With bUseGroups off only the Default Group is searched for a user id.
    static void useGroups(bool on) { openAdminKey(kAdminKey)->write_bool("", "bUseGroups", on); }
    // A group's daily allowance in minutes; zero or below means no limit.
    static void setAllowance(std::string_view group, int minutes) {
        openAdminKey(kGroupsKey)->write_int(group, "iGroupMaxUsage", minutes);
    }
    // Usage records are "date,minutes" strings under the group's Users subkey, written raw so
    // malformed minutes can be tested.
    static void setUsage(std::string_view group, std::string_view user, std::string_view record) {
        openAdminKey(kGroupsKey)
            ->write_string(std::string(group) + "\\Users\\" + std::string(user), kUsageTimeValue,
                           record);
    }
    // A refusal is checked whole: exact message text and which input is to be cleared.
    static void expectRefused(const LogonOutcome& outcome, const char* message, Clear clear) {
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(outcome.message, message);
        EXPECT_EQ(outcome.clear, clear);
    }
    // An accepted outcome carries the group its record names, the id and an empty message.
    static void expectAccepted(const LogonOutcome& outcome, const char* group, const char* user) {
        EXPECT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(outcome.group, group);
        EXPECT_EQ(outcome.userId, user);
        EXPECT_EQ(outcome.message, "");
    }
};

TEST_F(LogonCheckTest, UnknownIdsAreRefused) {
    writeUserRecord("Staff", "bob", {"Staff", false, ""});
    // An empty id is refused the same way as one with no record.
    expectRefused(checkLogon("", "", kToday), "Invalid user id..", Clear::UserId);
    expectRefused(checkLogon("nobody", "", kToday), "Invalid user id..", Clear::UserId);
    // Without groups only "Default Group" is searched.
    expectRefused(checkLogon("bob", "", kToday), "Invalid user id..", Clear::UserId);
    // Turning groups on widens the search, so bob's record under Staff is found.
    useGroups(true);
    expectAccepted(checkLogon("bob", "", kToday), "Staff", "bob");
}

TEST_F(LogonCheckTest, DefaultGroupRecordWinsAndNamesTheGroup) {
    useGroups(true);
    writeUserRecord("Alpha", "ann", {"Alpha", true, "alpha"});
    // The same id in two groups: the Default Group record is used, and its group field, not the
    // key it sits under, gives the reported group.
    writeUserRecord(kDefaultGroup, "ann", {"Pupils", true, "default"});

    expectAccepted(checkLogon("ann", "default", kToday), "Pupils", "ann");
    // The Alpha record's password plays no part once the Default Group record is chosen.
    expectRefused(checkLogon("ann", "alpha", kToday), "Incorrect Password entered..",
                  Clear::Password);
}

TEST_F(LogonCheckTest, UserIdIsHandedBackAsTyped) {
    writeUserRecord(kDefaultGroup, "Ann", {kDefaultGroup, false, ""});
    // The record is found whatever the case of the id, but the outcome hands back the spelling
    // that was typed.
    expectAccepted(checkLogon("aNN", "", kToday), kDefaultGroup, "aNN");
}

TEST_F(LogonCheckTest, PasswordsCompareExactly) {
    writeUserRecord(kDefaultGroup, "cy", {kDefaultGroup, true, "Secret"});
    expectAccepted(checkLogon("cy", "Secret", kToday), kDefaultGroup, "cy");
    // Case, a trailing space, emptiness and a prefix each fail.
    for (const char* wrong : {"secret", "Secret ", "", "Secre"}) {
        expectRefused(checkLogon("cy", wrong, kToday), "Incorrect Password entered..",
                      Clear::Password);
    }
}

TEST_F(LogonCheckTest, PasswordFlagOffAcceptsAnyPassword) {
    // With the password flag off the stored password is never compared.
    writeUserRecord(kDefaultGroup, "dee", {kDefaultGroup, false, "unused"});
    expectAccepted(checkLogon("dee", "", kToday), kDefaultGroup, "dee");
    expectAccepted(checkLogon("dee", "anything", kToday), kDefaultGroup, "dee");
}

TEST_F(LogonCheckTest, DailyAllowanceOfTheNamedGroup) {
    // The record names Pupils, so allowance and usage are read from the Pupils group, not from
    // where the record sits.
    writeUserRecord(kDefaultGroup, "eve", {"Pupils", false, ""});
    setAllowance("Pupils", 60);

    const struct {
        const char* usage;
        bool ok;
    } cases[] = {
        {"", true},
        {"2026-05-03,500", true},  // yesterday's minutes never block
        {"2026-05-04,59", true},
        {"2026-05-04,60", false},
        {"2026-05-04,61", false},
    };
    for (const auto& c : cases) {
        setUsage("Pupils", "eve", c.usage);
        const LogonOutcome outcome = checkLogon("eve", "", kToday);
        if (c.ok) {
            expectAccepted(outcome, "Pupils", "eve");
        } else {
            expectRefused(outcome, "You have used all your web time for today...", Clear::UserId);
        }
    }
}

TEST_F(LogonCheckTest, NoAllowanceNeverBlocks) {
    writeUserRecord(kDefaultGroup, "fay", {kDefaultGroup, false, ""});
    setUsage(kDefaultGroup, "fay", "2026-05-04,9999");
    // Even 9999 minutes used today pass while the allowance is zero or negative.
    setAllowance(kDefaultGroup, 0);
    expectAccepted(checkLogon("fay", "", kToday), kDefaultGroup, "fay");
    setAllowance(kDefaultGroup, -5);
    expectAccepted(checkLogon("fay", "", kToday), kDefaultGroup, "fay");
}

TEST_F(LogonCheckTest, UnreadableMinutesAreReportedAndRefused) {
    writeUserRecord(kDefaultGroup, "gus", {kDefaultGroup, false, ""});
    setAllowance(kDefaultGroup, 30);
    setUsage(kDefaultGroup, "gus", "2026-05-04,ten");
    // Unparseable minutes pass the parse error through as the message and clear neither input.
    expectRefused(checkLogon("gus", "", kToday), "'ten' is not a valid integer value", Clear::None);
}

TEST_F(LogonCheckTest, AdministrativeDataInTheMachineHive) {
    // With iUserSet at 1 the administrative data comes from the machine hive; at 0 it is looked
    // for in the user's own hive.
    SettingsStore(kConfigKey).write_int("", "iUserSet", 1);
    writeUserRecord(kDefaultGroup, "hal", {kDefaultGroup, true, "pw"});
    setAllowance(kDefaultGroup, 10);
    setUsage(kDefaultGroup, "hal", "2026-05-04,10");
    expectRefused(checkLogon("hal", "pw", kToday), "You have used all your web time for today...",
                  Clear::UserId);

    // The current user's own hive holds none of it.
    SettingsStore(kConfigKey).write_int("", "iUserSet", 0);
    expectRefused(checkLogon("hal", "pw", kToday), "Invalid user id..", Clear::UserId);
}

TEST_F(LogonCheckTest, ASiteDatabaseThatCanNotBeReachedRefusesAndIsNamed) {
    writeUserRecord(kDefaultGroup, "ivy", {kDefaultGroup, false, ""});
    SettingsStore(kConfigKey).write_int("", "iUserSet", 1);
    // The site database is named at a path with no server behind it; the refusal names database,
    // host and port and clears nothing.
    test::nameSiteDatabase("host=" + (root / "gone").string() + " port=5999 dbname=lab");
    const LogonOutcome outcome = checkLogon("ivy", "", kToday);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.clear, Clear::None);
    EXPECT_NE(outcome.message.find("can not reach the site database \"lab\" on " +
                                   (root / "gone").string() + " port 5999"),
              std::string::npos)
        << outcome.message;
}

}  // namespace
}  // namespace tarn
