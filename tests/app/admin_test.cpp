// The way into the administration window, and a change made there taking effect at once.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "admin/admin_form.h"
#include "admin/edit_form.h"
#include "config/config_form.h"
#include "engine/web_browser.h"
#include "logon_typer.h"
#include "main_form_fixture.h"
#include "modal_answer.h"
#include "qt_wait.h"
#include "service/admin_password.h"
#include "session/password_form.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"
#include "settings/user_record.h"

namespace tarn::test {
namespace {

// Fixture for the administration tests; each test sets the group's or the administrator's
// settings, starts the form, and answers the modal windows it expects with ModalAnswer.
class AdminTest : public MainFormTest {
  protected:
    // Clicks the push button with the object name `button` inside `dialog`; the name must match a
    // QPushButton child of that dialog exactly.
    static void click(QWidget& dialog, const char* button) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }

    // Chooses File > Administration and closes the administration window with Cancel should
    // it open; true when it opened.
    bool administrationOpens(TMainForm& form) {
        // The answerer is set up before trigger() so it is ready when the modal window shows; when
        // the window never shows, answered() stays false, and that is how a refusal is told apart
        // from an opened window.
        ModalAnswer<TAdminForm> admin([](TAdminForm& dialog) { click(dialog, "BitBtn2"); }, 3000);
        form.Administration1->trigger();
        return admin.answered();
    }

    // Gives the absolute URL of `path` on the fixture's test server as text, so a navigation and
    // the expected LocationURL compare as the same string.
    QString url(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }
};

// Two guards are checked in turn on one running form: first the group flag bGroupAllowAdmin, then
// the administrator password stored as a hash.
TEST_F(AdminTest, TheGroupsPermissionAndThePasswordGuardTheWindow) {
    SettingsStore group(std::string(kGroupsKey) + "\\Default Group");
    group.write_bool("", "bGroupAllowAdmin", false);
    auto form = start();
    EXPECT_FALSE(administrationOpens(*form));
    // The message is compared exactly, with its spelling and double dot, so any change to the
    // form's wording must be made here too.
    EXPECT_EQ(prompter.shown,
              std::vector<std::string>{"You are not allowed to modify the adminstrative data.."});

    // Written while the form runs, and the loop below expects the window to open, so the
    // permission is looked up each time Administration is chosen and not only at start.
    group.write_bool("", "bGroupAllowAdmin", true);
    SettingsStore admin(kAdminKey);
    admin.write_bool("", "bAdminSec", true);
    // The hash of "Sesame" is stored; the loop then expects "sesame" in lower case to open the
    // window and "Sesam" to be refused, so case does not count but a missing letter does.
    admin.write_string("", "sSecPass", HashAdminPassword("Sesame"));
    for (const auto& [typed, opens] : {std::pair{"sesame", true}, std::pair{"Sesam", false}}) {
        // The password prompt comes before the administration window, so this answerer fills Edit1
        // and clicks BitBtn2 before administrationOpens's own answerer sees anything.
        ModalAnswer<TPasswordForm> password([typed](TPasswordForm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(QString::fromLatin1(typed));
            click(dialog, "BitBtn2");
        });
        EXPECT_EQ(administrationOpens(*form), opens) << typed;
        // The prompt must appear for the refused password as well as for the accepted one.
        EXPECT_TRUE(password.answered());
    }
    // A wrong password says nothing.
    EXPECT_EQ(prompter.shown.size(), 1u);
}

// Throttling runs on the fixture's test clock: each wrong password lengthens the wait, the count
// survives a restart of the form, and a right password starts it again.
TEST_F(AdminTest, WrongPasswordsAreLoggedAndEachMakesTheNextTryWaitLonger) {
    logActivity();
    SettingsStore admin(kAdminKey);
    admin.write_bool("", "bAdminSec", true);
    admin.write_string("", "sSecPass", HashAdminPassword("Sesame"));
    // True when the password prompt showed; it is answered with `typed`.
    auto tryPassword = [&](TMainForm& form, const char* typed) {
        ModalAnswer<TPasswordForm> password([typed](TPasswordForm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(QString::fromLatin1(typed));
            click(dialog, "BitBtn2");
        });
        // Every password tried here is wrong or refused, so the administration window must never
        // open; what is returned is only whether the prompt appeared.
        EXPECT_FALSE(administrationOpens(form)) << typed;
        return password.answered();
    };
    auto form = start();
    // Worked sequence: guess1 gets a prompt and is wrong; guess2 comes at once and is refused with
    // no prompt and a 1-second wait; once the clock has moved 1 second, guess3 gets a prompt
    // again.
    EXPECT_TRUE(tryPassword(*form, "guess1"));
    EXPECT_FALSE(tryPassword(*form, "guess2"));
    EXPECT_EQ(prompter.shown.back(),
              "Too many wrong administrator passwords. Try again in 1 second.");
    // The wait is measured on the test clock, so advancing it by exactly the wait that was stated
    // is enough for the next prompt.
    clock.advance(std::chrono::seconds(1));
    EXPECT_TRUE(tryPassword(*form, "guess3"));

    // A restart of the program does not start the count again.
    form.reset();
    form = start();
    // guess3 was the second wrong try in a row, so the new form refuses at once with the doubled
    // wait of 2 seconds; the count was kept outside the form object.
    EXPECT_FALSE(tryPassword(*form, "guess4"));
    EXPECT_EQ(prompter.shown.back(),
              "Too many wrong administrator passwords. Try again in 2 seconds.");
    EXPECT_NE(log().find("Wrong administrator password"), std::string::npos) << log();
    // Every password typed so far starts with "guess", so this one search covers all of them.
    EXPECT_EQ(log().find("guess"), std::string::npos) << "no password is logged";

    clock.advance(std::chrono::seconds(2));
    {
        // Kept in its own block so this answerer is gone before tryPassword sets up its own.
        ModalAnswer<TPasswordForm> right([](TPasswordForm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(QStringLiteral("sesame"));
            click(dialog, "BitBtn2");
        });
        EXPECT_TRUE(administrationOpens(*form));
    }
    // After the right password, guess5 gets a prompt and guess6 is refused with a 1-second wait
    // instead of a longer one.
    EXPECT_TRUE(tryPassword(*form, "guess5"));
    EXPECT_FALSE(tryPassword(*form, "guess6"));
    EXPECT_EQ(prompter.shown.back(),
              "Too many wrong administrator passwords. Try again in 1 second.")
        << "a right password started the count again";
}

// Checks the bGroupAllowConfig refusal first, then, with iUserConfigType 1, that the configuration
// window edits the group's key under kTarnviewRoot.
TEST_F(AdminTest, SetupOpensTheConfigurationOfTheKeyTheGroupChoosesWhenItAllows) {
    SettingsStore admin(kAdminKey);
    admin.write_bool("", "bUseLogon", true);
    writeUserRecord("Default Group", "ann", {"Default Group", false, ""});
    SettingsStore group(std::string(kGroupsKey) + "\\Default Group");
    group.write_bool("", "bGroupAllowConfig", false);
    LogonTyper ann({{QStringLiteral("ann"), QString()}});
    auto form = start();
    // start() returns before the logon dialog has been answered, so the test waits until the
    // session names ann.
    ASSERT_TRUE(waitUntil([&] { return form->session().userName() == "ann"; }));
    // With the permission off there is only the refusal message and no configuration window, so no
    // answerer is needed.
    form->ConfigButton->click();
    EXPECT_EQ(prompter.shown,
              std::vector<std::string>{"You are not allowed to modify the configuration.."});

    // With one configuration for the whole group, every user of it edits the group's key, and
    // the title still names who opened it.
    group.write_bool("", "bGroupAllowConfig", true);
    group.write_int("", "iUserConfigType", 1);
    LogonTyper again({{QStringLiteral("ann"), QString()}});
    // Queued on a zero-delay timer, so the test goes on into waitUntil instead of blocking inside
    // the modal logon dialog while LogonTyper answers it.
    QTimer::singleShot(0, form.get(), [&] { form->SignonButtonClick(); });
    ASSERT_TRUE(waitUntil([&] { return again.done() && form->session().userActive(); }));
    QString key, title;
    // Keeps the key the dialog edits and the text of its title panel, then puts a URL in Edit1 and
    // saves with BitBtn1.
    test::ModalAnswer<TConfigForm> config([&](TConfigForm& dialog) {
        key = dialog.ConfigKey;
        title = dialog.findChild<QLabel*>(QStringLiteral("Panel14"))->text();
        dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))
            ->setText(QStringLiteral("http://kids.example/"));
        click(dialog, "BitBtn1");
    });
    form->Properties1->trigger();
    ASSERT_TRUE(config.answered());
    // The key is kTarnviewRoot followed by the group's name, not a key of ann's own.
    EXPECT_EQ(key.toStdString(), std::string(kTarnviewRoot) + "\\Default Group");
    EXPECT_EQ(title, QStringLiteral("Configuration data is for: ann in group: Default Group"));
    // Reading the value back from the group's Config section shows that BitBtn1 saved what Edit1
    // held.
    EXPECT_EQ(SettingsStore(std::string(kTarnviewRoot) + "\\Default Group")
                  .read_string("Config", "sPane1Url", ""),
              "http://kids.example/");
}

