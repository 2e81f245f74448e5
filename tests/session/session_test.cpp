/*
 * Tests Session, which decides who is signed on, which group's lists filter navigation and how
 * many minutes count as used today. Each test runs in a temporary settings environment with a
 * ManualClock. The helpers call Session in the order the window does: read startup settings,
 * settle the identity, read user settings, apply the startup settings, switch, then build the
 * lists and finish them. Across the tests, every address except the blank page is refused until
 * lists are in force and while nobody is signed on. A failed settings read changes nothing, and a
 * build finished for settings that were replaced puts nothing in force.
 */
#include "session/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "platform/clock.h"
#include "quiet_tick_steps.h"
#include "settings/admin_area.h"
#include "settings/day_record.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"
#include "site_machine.h"
#include "temp_env.h"

namespace tarn {
namespace {

// Every Session is given this page, and it stays reachable even when everything else is refused.
constexpr char kBlank[] = "file:///opt/tarnview/blank.htm";

// The command line of a copy that the main instance started for bob of Kids.
StartArguments bobsCopy() {
    // With SpawnedCopy set and the user and group named, the copy's identity comes from these
    // arguments and not from a sign-on.
    StartArguments arguments;
    arguments.SpawnedCopy = 1;
    arguments.GroupName = "Kids";
    arguments.UserName = "bob";
    return arguments;
}

// Asks the policy about a request that carries only the address, and keeps just the verdict.
FilterVerdict verdict(const Session& session, const std::string& address) {
    return session.navigationPolicy()->decide({address}).verdict;
}

class SessionTest : public test::TempEnv {
  protected:
    void SetUp() override {
        TempEnv::SetUp();
        clock.setLocal(2026, 12, 10, 9, 30);
    }

    // A group's key is the groups key, a backslash, then the group's name.
    static SettingsStore group(const std::string& name) {
        return SettingsStore(std::string(kGroupsKey) + "\\" + name);
    }

    // `name` excludes addresses containing `entry`, through a list of its own.
    static void exclude(const std::string& name, const std::string& entry) {
        // The exclusion works only with both values written: the use flag and the name of the list
        // to use.
        createExclusionList(name + " list");
        saveListPart(ListFamily::URLExclusion, name + " list", {entry});
        SettingsStore g = group(name);
        g.write_bool("", "bGroupUseExcl", true);
        g.write_string("", "sGroupExclList", name + " list");
    }

    // With logon required, reload signs nobody on until signOn runs.
    static void useLogon() { SettingsStore(kAdminKey).write_bool("", "bUseLogon", true); }

    // Switches, and builds the lists at once where the window builds them on a thread.
    static void switchTo(Session& session, UserSettings settings) {
        // The build is taken before `settings` is moved into switchTo. finishLists must return
        // true here, because no other switch happens between the build and its finish.
        const std::shared_ptr<ListBuild> build = settings.listBuild;
        session.switchTo(std::move(settings));
        if (build) {
            build->run();
            EXPECT_TRUE(session.finishLists(build));
        }
    }

    // Reloads as showing the window does.
    static void reload(Session& session) {
        // An empty previous group means the lists are always read anew, unlike signOn below.
        const StartupSettings startup = session.readStartupSettings();
        const auto [user, group] = session.reloadIdentity(startup);
        auto settings = session.readUserSettings(user, group, "");
        session.applyStartupSettings(startup);
        switchTo(session, std::move(settings));
    }

    static void signOn(Session& session, const std::string& user, const std::string& group) {
        // Passing the current group as the previous one lets the same group keep the lists it
        // already has.
        const std::string previous = session.groupName();
        switchTo(session, session.readUserSettings(user, group, previous));
        session.signOn();
    }

    ManualClock clock;
};

TEST_F(SessionTest, WithoutLogonTheDefaultUserIsSignedOnUnderTheGroupsLists) {
    exclude("Default Group", "bad.example");
    Session session(StartArguments{}, clock, kBlank);
    // Before the first reload no lists are in force, so even a good address is refused.
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded)
        << "nothing loaded yet: everything is refused";

