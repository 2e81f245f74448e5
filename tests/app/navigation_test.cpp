// Browsing in the panes under the group's lists, end to end through the engine.
#include <gmock/gmock.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include "app/url_combo_box.h"
#include "engine/web_browser.h"
#include "log/log_line.h"
#include "log/log_rewrite.h"
#include "main_form_fixture.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "qt_wait.h"
#include "settings/group_record.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"

namespace tarn::test {
namespace {

// Overlapping matches count too, because each search restarts one character past the last match:
// "aaa" holds "aa" twice.
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Adds an activity log and the pages the refusal tests aim at. These are a plain page, one named
// by a refused word, a redirect and a meta refresh that both end at /bad, a page whose only
// content is a large mail link, and one with a link to /bad.
class NavigationTest : public MainFormTest {
  protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The log is switched on before any window starts, so each test's window writes its
        // refusals and page loads to logFile.
        logActivity();
        server.addPage(QStringLiteral("/bad"), "<html><title>Bad</title>bad</html>");
        server.addPage(QStringLiteral("/badword"), "<html><title>Word</title>word</html>");
        // The redirect and the meta refresh both end at /bad, so a refusal has to catch the final
        // address and not only the one first asked for.
        server.addRedirect(QStringLiteral("/redirect"), QStringLiteral("/bad"));
        server.addPage(QStringLiteral("/meta"),
                       "<html><head><meta http-equiv=\"refresh\" content=\"0; url=/bad\">"
                       "<title>Meta</title></head>meta</html>");
        // The link fills a 300 by 200 block at the page's top-left corner with no margin, so the
        // click at (40, 40) in clickMailLink lands on it.
        server.addPage(QStringLiteral("/mail"),
                       "<html><title>Mail</title><body style=\"margin:0\"><a id=\"m\" "
                       "href=\"MailTo:someone@example.com\" style=\"display:block;width:300px;"
                       "height:200px\">write</a></body></html>");
        server.addPage(QStringLiteral("/links"),
                       "<html><title>Links</title><a id=\"bad\" href=\"/bad\">bad</a></html>");
    }

    // Refuses "/BAD" as an exclusion entry and "badword" as a word for Default Group.
    void excludeBad() { excludeInDefaultGroup("block", {"/BAD"}, {"badword"}); }

    // Builds the server's absolute address for path, e.g. "/one" gives the http address on the
    // server's host and port followed by /one.
    QString url(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }

    // Navigates pane 1 and waits until it shows `path` with its title, so that a late title
    // can not overwrite the status a later step checks.
    void open(TMainForm& form, const char* path) {
        form.Panes[0].browser->Navigate(url(path));
        ASSERT_TRUE(waitForPage(form, 1, QUrl(url(path))));
        // Until its title arrives, the engine gives the address as the page's name.
        ASSERT_TRUE(waitUntil([&] {
            return !form.Panes[0].browser->LocationName().contains(QStringLiteral("127.0.0.1"));
        }));
    }

    // True when pane 1 is still on `path` a while after a navigation that must be refused.
    bool staysOn(TMainForm& form, const char* path) {
        // A fixed wait rather than polling, because a refusal leaves nothing to wait for. The 400
        // ms give a navigation time to happen if it were going to.
        QTest::qWait(400);
        return form.Panes[0].browser->LocationURL() == url(path);
    }

    // Mail links leave the engine only on a real click, so the test clicks like a user. The
    // view may take a first click for its focus alone.
    void clickMailLink(TMainForm& form) {
        QWidget* view = form.Panes[0].browser->focusProxy();
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
        QTest::qWait(300);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 40));
    }
};