TEST_F(AdminTest, AnExclusionAddedInTheWindowRefusesTheNextNavigation) {
    // Starts the Default Group's exclusion list with an entry that matches neither page, so /one
    // still loads.
    excludeInDefaultGroup(kDefaultExclusionList, {"/nothing"});
    auto form = start();
    ASSERT_TRUE(waitForLists(*form));
    form->Panes[0].browser->Navigate(url("/one"));
    ASSERT_TRUE(waitForPage(*form, 1, QUrl(url("/one"))));
    // The page's title reaches the status panel a moment after the page has it; shown late, it
    // would cover the refusal.
    ASSERT_TRUE(waitUntil([&] { return form->StatusPanel->text() == QStringLiteral("One"); }));

    // The edit form's answerer is set up inside the administration window's answer, before BitBtn4
    // opens it, because the edit form is modal in its turn over that window.
    ModalAnswer<TAdminForm> admin([](TAdminForm& dialog) {
        ModalAnswer<TEditForm> entry([](TEditForm& edit) {
            // The entry is typed in upper case and the page is /two, so the match ignores case.
            edit.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("/TWO"));
            click(edit, "BitBtn2");
        });
        click(dialog, "BitBtn4");
        EXPECT_TRUE(entry.answered());
        // BitBtn1 closes the window and keeps the change; waitForLists then waits until the form
        // has the new lists.
        click(dialog, "BitBtn1");
    });
    form->Administration1->trigger();
    ASSERT_TRUE(admin.answered());
    ASSERT_TRUE(waitForLists(*form));

    form->Panes[0].browser->Navigate(url("/two"));
    // A refused navigation gives nothing to wait for, so the test waits 400 ms and then checks
    // that nothing has changed.
    QTest::qWait(400);
    EXPECT_EQ(form->Panes[0].browser->LocationURL(), url("/one"));
    EXPECT_EQ(server.hits(QStringLiteral("/two")), 0);
    // The refusal shows in the status panel, followed by the URL that was refused.
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("excluding: ") + url("/two"));
}

}  // namespace
}  // namespace tarn::test