    reload(session);
    EXPECT_EQ(session.kind(), InstanceKind::Main);
    EXPECT_EQ(session.userName(), kDefaultUser);
    EXPECT_EQ(session.groupName(), kDefaultGroup);
    EXPECT_EQ(session.configKey(), std::string(kTarnviewRoot) + "\\Default Group\\Default User");
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Allowed);
    const FilterDecision bad = session.navigationPolicy()->decide({"http://bad.example/"});
    EXPECT_EQ(bad.verdict, FilterVerdict::Excluded);
    // An exclusion for a signed-on user is logged; after a sign-off the same refusal is not
    // logged.
    EXPECT_TRUE(bad.log);

    EXPECT_FALSE(session.userActive());
    EXPECT_EQ(session.activate(false), Session::Activation::Nothing);
    EXPECT_TRUE(session.userActive());
}

TEST_F(SessionTest, ASettingsErrorLeavesTheSessionAsItWas) {
    useLogon();
    exclude("Staff", "bad.example");
    // A folder where the exclusion file should be: it exists but can not be read as one.
    const std::filesystem::path unreadable = dataHome / "blocked.txt";
    // A folder stands where the list names a file, so building the Kids lists throws.
    std::filesystem::create_directories(unreadable);
    createExclusionList("broken");
    saveListPart(ListFamily::URLExclIni, "broken", {unreadable.string()});
    SettingsStore kids = group("Kids");
    kids.write_bool("", "bGroupUseExcl", true);
    kids.write_string("", "sGroupExclList", "broken");
    SettingsStore(std::string(kGroupsKey) + "\\Staff\\Users\\eve")
        .write_string("", "sUsageTime", "2026-12-10,many");

    struct Case {
        const char* what;
        const char* user;
        const char* group;
    };
    const Case cases[] = {{"an unreadable exclusion file", "bob", "Kids"},
                          {"a usage record that is no number", "eve", "Staff"}};
    for (const Case& c : cases) {
        // Nobody was signed on: nobody is, and every address stays refused.
        Session fresh(StartArguments{}, clock, kBlank);
        fresh.applyStartupSettings(fresh.readStartupSettings());
        // The read throws before Session changes, so the fresh session still refuses every address
        // and still asks for a sign-on.
        EXPECT_ANY_THROW(fresh.readUserSettings(c.user, c.group, "")) << c.what;
        EXPECT_EQ(verdict(fresh, "http://good.example/"), FilterVerdict::Excluded) << c.what;
        EXPECT_EQ(fresh.activate(false), Session::Activation::SignOn) << c.what;

        // Someone was: they stay, under their own lists.
        Session session(StartArguments{}, clock, kBlank);
        session.applyStartupSettings(session.readStartupSettings());
        signOn(session, "ann", "Staff");
        // Ann stays signed on under her Staff lists; the throwing read for another user altered
        // nothing.
        EXPECT_ANY_THROW(session.readUserSettings(c.user, c.group, "Staff")) << c.what;
        EXPECT_EQ(session.userName(), "ann") << c.what;
        EXPECT_EQ(session.configKey(), std::string(kTarnviewRoot) + "\\Staff\\ann") << c.what;
        EXPECT_TRUE(session.userActive()) << c.what;
        EXPECT_EQ(verdict(session, "http://bad.example/"), FilterVerdict::Excluded) << c.what;
        EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Allowed) << c.what;
    }
}

TEST_F(SessionTest, ThePolicyInTheMachineHiveOutlivesTheUsersHive) {
    // Written while the first user hive is current, and logon is stored through the admin area.
    // adminRoot and useLogon still hold after the hive changes, which is what the test expects.
    SettingsStore(kConfigKey).write_int("", "iUserSet", 1);
    openAdminKey(kAdminKey)->write_bool("", "bUseLogon", true);
    // The user's hive is gone; the one that takes its place has no iUserSet.
    setenv("XDG_CONFIG_HOME", (root / "new-config").c_str(), 1);

    Session session(StartArguments{}, clock, kBlank);
    reload(session);
    EXPECT_EQ(session.adminRoot(), 1);
    EXPECT_TRUE(session.useLogon());
    EXPECT_EQ(session.userName(), "");
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded);
    EXPECT_EQ(verdict(session, kBlank), FilterVerdict::Allowed);
}

