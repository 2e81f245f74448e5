// Two machines of a site: each program with hives of its own, the policy and the day's minutes
// in one site database.
#include <gmock/gmock.h>
#include <stdlib.h>
#include <QProcess>

#include "engine/web_browser.h"
#include "logon_typer.h"
#include "main_form_fixture.h"
#include "postgres_server.h"
#include "qt_wait.h"
#include "settings/admin_area.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/user_record.h"
#include "site_machine.h"

namespace tarn::test {
namespace {

using ::testing::Contains;

class SiteTest : public MainFormTest {
  protected:
    void SetUp() override {
        MainFormTest::SetUp();
        site = postgres().freshDatabase();
        ASSERT_FALSE(site.empty());
    }

    // Makes this process's hives those of machine `name`, one of the site, as its program sees
    // them: what the program reads or writes next goes to that machine.
    void onMachine(const std::string& name) {
        const std::filesystem::path machine = root / name;
        setenv("XDG_CONFIG_HOME", (machine / "config").c_str(), 1);
        setenv("TARNVIEW_MACHINE_HIVE", (machine / "machine.hive").c_str(), 1);
        SettingsStore own(kTarnviewRoot);
        own.write_string("Config", "sInstalledVersion", "1.10");
        own.write_int("Config", "iUserSet", 1);
        nameSiteDatabase(site);
    }

    std::string usage(const char* user) {
        return openAdminKey(kGroupsKey)
            ->read_string(std::string("Default Group\\Users\\") + user, "sUsageTime", "<absent>");
    }

