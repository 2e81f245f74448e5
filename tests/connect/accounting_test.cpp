/*
 * Tests of Accounting, which counts a person's usage, connect and idle minutes against their
 * TimeRules, stores each day's usage and connect counts in the admin area, and turns the counts
 * into Verdicts. Each test signs a person on with the count stored for the clock's day, advances a
 * ManualClock one minute per countMinute call, and then asks checkUsage, checkConnectTime or
 * checkIdle what to do. The rest cover the day's end, a clock set back, a failing store, copies
 * that store nothing, a killed process, and two Accounting objects sharing one site database.
 */
#include "connect/accounting.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "postgres_server.h"
#include "settings/admin_area.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"
#include "settings/settings_store.h"
#include "site_machine.h"
#include "temp_env.h"

namespace tarn {
namespace {

using Act = Verdict::Act;

class AccountingTest : public test::TempEnv {
  protected:
    void SetUp() override {
        TempEnv::SetUp();
        // Every test starts on the same local morning, so all records carry that one day unless a
        // test moves the clock.
        clock.setLocal(2026, 12, 10, 9, 30);
    }

    // Signs ann of Kids on with what her record holds today.
    void signOn(const TimeRules& rules) {
        // The stored usage count read here is the one for the clock's day. A record of another day
        // starts the count at nothing.
        accounting.startUser("Kids", "ann", rules,
                             readUserDayCount("Kids", "ann", DayRecord::Usage, clock.today()));
    }

    // Returns the raw stored value, a day and a count joined by a comma, or "<absent>" when
    // nothing was stored.
    std::string record(const char* value) const {
        return openAdminKey(kGroupsKey)->read_string("Kids\\Users\\ann", value, "<absent>");
    }

    // Counts `minutes` minutes, one a minute.
    void count(int minutes, bool active, bool connected) {
        // The clock moves before each count, so each minute is counted on the day it ends on. The
        // midnight test depends on this.
        for (int i = 0; i < minutes; ++i) {
            clock.advance(std::chrono::minutes(1));
            accounting.countMinute(active, connected);
        }
    }