// Opens a second pane first. Return in that pane's box makes pane 2 current and loads there, while
// pane 1's history stays empty.
TEST_F(NavigationTest, EnterInAnAddressBoxOpensThePageInItsPaneAndRemembersIt) {
    auto form = start();
    form->NewSplitButtonClick();
    BrowserPane& pane = form->Panes[1];
    pane.url->setEditText(url("/two"));
    QTest::keyClick(pane.url->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form->paneState().current(), 2);
    ASSERT_TRUE(waitForPage(*form, 2, QUrl(url("/two"))));
    EXPECT_TRUE(waitUntil([&] { return pane.statePanel->text() == QStringLiteral("Arrived OK"); }));
    ASSERT_EQ(pane.url->count(), 1);
    EXPECT_EQ(pane.url->itemText(0), url("/two"));
    EXPECT_EQ(form->Panes[0].url->count(), 0);

    // The same address again, in other letters, leaves the history as it is.
    const QString upper =
        url("/two").toUpper().replace(QStringLiteral("HTTP"), QStringLiteral("http"));
    QSignalSpy arrived(pane.browser, &TWebBrowser::NavigateComplete);
    pane.browser->Navigate(upper);
    ASSERT_TRUE(waitUntil([&] { return !arrived.isEmpty(); }));
    // The engine reports the address as asked, capitals included, yet the history still holds one
    // entry.
    EXPECT_EQ(arrived.first().first().toString(), upper);
    EXPECT_EQ(pane.url->count(), 1);
}

// Each case starts from /links and must leave pane 1 there. The server's hit counts then show that
// /bad and /badword were never requested.
TEST_F(NavigationTest, ExcludedAddressesAreRefusedHoweverTheyAreReached) {
    excludeBad();
    auto form = start();
    open(*form, "/links");

    struct Case {
        const char* what;
        std::function<void()> go;
    };
    const Case cases[] = {
        {"typed", [&] { form->Panes[0].browser->Navigate(url("/bad")); }},
        {"link",
         [&] {
             form->Panes[0].browser->page()->runJavaScript(
                 QStringLiteral("document.getElementById('bad').click()"));
         }},
        {"302 redirect", [&] { form->Panes[0].browser->Navigate(url("/redirect")); }},
        {"percent-encoded word", [&] { form->Panes[0].browser->Navigate(url("/%62adword")); }},
        {"view-source",
         [&] { form->Panes[0].browser->Navigate(QStringLiteral("view-source:") + url("/bad")); }},
        {"data address",
         [&] { form->Panes[0].browser->Navigate(QStringLiteral("data:text/html,badword")); }},
    };
    for (const Case& c : cases) {
        c.go();
        EXPECT_TRUE(staysOn(*form, "/links")) << c.what;
    }
    EXPECT_EQ(server.hits(QStringLiteral("/bad")), 0);
    EXPECT_EQ(server.hits(QStringLiteral("/badword")), 0);
    // Only the prefix is compared, since the status names whichever refusal came last.
    EXPECT_EQ(form->StatusPanel->text().left(11), QStringLiteral("excluding: "));
    EXPECT_NE(log().find("Excluded site attempt: " + url("/bad").toStdString()), std::string::npos)
        << log();
}