TEST_F(SessionTest, SigningOffLeavesOnlyTheBlankPageAndTheSameGroupKeepsItsLists) {
    useLogon();
    exclude("Staff", "bad.example");
    Session session(StartArguments{}, clock, kBlank);
    reload(session);
    EXPECT_EQ(session.userName(), "") << "nobody is signed on yet";
    EXPECT_EQ(verdict(session, kBlank), FilterVerdict::Allowed);
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded);

    signOn(session, "ann", "Staff");
    // bUserActive in the user's Config subkey is written 1 at sign-on and 0 at sign-off.
    const std::string annConfig = session.configKey() + "\\Config";
    EXPECT_EQ(SettingsStore(annConfig).read_string("", "bUserActive", ""), "1");
    session.signOff();
    EXPECT_FALSE(session.userActive());
    EXPECT_EQ(SettingsStore(annConfig).read_string("", "bUserActive", ""), "0");
    const FilterDecision refused = session.navigationPolicy()->decide({"http://good.example/"});
    EXPECT_EQ(refused.verdict, FilterVerdict::Excluded);
    EXPECT_FALSE(refused.log) << "nobody to hold to account";
    EXPECT_EQ(verdict(session, kBlank), FilterVerdict::Allowed);

    // The next user of the same group keeps the lists, but the group's other values are read
    // again.
    saveListPart(ListFamily::URLExclusion, "Staff list", {"other.example"});
    group("Staff").write_bool("", "bGroupAllowMailLinks", false);
    // Because the previous group is the same, the settings carry no lists. The old Staff list
    // stays in force even though it was rewritten, while the group's mail flag is read again and
    // now refuses mailto links.
    const UserSettings next = session.readUserSettings("cat", "Staff", "Staff");
    EXPECT_FALSE(next.lists.has_value());
    // Called directly because there is no build to run.
    session.switchTo(next);
    EXPECT_EQ(verdict(session, "http://bad.example/"), FilterVerdict::Excluded);
    EXPECT_EQ(verdict(session, "http://other.example/"), FilterVerdict::Allowed);
    EXPECT_EQ(verdict(session, "mailto:a@b.example"), FilterVerdict::MailRefused);
}

TEST_F(SessionTest, WhileTheListsAreBuiltNothingButTheBlankPageIsReached) {
    useLogon();
    exclude("Staff", "bad.example");
    exclude("Kids", "games.example");
    Session session(StartArguments{}, clock, kBlank);
    session.applyStartupSettings(session.readStartupSettings());

    UserSettings staff = session.readUserSettings("ann", "Staff", "");
    const std::shared_ptr<ListBuild> staffLists = staff.listBuild;
    ASSERT_TRUE(staffLists);
    session.switchTo(std::move(staff));
    session.signOn();
    EXPECT_TRUE(session.listsPending());
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded);
    EXPECT_EQ(verdict(session, kBlank), FilterVerdict::Allowed);
    // While lists are pending, requests for page resources are refused too, not only navigation.
    EXPECT_FALSE(session.navigationPolicy()->allowsRequest("http://good.example/a.png"));

    // Another user comes before the build is done: its filter is not the one to put in force.
    UserSettings kids = session.readUserSettings("bob", "Kids", "Staff");
    const std::shared_ptr<ListBuild> kidsLists = kids.listBuild;
    session.switchTo(std::move(kids));
    staffLists->run();
    // The Staff build no longer belongs to the current settings, so finishing it returns false and
    // leaves everything refused.
    EXPECT_FALSE(session.finishLists(staffLists));
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded);

    kidsLists->run();
    EXPECT_TRUE(session.finishLists(kidsLists));
    EXPECT_FALSE(session.listsPending());
    // The Kids build holds the one entry that the Kids list was given.
    EXPECT_EQ(kidsLists->counts(), (ListCounts{1, 0, 0}));
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Allowed);
    EXPECT_EQ(verdict(session, "http://games.example/"), FilterVerdict::Excluded);
    // bad.example is on the Staff list only, so under Kids it is allowed.
    EXPECT_EQ(verdict(session, "http://bad.example/"), FilterVerdict::Allowed);

    // The same group signs on again while its build is still running: it is not served the
    // lists of the group before.
    session.signOff();
    UserSettings again = session.readUserSettings("cat", "Staff", "Kids");
    const std::shared_ptr<ListBuild> againLists = again.listBuild;
    session.switchTo(std::move(again));
    session.signOn();
    UserSettings same = session.readUserSettings("dan", "Staff", "Staff");
    // The Staff build has not finished, so the same group gets a build of its own instead of
    // reusing the lists.
    EXPECT_TRUE(same.listBuild) << "the lists of Staff are not built yet";
    session.switchTo(std::move(same));
    // A build that ends after a sign-off puts nothing in force.
    session.signOff();
    againLists->run();
    // After the sign-off the build finishes for nobody, so finishLists returns false.
    EXPECT_FALSE(session.finishLists(againLists));
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded);
}