    ManualClock clock;
    Accounting accounting{clock};
};

TEST_F(AccountingTest, UsageWarnsAtTheMinuteBeforeTheAllowanceAndSignsOffAtItStoringEachMinute) {
    // With an allowance of 30, minute 28 passes quietly, minute 29 warns and minute 30 signs off,
    // and each minute is stored as it is counted.
    signOn({.maxUsage = 30});
    count(28, true, false);
    EXPECT_EQ(accounting.checkUsage(true).act, Act::None);
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,28");
    count(1, true, false);
    EXPECT_EQ(accounting.checkUsage(true),
              (Verdict{Act::Warn, "Warning: Daily Usage reached, please logoff now!"}));
    count(1, true, false);
    EXPECT_EQ(accounting.checkUsage(true).act, Act::SignOff);
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,30");
    // Nobody active counts nothing and is not checked.
    count(5, false, false);
    EXPECT_EQ(accounting.usageMinutes(), 30);
    EXPECT_EQ(accounting.checkUsage(false).act, Act::None);
}

TEST_F(AccountingTest, ConnectTimeWarnsAtTheAllowanceAndDisconnectsAMinuteLater) {
    // With 60 allowed, minute 60 warns and minute 61 disconnects. The stored record reaches 61.
    signOn({.maxConnect = 60});
    count(60, true, true);
    EXPECT_EQ(accounting.checkConnectTime(true),
              (Verdict{Act::Warn, "Warning: Max time online, dial disconnect in 1 minute"}));
    count(1, true, true);
    EXPECT_EQ(accounting.checkConnectTime(true).act, Act::Disconnect);
    EXPECT_EQ(record("sConnectTime"), "2026-12-10,61");
}

TEST_F(AccountingTest, AnExtensionIsOfferedOnceAndThenTheLineGoes) {
    // At minute 61 an extension is offered. Granting it takes 5 off: 61 - 5 = 56. Four more
    // minutes give 60, which warns, and 61 disconnects with no second offer.
    signOn({.maxConnect = 60, .extension = true, .extensionMinutes = 5});
    ASSERT_TRUE(accounting.mayConnect());
    count(61, true, true);
    EXPECT_EQ(
        accounting.checkConnectTime(true),
        (Verdict{Act::AskToStayOnline, "Connected time expired, do you want to stay online?"}));
    accounting.grantExtension();
    EXPECT_EQ(accounting.connectMinutes(), 56);
    count(4, true, true);
    EXPECT_EQ(accounting.checkConnectTime(true).act, Act::Warn);
    count(1, true, true);
    EXPECT_EQ(accounting.checkConnectTime(true),
              (Verdict{Act::Disconnect, "Connect Time Expired, disconnecting.."}));
    // The next request of the day is refused.
    EXPECT_FALSE(accounting.mayConnect());
}

TEST_F(AccountingTest, AnExtensionLargerThanTheCountLeavesOneMinute) {
    // Three minutes minus fifty would go below zero, so the count after the extension stops at one
    // minute.
    signOn({.maxConnect = 2, .extension = true, .extensionMinutes = 50});
    count(3, true, true);
    accounting.grantExtension();
    EXPECT_EQ(accounting.connectMinutes(), 1);
}

TEST_F(AccountingTest, AConnectionIsRefusedWhenTodaysStoredTimeIsOverTheAllowance) {
    // 61 stored minutes against 60 allowed refuse the line at sign-on, and the extension counts as
    // already used.
    writeUserDayMinutes("Kids", "ann", DayRecord::Connect, "2026-12-10", 61);
    signOn({.maxConnect = 60});
    EXPECT_FALSE(accounting.mayConnect());
    EXPECT_TRUE(accounting.extensionUsed());

    // Yesterday's record starts today at nothing; so does another person.
    writeUserDayMinutes("Kids", "ann", DayRecord::Connect, "2026-12-09", 61);
    // A person with a zero count for today may connect again.
    accounting.startUser("Kids", "bob", {.maxConnect = 60}, {"2026-12-10", 0});
    EXPECT_TRUE(accounting.mayConnect());
    EXPECT_EQ(accounting.connectMinutes(), 0);
}

TEST_F(AccountingTest, IdleTimeIsCountedOnLineOnlyAndResetByActivity) {
    // Activity after 14 minutes restarts the idle count. Fifteen idle minutes then warn, sixteen
    // disconnect, and off line nothing is judged.
    signOn({.idleLimit = true, .idleMinutes = 15});
    count(14, true, true);
    accounting.noteActivity();
    count(15, true, true);
    EXPECT_EQ(accounting.checkIdle(true),
              (Verdict{Act::Warn, "Warning: Dial logout in 1 minute without activity.."}));
    count(1, true, true);
    EXPECT_EQ(accounting.checkIdle(true).act, Act::Disconnect);
    EXPECT_EQ(accounting.checkIdle(false).act, Act::None);

    // An idle limit of zero disconnects after the first counted minute.
    Accounting strict{clock};
    strict.startUser("Kids", "ann", {.idleLimit = true, .idleMinutes = 0}, {clock.today(), 0});
    strict.countMinute(true, true);
    EXPECT_EQ(strict.checkIdle(true).act, Act::Disconnect);
}

TEST_F(AccountingTest, AtMidnightTheOldDayKeepsItsMinutesAndTheNewOneStartsAtNothing) {
    // Starting at 23:57, two counts give 23:58 and 23:59 on the old day. The third count lands at
    // midnight, so both counts restart at 1 on the new day and the extension is available again.
    clock.setLocal(2026, 12, 10, 23, 57);
    signOn({.maxConnect = 2, .extension = true, .extensionMinutes = 5});
    count(2, true, true);  // 23:58 and 23:59
    accounting.grantExtension();
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,2");
    EXPECT_EQ(record("sConnectTime"), "2026-12-10,2");
    count(1, true, true);  // 00:00
    EXPECT_EQ(accounting.usageMinutes(), 1);
    EXPECT_EQ(accounting.connectMinutes(), 1);
    EXPECT_FALSE(accounting.extensionUsed());
    EXPECT_EQ(record("sUsageTime"), "2026-12-11,1");
    EXPECT_EQ(record("sConnectTime"), "2026-12-11,1");
}

TEST_F(AccountingTest, AClockSetBackNeverMovesTheCountToAnEarlierDay) {
    signOn({.maxUsage = 30});
    count(20, true, false);
    // The clock goes back to the evening before. The next minute is added to the later day's
    // record, making 21, instead of starting a record for the earlier day.
    clock.setLocal(2026, 12, 9, 18, 0);
    count(1, true, false);
    EXPECT_EQ(accounting.usageMinutes(), 21);
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,21");
    // Signing on again on the earlier date still finds the minutes.
    Accounting again{clock};
    // Reading for the earlier day returns the later day's 21 minutes, so setting the clock back
    // gives no fresh allowance.
    again.startUser("Kids", "ann", {.maxUsage = 30},
                    readUserDayCount("Kids", "ann", DayRecord::Usage, clock.today()));
    EXPECT_EQ(again.usageMinutes(), 21);
}

TEST_F(AccountingTest, ARecordThatCanNotBeStoredIsReportedOnceAndCountingGoesOn) {
    signOn({.maxUsage = 30});
    count(1, true, false);
    // The administrative area moves to a machine hive that is no settings database.
    SettingsStore(kTarnviewRoot).write_int("Config", "iUserSet", 1);
    test::writeFile(machineHive, "not a database");
    clock.advance(std::chrono::minutes(1));
    const auto first = accounting.countMinute(true, false);
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(first->find("could not be saved"), std::string::npos) << *first;
    clock.advance(std::chrono::minutes(1));
    // The failure is reported only on the first failing minute. Counting in memory goes on
    // regardless, so usage reaches 3.
    EXPECT_FALSE(accounting.countMinute(true, false).has_value());
    EXPECT_EQ(accounting.usageMinutes(), 3);
}

TEST_F(AccountingTest, ACopyCountsButStoresNothing) {
    // Storing is switched off before sign-on, so nothing is written for the copy from its first
    // minute.
    accounting.setStoring(false);
    signOn({.maxUsage = 30});
    count(3, true, true);
    EXPECT_EQ(accounting.usageMinutes(), 3);
    EXPECT_EQ(record("sUsageTime"), "<absent>");
    EXPECT_EQ(record("sConnectTime"), "<absent>");
}

TEST_F(AccountingTest, AKilledProgramKeepsEveryMinuteItCounted) {
    writeUserDayMinutes("Kids", "ann", DayRecord::Usage, "2026-12-10", 7);
    // The probe's output comes back through this pipe. Its "counted" line means a minute has been
    // counted, and only then is the probe killed.
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t probe = fork();
    ASSERT_GE(probe, 0);
    if (probe == 0) {
        dup2(output[1], STDOUT_FILENO);
        execl(TARN_ACCOUNTING_PROBE, TARN_ACCOUNTING_PROBE, static_cast<char*>(nullptr));
        // This line runs only when execl fails, and it ends the child without running the parent's
        // code.
        _exit(127);
    }
    // Closing the parent's copy of the write end lets the read see the end of the stream if the
    // probe dies without writing.
    close(output[1]);
    char said[16] = {};
    // The read takes one byte less than the buffer, so the zeroed last byte ends the text for
    // EXPECT_STREQ.
    const ssize_t read = ::read(output[0], said, sizeof said - 1);
    close(output[0]);
    kill(probe, SIGKILL);
    int status = 0;
    waitpid(probe, &status, 0);
    ASSERT_GT(read, 0);
    EXPECT_STREQ(said, "counted\n");
    EXPECT_TRUE(WIFSIGNALED(status));
    // The stored 7 became 8: the probe's minute was written before the kill, with no orderly exit.
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,8");
}

// Machines of a site count one person's minutes in the site database.
class SiteAccountingTest : public AccountingTest {
  protected:
    void SetUp() override {
        AccountingTest::SetUp();
        // Each test gets a fresh site database. Setting iUserSet and naming that database makes it
        // the store for the admin area.
        const std::string site = test::postgres().freshDatabase();
        ASSERT_FALSE(site.empty());
        SettingsStore(kTarnviewRoot).write_int("Config", "iUserSet", 1);
        test::nameSiteDatabase(site);
    }