TEST_F(NavigationTest, ABlacklistsCategoryFolderRefusesItsSitesAndNothingBesideThem) {
    // A category as published blacklists lay it out; the local server answers every name
    // below "localhost".
    const std::filesystem::path category = dataHome / "blacklists" / "adult";
    // "domains" holds host names and "urls" holds host-and-path entries, one per line.
    test::writeFile(category / "domains", "bad.localhost\nsex.example\n");
    test::writeFile(category / "urls", "127.0.0.1/bad\n");
    createExclusionList("category");
    // The list part names the category folder itself, not a file inside it.
    saveListPart(ListFamily::URLExclIni, "category", {category.string()});
    SettingsStore group(std::string(kGroupsKey) + "\\Default Group");
    group.write_bool("", "bGroupUseExcl", true);
    group.write_string("", "sGroupExclList", "category");
    auto form = start();
    open(*form, "/links");

    const auto at = [&](const char* host, const char* path) {
        return QStringLiteral("http://%1:%2%3")
            .arg(QLatin1String(host))
            .arg(server.port())
            .arg(QLatin1String(path));
    };
    for (const QString& refused :
         {at("bad.localhost", "/two"), at("www.bad.localhost", "/two"), at("127.0.0.1", "/bad")}) {
        form->Panes[0].browser->Navigate(refused);
        EXPECT_TRUE(staysOn(*form, "/links")) << refused.toStdString();
        // The status gives the full refused address, scheme, port and path included.
        EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("excluding: ") + refused);
    }
    // The first refusal of a pane is written at once, the others counted for a minute.
    EXPECT_NE(log().find("Excluded site attempt: " + at("bad.localhost", "/two").toStdString()),
              std::string::npos)
        << log();
    EXPECT_EQ(server.hits(QStringLiteral("/two")), 0);
    EXPECT_EQ(server.hits(QStringLiteral("/bad")), 0);
    // Names beside a listed one, and a listed name in a path or a query, are ordinary pages.
    for (const QString& allowed :
         {at("notbad.localhost", "/two"), at("bad.localhost.localhost", "/one"),
          at("127.0.0.1", "/two?next=bad.localhost"), at("127.0.0.1", "/one/bad.localhost")}) {
        form->Panes[0].browser->Navigate(allowed);
        EXPECT_TRUE(waitForPage(*form, 1, QUrl(allowed))) << allowed.toStdString();
    }
}

TEST_F(NavigationTest, AMetaRefreshToAnExcludedPageIsRefused) {
    excludeBad();
    auto form = start();
    form->Panes[0].browser->Navigate(url("/meta"));
    // The /meta page itself loads. Only its zero-second refresh to /bad is refused, so the pane
    // stays on /meta.
    ASSERT_TRUE(waitForPage(*form, 1, QUrl(url("/meta"))));
    EXPECT_TRUE(staysOn(*form, "/meta"));
    EXPECT_EQ(server.hits(QStringLiteral("/bad")), 0);
}

// The history from before the reload still holds /one. Going back is checked against the new
// lists, and the hit count taken just before shows no new request for /one.
TEST_F(NavigationTest, BackToAPageThatTheNewListsRefuseStaysPut) {
    auto form = start();
    open(*form, "/one");
    open(*form, "/two");
    excludeInDefaultGroup("late", {"/one"});
    form->ReloadSettings(true);  // as after the administration window

    const int visits = server.hits(QStringLiteral("/one"));
    form->Panes[0].browser->GoBack();
    EXPECT_TRUE(staysOn(*form, "/two"));
    EXPECT_EQ(server.hits(QStringLiteral("/one")), visits);
}

// An inclusion list naming only /ONE lets /one in and refuses /two. Unlike an exclusion, this
// refusal writes no log line.
TEST_F(NavigationTest, AnInclusionOnlyRefusalIsShownButNotLogged) {
    createInclusionList("only");
    saveListPart(ListFamily::URLInclusion, "only", {"/ONE"});
    SettingsStore group(std::string(kGroupsKey) + "\\Default Group");
    group.write_bool("", "bGroupUseIncl", true);
    group.write_string("", "sGroupInclList", "only");
    auto form = start();
    open(*form, "/one");
    // The page's title reaches the status panel a moment after the page has it; shown late, it
    // would cover the refusal.
    ASSERT_TRUE(waitUntil([&] { return form->StatusPanel->text() == QStringLiteral("One"); }));
    form->Panes[0].browser->Navigate(url("/two"));
    EXPECT_TRUE(staysOn(*form, "/one"));
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("excluding: ") + url("/two"));
    EXPECT_EQ(log().find("Excluded"), std::string::npos);
}