TEST_F(SessionTest, ABuildThatFailsLeavesEverythingRefused) {
    // The file is there when the lists are read, and gone short when they are built.
    const std::filesystem::path file = dataHome / "short.txt";
    test::writeFile(file, "bad.example\n");
    createExclusionList("Files");
    saveListPart(ListFamily::URLExclIni, "Files", {file.string()});
    SettingsStore kids = group("Kids");
    kids.write_bool("", "bGroupUseExcl", true);
    kids.write_string("", "sGroupExclList", "Files");
    Session session(StartArguments{}, clock, kBlank);
    session.applyStartupSettings(session.readStartupSettings());
    UserSettings settings = session.readUserSettings("bob", "Kids", "");
    const std::shared_ptr<ListBuild> build = settings.listBuild;
    session.switchTo(std::move(settings));
    // Emptied after the settings were read but before the build runs, so the build fails.
    std::filesystem::resize_file(file, 0);

    build->run();
    // A failed build has no filter and names the file in its error. finishLists still returns true
    // because it is the current build, yet every address stays refused.
    EXPECT_EQ(build->filter(), nullptr);
    EXPECT_NE(build->error().find("short.txt"), std::string::npos) << build->error();
    EXPECT_TRUE(session.finishLists(build));
    EXPECT_EQ(verdict(session, "http://good.example/"), FilterVerdict::Excluded);
}