    void TearDown() override {
        // Some tests stop the server, so it is started again for the tests after them.
        test::postgres().start();
        AccountingTest::TearDown();
    }
};

TEST_F(SiteAccountingTest, MinutesOnTwoMachinesAddUpToOneAllowance) {
    signOn({.maxUsage = 3});
    Accounting other{clock};
    other.startUser("Kids", "ann", {.maxUsage = 3},
                    readUserDayCount("Kids", "ann", DayRecord::Usage, clock.today()));
    // After two minutes the first machine warns. The other machine's next minute then stores 2 + 1
    // = 3 in the database, and that machine signs off.
    count(2, true, false);
    EXPECT_EQ(accounting.checkUsage(true).act, Act::Warn);
    clock.advance(std::chrono::minutes(1));
    EXPECT_FALSE(other.countMinute(true, false).has_value());
    EXPECT_EQ(other.usageMinutes(), 3);
    EXPECT_EQ(other.checkUsage(true).act, Act::SignOff);
    // The first machine learns of the other's minute with its own next one.
    count(1, true, false);
    EXPECT_EQ(accounting.usageMinutes(), 4);
    EXPECT_EQ(accounting.checkUsage(true).act, Act::SignOff);
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,4");
}

TEST_F(SiteAccountingTest, AServerLostDuringASessionLosesNoMinuteAndCountsNoneTwice) {
    signOn({.maxUsage = 30, .maxConnect = 30});
    count(2, true, true);
    test::postgres().stop();
    clock.advance(std::chrono::minutes(1));
    // With the server down, the first failing minute is reported and counting goes on in memory: 2
    // + 1 + 2 = 5 for both usage and connect.
    const auto problem = accounting.countMinute(true, true);
    ASSERT_TRUE(problem.has_value());
    EXPECT_NE(problem->find("could not be saved"), std::string::npos) << *problem;
    count(2, true, true);
    // The limits go on from what was counted meanwhile.
    EXPECT_EQ(accounting.usageMinutes(), 5);
    EXPECT_EQ(accounting.connectMinutes(), 5);
    // An explicit store while the server is down throws SettingsError instead of returning a
    // report.
    EXPECT_THROW(accounting.storeUsage(), SettingsError);
    ASSERT_TRUE(test::postgres().start());
    // After the restart, one more minute stores 6 for both counts. The later explicit stores leave
    // 6, so the pending minutes were written only once.
    count(1, true, true);
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,6");
    EXPECT_EQ(record("sConnectTime"), "2026-12-10,6");
    accounting.storeUsage();
    accounting.storeConnectTime();
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,6");
    EXPECT_EQ(accounting.usageMinutes(), 6);
}

TEST_F(SiteAccountingTest, MinutesLeftPendingAtSignOffGoToTheirOwnPerson) {
    signOn({.maxUsage = 30});
    count(1, true, false);
    test::postgres().stop();
    // Two minutes stay pending while the server is down. Signing another person on afterwards must
    // not hand those minutes to them.
    count(2, true, false);
    ASSERT_TRUE(test::postgres().start());
    accounting.startUser("Kids", "bob", {.maxUsage = 30},
                         readUserDayCount("Kids", "bob", DayRecord::Usage, clock.today()));
    count(1, true, false);
    // The first person's record gets 1 + 2 = 3, and the new person's record holds only their own
    // single minute.
    EXPECT_EQ(record("sUsageTime"), "2026-12-10,3");
    EXPECT_EQ(openAdminKey(kGroupsKey)->read_string("Kids\\Users\\bob", "sUsageTime", ""),
              "2026-12-10,1");
}

TEST(ConnectedTimeText, OneMinuteIsSingular) {
    // Only counts above one take "mins": zero and one both read "min".
    EXPECT_EQ(connectedTimeText(0), "Connected for 0 min");
    EXPECT_EQ(connectedTimeText(1), "Connected for 1 min");
    EXPECT_EQ(connectedTimeText(2), "Connected for 2 mins");
}

}  // namespace
}  // namespace tarn