TEST_F(NavigationTest, MailLinksAreRefusedWhenTheGroupForbidsThem) {
    SettingsStore group(std::string(kGroupsKey) + "\\Default Group");
    group.write_bool("", "bGroupAllowMailLinks", false);
    auto form = start();
    open(*form, "/mail");
    clickMailLink(*form);
    EXPECT_TRUE(waitUntil([&] {
        return form->StatusPanel->text() == QStringLiteral("email links have been disabled..");
    }));
    // The page writes the scheme as "MailTo:", but the log line carries it in lower case.
    EXPECT_NE(log().find("Excluded site attempt: mailto:someone@example.com"), std::string::npos)
        << log();
    EXPECT_TRUE(launcher.opened.empty());

    // Allowed, the link goes to the platform's mail handler.
    group.write_bool("", "bGroupAllowMailLinks", true);
    form->ReloadSettings(true);
    open(*form, "/mail");
    clickMailLink(*form);
    EXPECT_TRUE(waitUntil([&] { return !launcher.opened.empty(); }));
    // Each rather than a count: both clicks may reach the launcher, and every launch must name
    // this link.
    EXPECT_THAT(launcher.opened, ::testing::Each(std::string("mailto:someone@example.com")));
}

TEST_F(NavigationTest, AMailLinkThatWouldAttachFilesIsRefusedAndLogged) {
    // The link asks to attach the user's hive file and a system file. It is refused even though
    // the group leaves mail links allowed, as it does by default in
    // AMailLinkLoadsNothingAndSoStartsNoLoadTiming.
    const std::string link = "mailto:x@example.org?subject=hi&attach=" + userHiveFile().string() +
                             "&attachment=file:///etc/passwd";
    server.addPage(QStringLiteral("/mail"),
                   QStringLiteral("<html><title>Mail</title><body style=\"margin:0\"><a "
                                  "href=\"%1\" style=\"display:block;width:300px;"
                                  "height:200px\">write</a></body></html>")
                       .arg(QString::fromStdString(link))
                       .toUtf8());
    auto form = start();
    open(*form, "/mail");
    clickMailLink(*form);
    EXPECT_TRUE(waitUntil([&] {
        return form->StatusPanel->text().startsWith(QStringLiteral("excluding: mailto:"));
    })) << form->StatusPanel->text().toStdString();
    EXPECT_NE(log().find("Excluded site attempt: mailto:x@example.org?subject=hi&attach="),
              std::string::npos)
        << log();
    // Gives a late second click time to reach the launcher before checking that nothing was
    // launched.
    QTest::qWait(300);
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(NavigationTest, APageFloodingTheLogWithRefusalsWritesTwoShortLinesAMinute) {
    excludeBad();
    // The script adds 60 frames, one every 5 ms. Each aims at /bad with a million-character query
    // and its own number, and the title becomes Done after the last.
    server.addPage(QStringLiteral("/flood"),
                   "<html><title>Flood</title><body><script>"
                   "const far = '/bad?' + 'x'.repeat(1000000);"
                   "let n = 0;"
                   "const timer = setInterval(() => {"
                   "  const f = document.createElement('iframe');"
                   "  f.src = far + (n++);"
                   "  document.body.appendChild(f);"
                   "  if (n === 60) { clearInterval(timer); document.title = 'Done'; }"
                   "}, 5);"
                   "</script></body></html>");
    auto form = start();
    open(*form, "/flood");
    // Sixty megabytes of addresses take a loaded machine a while.
    ASSERT_TRUE(waitUntil(
        [&] { return form->Panes[0].browser->LocationName() == QStringLiteral("Done"); }, 40000));
    QTest::qWait(500);
    // Of the 60 refusals only the first is written at once; the other 59 are held back and
    // counted.
    EXPECT_EQ(countOf(log(), "Excluded site attempt: "), 1u);
    // 61 seconds carry the count past the minute, so this tick writes it as a second line.
    clock.advance(std::chrono::seconds(61));
    form->Timer1Timer();
    const std::string written = log();
    EXPECT_EQ(countOf(written, "Excluded site attempt: "), 2u);
    // Both lines carry a million-character address, cut.
    EXPECT_EQ(countOf(written, "... (cut, "), 2u);
    EXPECT_NE(written.find("refusals from the same page within a minute)"), std::string::npos);
    // Each cut address is at most kLoggedAddressLength long, and 400 characters leave room for
    // both lines' other text.
    EXPECT_LT(written.size(), 2 * kLoggedAddressLength + 400);
}

TEST_F(NavigationTest, ARefusalThatCanNotBeLoggedIsSaid) {
    excludeBad();
    // Every write to /dev/full fails because the device reports no space, so the refusal's log
    // line can not be written.
    SettingsStore(kAdminKey).write_string("", "sLogFileLocation", "/dev/full");
    auto form = start();
    open(*form, "/one");
    form->Panes[0].browser->Navigate(url("/bad"));
    EXPECT_TRUE(waitUntil([&] {
        return form->StatusPanel->text().startsWith(
            QStringLiteral("Not recorded: the activity log /dev/full could not be written"));
    })) << form->StatusPanel->text().toStdString();
    // The session counts the one line it could not write.
    EXPECT_EQ(form->session().activityLog().lost(), 1);
}

TEST_F(NavigationTest, AMailLinkLoadsNothingAndSoStartsNoLoadTiming) {
    auto form = start();
    open(*form, "/mail");
    // If the mail click started a load timing, this tick and the 30-second advance below would add
    // to /one's logged load time.
    clock.advance(std::chrono::seconds(1));
    form->Timer1Timer();
    clickMailLink(*form);
    ASSERT_TRUE(waitUntil([&] { return !launcher.opened.empty(); }));
    // A person takes a moment before the next address; the engine may still be handing out
    // the second click.
    QTest::qWait(1000);
    clock.advance(std::chrono::seconds(30));
    open(*form, "/one");
    // Waits until the stop button is disabled, i.e. the load has ended, before the tick writes its
    // time.
    ASSERT_TRUE(waitUntil([&] { return !form->Panes[0].stopButton->isEnabled(); }));
    clock.advance(std::chrono::seconds(1));
    form->Timer1Timer();
    // The fake clock stands still while the page loads.
    EXPECT_NE(log().find(" 0.00 sec " + url("/one").toStdString() + "\r\n"), std::string::npos)
        << log();
}

TEST_F(NavigationTest, RefreshOfAnEmptyPaneWarns) {
    auto form = start();
    form->NewSplitButtonClick();
    // Pane 2 is new and has loaded nothing, so there is no address to refresh; the warning calls
    // it Web2.
    form->LeftTopRefreshBtnClick(form->Panes[1]);
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("Warning: can not refresh on Web2.."));
}