TEST_F(SessionTest, TheSignOnGuardIsLetGoOnEveryWayOut) {
    Session session(StartArguments{}, clock, kBlank);
    {
        const SignOnGuard first = session.beginSignOn();
        ASSERT_TRUE(first);
        // A second guard is refused while the first one is held.
        EXPECT_FALSE(session.beginSignOn()) << "no second sign-on inside the first";
        // During a sign-on, activation asks for nothing more.
        EXPECT_EQ(session.activate(false), Session::Activation::Nothing);
    }
    // The guard is let go when its scope ends, and it is also let go when an exception unwinds, as
    // the try block checks.
    EXPECT_FALSE(session.signingOn());
    try {
        const SignOnGuard guard = session.beginSignOn();
        throw std::runtime_error("the logon failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(session.signingOn());
    EXPECT_TRUE(session.beginSignOn());
}

TEST_F(SessionTest, ASpawnedCopyIsDecidedOnceFromItsCommandLine) {
    useLogon();
    SettingsStore kids = group("Kids");
    kids.write_bool("", "bGroupAllowClose", false);
    kids.write_bool("", "bGroupRASFlag", true);
    // The group's no-close and dial flags do not reach the copy: it may close, keeps no state,
    // dials 0 and never gets a first-run check.
    Session copy(bobsCopy(), clock, kBlank);
    reload(copy);
    EXPECT_EQ(copy.kind(), InstanceKind::SpawnedCopy);
    EXPECT_EQ(copy.userName(), "bob");
    EXPECT_EQ(copy.groupName(), "Kids");
    EXPECT_TRUE(copy.mayClose());
    EXPECT_FALSE(copy.keepsState());
    EXPECT_EQ(copy.dialMode(), 0);
    EXPECT_FALSE(copy.takeFirstRunCheck());
    EXPECT_EQ(copy.activate(false), Session::Activation::Nothing);
    EXPECT_TRUE(copy.userActive());

    Session main(StartArguments{}, clock, kBlank);
    reload(main);
    signOn(main, "bob", "Kids");
    EXPECT_FALSE(main.mayClose());
    EXPECT_TRUE(main.keepsState());
    EXPECT_EQ(main.dialMode(), 1);
    // takeFirstRunCheck is true only once and then false, so the check is consumed.
    EXPECT_TRUE(main.takeFirstRunCheck());
    EXPECT_FALSE(main.takeFirstRunCheck());
}

TEST_F(SessionTest, AFirstRunIsNotSetUpWhereTheMachineKeepsAnAdministratorsPolicy) {
    // Writes the administrator's logon flag into the local machine hive.
    SettingsStore machine(kTarnviewRoot);
    machine.set_root(Hive::LocalMachine);
    machine.open_key(kTarnviewRoot, true);
    machine.write_bool("Admin", "bUseLogon", true);
    // The host names a folder that does not exist under the test root, so the site database can
    // not be reached.
    const std::string unreachable = "host=" + (root / "gone").string() + " port=5999 dbname=lab";
    struct Case {
        const char* what;
        int userSet;       // -1: not stored
        const char* site;  // empty: none named
        bool offered;
    };
    // A first run is offered only when the account keeps its own settings, that is when iUserSet
    // is 0.
    for (const Case& c : {
             Case{"a new account follows the machine's policy", -1, "", false},
             Case{"an account that chose the machine's", 1, "", false},
             Case{"an account that keeps its own", 0, "", true},
             Case{"a site that can not be reached", 1, unreachable.c_str(), false},
         }) {
        SCOPED_TRACE(c.what);
        SettingsStore config(kConfigKey);
        // iUserSet is cleared in each pass, so one case's value never carries into the next.
        config.delete_value("", "iUserSet");
        if (c.userSet >= 0)
            config.write_int("", "iUserSet", c.userSet);
        test::nameSiteDatabase(c.site);
        Session session(StartArguments{}, clock, kBlank);
        EXPECT_EQ(session.takeFirstRunCheck(), c.offered);
    }

    // A machine whose hive holds no policy yet is set up by whoever starts first.
    test::nameSiteDatabase("");
    SettingsStore(kConfigKey).delete_value("", "iUserSet");
    // With the machine's Admin section gone there is no policy left, and the first run is offered
    // again.
    machine.erase_section("Admin");
    Session fresh(StartArguments{}, clock, kBlank);
    EXPECT_TRUE(fresh.takeFirstRunCheck());
}

TEST_F(SessionTest, AClockThatJumpsOrASuspendAddsOneMinuteAtMostAndTakesNoneAway) {
    test::QuietTickSteps steps;
    Session session(StartArguments{}, clock, kBlank);
    reload(session);
    session.activate(false);
    ASSERT_TRUE(session.userActive());
    session.tick(steps);
    const int start = session.usageMinutesToday();
    // Forward three hours, back two, then five hours asleep: one minute each.
    using std::chrono::hours, std::chrono::minutes;
    for (const auto jump :
         {hours(3) + minutes(7), -hours(2) - minutes(3), hours(5) + minutes(11)}) {
        // The three jumps forward, back and forward each add one minute, so three ticks add 3
        // minutes in all.
        clock.advance(jump + std::chrono::seconds(1));
        session.tick(steps);
    }
    EXPECT_EQ(session.usageMinutesToday(), start + 3);
}

TEST_F(SessionTest, TheTickCountsTheUsersMinutesAndAWatchingCopyClosesOnSignOff) {
    useLogon();
    struct Steps : test::QuietTickSteps {
        void showClock(const std::string& time) override { clock = time; }
        void closeWindow() override { closed = true; }
        std::string clock;
        bool closed = false;
    } steps;
    // The copy reads the 40 minutes already recorded today for bob of Kids.
    writeUserDayMinutes("Kids", "bob", DayRecord::Usage, "2026-12-10", 40);
    Session copy(bobsCopy(), clock, kBlank);
    reload(copy);
    copy.activate(false);
    EXPECT_EQ(copy.usageMinutesToday(), 40);
    // The copy watches this flag to learn whether bob is still signed on.
    SettingsStore(copy.configKey() + "\\Config").write_bool("", "bUserActive", true);

    for (int minute = 0; minute < 3; ++minute) {
        copy.tick(steps);
        // Three ticks, each followed by 61 seconds, add three minutes to the 40 already recorded.
        clock.advance(std::chrono::seconds(61));
    }
    EXPECT_EQ(copy.usageMinutesToday(), 43);
    EXPECT_FALSE(steps.clock.empty());
    EXPECT_FALSE(steps.closed);

    // Clearing the flag is a sign-off as the copy sees it, and the copy closes its window on the
    // next tick.
    SettingsStore(copy.configKey() + "\\Config").write_bool("", "bUserActive", false);
    copy.tick(steps);
    EXPECT_TRUE(steps.closed);
}

}  // namespace
}  // namespace tarn