    std::string site;
};

TEST_F(SiteTest, TwoMachinesShareOnePolicyAndOneDailyAllowance) {
    onMachine("lab-1");
    const auto admin = openAdminKey(kAdminKey);
    admin->write_bool("", "bUseLogon", true);
    admin->write_bool("", "bUseGroups", true);
    openAdminKey(std::string(kGroupsKey) + "\\Default Group")->write_int("", "iGroupMaxUsage", 3);
    writeUserRecord("Default Group", "bob", {"Default Group", false, ""});
    writeUserRecord("Default Group", "cy", {"Default Group", false, ""});

    LogonTyper bobOnFirst({{QStringLiteral("bob"), QString()}});
    auto first = start();
    ASSERT_TRUE(waitUntil([&] { return first->session().userName() == "bob"; }));
    // The test's clock drives each window's tick by hand, on its own machine's hives.
    first->Timer1->stop();
    tickMinutes(*first, 2);
    EXPECT_EQ(usage("bob"), "2026-12-10,2");
    // The administrator edits the policy on this machine.
    excludeInDefaultGroup("Blocked", {"/two"});

    onMachine("lab-2");
    EXPECT_EQ(usage("bob"), "2026-12-10,2");
    LogonTyper bobOnSecond({{QStringLiteral("bob"), QString()}});
    auto second = start();
    ASSERT_TRUE(waitUntil([&] { return second->session().userName() == "bob"; }));
    second->Timer1->stop();
    ASSERT_TRUE(waitForLists(*second));
    const QString refused = server.url(QStringLiteral("/two")).toString();
    second->Panes[0].browser->Navigate(refused);
    EXPECT_TRUE(waitUntil(
        [&] { return second->StatusPanel->text() == QStringLiteral("excluding: ") + refused; }));
    EXPECT_EQ(server.hits(QStringLiteral("/two")), 0);
    EXPECT_EQ(second->session().minutesLeftToday(), 1);

    // Bob's third minute, here, ends his day on every machine of the site.
    LogonTyper afterSecond({{QStringLiteral("bob"), QString()}, {QStringLiteral("cy"), QString()}});
    tickMinutes(*second, 1);
    ASSERT_TRUE(waitUntil([&] { return afterSecond.done(); }));
    EXPECT_EQ(second->session().userName(), "cy");
    EXPECT_THAT(prompter.shown, Contains("You have used all your web time for today..."));

    onMachine("lab-1");
    prompter.shown.clear();
    LogonTyper afterFirst({{QStringLiteral("bob"), QString()}, {QStringLiteral("cy"), QString()}});
    tickMinutes(*first, 1);
    ASSERT_TRUE(waitUntil([&] { return afterFirst.done(); }));
    EXPECT_EQ(first->session().userName(), "cy");
    EXPECT_THAT(prompter.shown, Contains("You have used all your web time for today..."));
    EXPECT_EQ(usage("bob"), "2026-12-10,4");
}

TEST_F(SiteTest, AListEditedOnOneMachineIsInForceAtTheNextSignOnOfTheSameGroupOnAnother) {
    onMachine("lab-1");
    const auto admin = openAdminKey(kAdminKey);
    admin->write_bool("", "bUseLogon", true);
    admin->write_bool("", "bUseGroups", true);
    writeUserRecord("Default Group", "bob", {"Default Group", false, ""});
    writeUserRecord("Default Group", "cy", {"Default Group", false, ""});
    excludeInDefaultGroup("Blocked", {"/one"});

    onMachine("lab-2");
    LogonTyper bob({{QStringLiteral("bob"), QString()}});
    auto form = start();
    ASSERT_TRUE(waitUntil([&] { return form->session().userName() == "bob"; }));
    ASSERT_TRUE(waitForLists(*form));
    const QUrl two = server.url(QStringLiteral("/two"));
    form->Panes[0].browser->Navigate(two.toString());
    ASSERT_TRUE(waitForPage(*form, 1, two));

    // The administrator adds the page on the first machine while bob is still signed on here.
    onMachine("lab-1");
    excludeInDefaultGroup("Blocked", {"/one", "/two"});

    onMachine("lab-2");
    const int hits = server.hits(QStringLiteral("/two"));
    LogonTyper cy({{QStringLiteral("cy"), QString()}});
    QTimer::singleShot(0, form.get(), [&] { form->SignonButtonClick(); });
    ASSERT_TRUE(waitUntil([&] { return cy.done() && form->session().userName() == "cy"; }));
    ASSERT_TRUE(waitForLists(*form));
    form->Panes[0].browser->Navigate(two.toString());
    EXPECT_TRUE(waitUntil([&] {
        return form->StatusPanel->text() == QStringLiteral("excluding: ") + two.toString();
    }));
    EXPECT_EQ(server.hits(QStringLiteral("/two")), hits);
}

TEST_F(SiteTest, TheProgramOnAnotherMachineTakesAListEditedHereAtItsNextStart) {
    onMachine("lab-1");
    excludeInDefaultGroup("Blocked", {"/one"});

    // The other machine is the program itself, in a process of its own, showing two pages.
    onMachine("lab-2");
    const std::string config = std::string(kDefaultConfigKey) + "\\Config";
    setValue(config, "iNumberOfPanes", "2");
    setValue(config, "sPane1Url", server.url(QStringLiteral("/two")).toString().toStdString());
    setValue(config, "sPane2Url", server.url(QStringLiteral("/three")).toString().toStdString());
    const auto runOnce = [&] {
        const int shown = server.hits(QStringLiteral("/three"));
        QProcess program;
        program.start(QStringLiteral(TARN_TARNVIEW), {});
        ASSERT_TRUE(program.waitForStarted());
        // Both panes start together once the lists are in force.
        EXPECT_TRUE(
            waitUntil([&] { return server.hits(QStringLiteral("/three")) > shown; }, 30000));
        // A request for the other pane, had it been let through, reaches the server meanwhile.
        QTest::qWait(1000);
        program.kill();
        program.waitForFinished();
    };
    runOnce();
    EXPECT_EQ(server.hits(QStringLiteral("/two")), 1);

    onMachine("lab-1");
    excludeInDefaultGroup("Blocked", {"/one", "/two"});
    onMachine("lab-2");
    runOnce();
    EXPECT_EQ(server.hits(QStringLiteral("/three")), 2);
    EXPECT_EQ(server.hits(QStringLiteral("/two")), 1) << "the edit was not in force";
}

}  // namespace
}  // namespace tarn::test