TEST_F(NavigationTest, ThePageLoadOfPaneOneIsLoggedAtTheNextTick) {
    auto form = start();
    open(*form, "/one");
    ASSERT_TRUE(waitUntil([&] { return !form->Panes[0].stopButton->isEnabled(); }));
    clock.advance(std::chrono::seconds(1));
    // The finished load reaches the log only at this tick, together with the group and user names.
    form->Timer1Timer();
    const std::string text = log();
    EXPECT_NE(text.find(" sec " + url("/one").toStdString() + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Default Group Default User"), std::string::npos) << text;
}

TEST_F(NavigationTest, RememberAllStoresThePanesAndTheirAddresses) {
    auto form = start();
    open(*form, "/one");
    form->NewSplitButtonClick();
    form->RememberAllBtn->click();
    const std::string config = std::string(kDefaultConfigKey) + "\\Config";
    EXPECT_EQ(readValue(config, "iNumberOfPanes"), "2");
    EXPECT_EQ(readValue(config, "sPane1Url"), url("/one").toStdString());
    // Only pane 1 has an address, so the second pane stores none and its value reads "<absent>".
    EXPECT_EQ(readValue(config, "sPane2Url"), "<absent>");
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("All currents settings set as defaults"));
}

TEST_F(NavigationTest, ThePlatformBrowserButtonOpensOnlyWhatTheListsAllow) {
    auto form = start();
    // With no list set, the button hands its fixed address to the launcher.
    form->TransparentButton1->click();
    ASSERT_EQ(launcher.opened.size(), 1u) << form->StatusPanel->text().toStdString();
    EXPECT_EQ(launcher.opened[0], "https://www.mozilla.org/");

    // No list governs the desktop's browser: under any list it stays shut, whatever it names.
    for (const char* entry : {"mozilla", "bad.example"}) {
        // The first entry matches the button's address and the second does not; in both rounds the
        // button is refused.
        excludeInDefaultGroup("block", {entry});
        ASSERT_TRUE(form->ReloadSettings(true));
        ASSERT_TRUE(waitForLists(*form));
        form->TransparentButton1->click();
        // A minute between rounds makes the second refusal a fresh log line rather than part of
        // the first one's count, so two lines are expected.
        clock.advance(std::chrono::minutes(1));  // not folded into the next refusal
        EXPECT_EQ(launcher.opened.size(), 1u) << entry;
        EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("excluding: https://www.mozilla.org/"));
    }
    EXPECT_EQ(countOf(log(), "Excluded site attempt: https://www.mozilla.org/"), 2) << log();
}

TEST_F(NavigationTest, ThePlatformBrowserButtonNeedsTheInclusionListToo) {
    createInclusionList("allow");
    // The included host only begins with the button's host, so the button's address is not
    // included and is refused.
    saveListPart(ListFamily::URLInclusion, "allow", {"www.mozilla.org.example"});
    SettingsStore group(std::string(kGroupsKey) + "\\Default Group");
    group.write_bool("", "bGroupUseIncl", true);
    group.write_string("", "sGroupInclList", "allow");
    auto form = start();
    form->TransparentButton1->click();
    EXPECT_TRUE(launcher.opened.empty());
    EXPECT_EQ(form->StatusPanel->text(), QStringLiteral("excluding: https://www.mozilla.org/"));
}

TEST_F(NavigationTest, AReloadThatCanNotReadTheListsKeepsThePolicyInForce) {
    excludeBad();
    auto form = start();
    open(*form, "/one");
    // The list gains an entry that exists but can not be read: a folder with no list in it.
    const std::filesystem::path unreadable = dataHome / "more-sites.txt";
    std::filesystem::create_directories(unreadable);
    saveListPart(ListFamily::URLExclIni, "block", {unreadable.string()});

    // The reload reports the unreadable entry through the prompter and returns false. The lists
    // already in force still refuse /bad and still let /two load.
    EXPECT_FALSE(form->ReloadSettings(true));
    ASSERT_FALSE(prompter.shown.empty());
    EXPECT_NE(prompter.shown.back().find(unreadable.string()), std::string::npos)
        << prompter.shown.back();
    form->Panes[0].browser->Navigate(url("/bad"));
    EXPECT_TRUE(staysOn(*form, "/one"));
    EXPECT_EQ(server.hits(QStringLiteral("/bad")), 0);
    open(*form, "/two");
}

TEST_F(NavigationTest, AutomaticRefreshInSecondsAndACycleStepWithTheTick) {
    const std::string config = std::string(kDefaultConfigKey) + "\\Config";
    // Refresh every 2 seconds and cycle every 3; both count in seconds because the Mins flags are
    // 0. The cycle holds one address, /three.
    setValue(config, "iWeb1RefreshRate", "2");
    setValue(config, "bWeb1RefreshMins", "0");
    setValue(config, "bWeb1OkToAutoRefresh", "1");
    setValue(config, "iWeb1CycleRate", "3");
    setValue(config, "bWeb1CycleMins", "0");
    setValue(config, "bWeb1OkToCycle", "1");
    setValue(std::string(kDefaultConfigKey) + "\\Web1Cycle", "sUrl0", url("/three").toStdString());
    auto form = start();
    open(*form, "/one");
    ASSERT_TRUE(waitUntil([&] { return !form->Panes[0].stopButton->isEnabled(); }));

    // The refresh actions are checked after the pane's popup has been shown and closed once.
    form->Panes[0].popupButton->click();
    form->WebPopup->close();
    EXPECT_TRUE(form->StartAutomaticRefresh1->isEnabled());
    EXPECT_FALSE(form->StopAutomaticRefresh1->isEnabled());
    form->StartAutomaticRefresh1->trigger();
    const int loads = server.hits(QStringLiteral("/one"));
    // Two ticks a second apart reach the 2-second rate and reload /one once.
    for (int second = 0; second < 2; ++second) {
        clock.advance(std::chrono::seconds(1));
        form->Timer1Timer();
    }
    EXPECT_NE(form->StatusPanel->text().indexOf(QStringLiteral(": auto-refresh of Web1")), -1);
    EXPECT_TRUE(waitUntil([&] { return server.hits(QStringLiteral("/one")) == loads + 1; }));
    form->StopAutomaticRefresh1->trigger();

    form->StartURLCycle1->trigger();
    // One tick after starting the cycle is enough to step to /three.
    clock.advance(std::chrono::seconds(1));
    form->Timer1Timer();
    EXPECT_NE(form->StatusPanel->text().indexOf(QStringLiteral(": auto-cycling of Web1")), -1);
    EXPECT_TRUE(waitForPage(*form, 1, QUrl(url("/three"))));
}

TEST_F(NavigationTest, ARefreshAndACycleSetToStartWithTarnviewRunWithoutTheMenu) {
    const std::string config = std::string(kDefaultConfigKey) + "\\Config";
    setValue(config, "sPane1Url", url("/one").toStdString());
    setValue(config, "iWeb1RefreshRate", "2");
    setValue(config, "bWeb1RefreshMins", "0");
    setValue(config, "bWeb1RefreshAtStart", "1");
    // Cycling is set to start too, but not allowed: it stays off.
    setValue(config, "bWeb1CycleAtStart", "1");
    setValue(config, "iWeb1CycleRate", "1");
    setValue(config, "bWeb1CycleMins", "0");
    setValue(std::string(kDefaultConfigKey) + "\\Web1Cycle", "sUrl0", url("/three").toStdString());
    // Each round's window is destroyed when its iteration ends, before the next round writes its
    // setting and starts a new one.
    for (const bool allowed : {false, true}) {
        setValue(config, "bWeb1OkToAutoRefresh", allowed ? "1" : "0");
        auto form = start();
        ASSERT_TRUE(waitForPage(*form, 1, QUrl(url("/one"))));
        ASSERT_TRUE(waitUntil([&] { return !form->Panes[0].stopButton->isEnabled(); }));
        const int loads = server.hits(QStringLiteral("/one"));
        for (int second = 0; second < 3; ++second) {
            clock.advance(std::chrono::seconds(1));
            form->Timer1Timer();
        }
        QTest::qWait(500);
        // Refresh set to start reloads /one within three ticks only when it is allowed. Cycling,
        // set to start but never allowed, never loads /three.
        EXPECT_EQ(server.hits(QStringLiteral("/one")) > loads, allowed) << allowed;
        EXPECT_EQ(server.hits(QStringLiteral("/three")), 0) << "cycling was not allowed";
    }
}

TEST_F(NavigationTest, FileOpenLoadsTheChosenPageIntoTheCurrentPane) {
    const std::filesystem::path page = dataHome / "saved page.htm";
    writeFile(page, "<html><title>Saved</title>saved</html>");
    auto form = start();
    form->NewSplitButtonClick();
    form->SetCurrentPane(2);
    // The file chooser's answer comes from prompter.files, and Open loads it into pane 2, the
    // current pane.
    prompter.files.push_back(page.string());
    form->Open1->trigger();
    EXPECT_TRUE(waitForPage(*form, 2, QUrl::fromLocalFile(QString::fromStdString(page.string()))));
}

TEST_F(NavigationTest, FileOpenAndStartAddressesRefuseTarnviewsOwnPlaces) {
    writeFile(logFile, "every person's visits");
    writeFile(logBackupFile(logFile), "older visits");
    auto form = start();
    open(*form, "/one");
    // Each of the program's own places is refused with the same message, and pane 1 stays on /one.
    // These are both hives, the log and its backup, the lock file and a program-folder file.
    for (const std::filesystem::path& own :
         {userHiveFile(), machineHiveFile(), logFile, logBackupFile(logFile),
          configFolder() / "tarnview.lock", programFolder() / "tarnview.hlp"}) {
        prompter.files.push_back(own.string());
        form->Open1->trigger();
        ASSERT_FALSE(prompter.shown.empty()) << own;
        EXPECT_EQ(prompter.shown.back(),
                  own.string() +
                      " can not be opened in Tarnview: that place holds Tarnview's "
                      "settings, log or program files. Choose another file.");
        EXPECT_TRUE(staysOn(*form, "/one")) << own;
    }
    // The program's own start page still opens.
    prompter.files.push_back((programFolder() / "blank.htm").string());
    form->Open1->trigger();
    EXPECT_TRUE(waitForPage(*form, 1, QUrl(blankPageUrl())));

    // Nor can a start address name them.
    form.reset();
    setValue(std::string(kDefaultConfigKey) + "\\Config", "sPane1Url",
             QUrl::fromLocalFile(QString::fromStdString(userHiveFile().string()))
                 .toString()
                 .toStdString());
    const size_t shown = prompter.shown.size();
    form = start();
    // The refusal of the start address appears as a new prompt, and after a short wait pane 1 is
    // not on the hive file.
    EXPECT_TRUE(waitUntil([&] { return prompter.shown.size() > shown; }));
    QTest::qWait(300);
    EXPECT_NE(form->Panes[0].browser->LocationURL(),
              QUrl::fromLocalFile(QString::fromStdString(userHiveFile().string())).toString());
}

TEST_F(NavigationTest, ASpawnedCopyClosesWhenItsUserSignsOffInTheMainInstance) {
    SettingsStore(kAdminKey).write_bool("", "bUseLogon", true);
    const std::string annConfig =
        "Software\\Kestrow Software\\Tarnview\\Default Group\\ann\\Config";
    setValue(annConfig, "bUserActive", "1");  // as the main instance's sign-on leaves it
    // Copy=1 with a group and a user starts a copy for ann. Her bUserActive is 1 here, as the main
    // instance's sign-on leaves it.
    auto form = start({"Copy=1", "Group=Default Group", "User=ann"});
    ASSERT_TRUE(waitUntil([&] { return form->session().userActive(); }));
    clock.advance(std::chrono::seconds(1));
    form->Timer1Timer();
    EXPECT_TRUE(form->isVisible());

    // Once bUserActive is 0, the next tick closes the copy.
    setValue(annConfig, "bUserActive", "0");
    clock.advance(std::chrono::seconds(1));
    form->Timer1Timer();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(NavigationTest, ASpawnedCopyOfAUserWhoNeverSignedOnClosesAtTheFirstTick) {
    SettingsStore(kAdminKey).write_bool("", "bUseLogon", true);
    // bob has no bUserActive value at all, so the first tick closes the copy, even though the
    // session first reports him active.
    auto form = start({"Copy=1", "Group=Default Group", "User=bob"});
    ASSERT_TRUE(waitUntil([&] { return form->session().userActive(); }));
    clock.advance(std::chrono::seconds(1));
    form->Timer1Timer();
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace tarn::test
