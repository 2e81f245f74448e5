/*
 * Gives each main-window test a fixed local clock, a local server with four titled pages and a
 * set-up installation. Its helpers start the window, drive its tick, wait on list building and
 * page loads, and read or write settings values. SetUp must run before start(), which builds the
 * window on the fixture's clock, prompter and launcher. TearDown closes every window before the
 * temporary environment is torn down.
 */
#include "main_form_fixture.h"

#include <QApplication>
#include <QUrl>
#include <fstream>
#include <sstream>

#include "engine/web_browser.h"
#include "qt_wait.h"
#include "settings/admin_area.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"

namespace tarn::test {

void MainFormTest::SetUp() {
    TempEnv::SetUp();
    clock.setLocal(2026, 12, 10, 9, 30);
    // A server that fails to start ends set-up here with a fatal failure, so the test body does
    // not run against missing pages.
    ASSERT_TRUE(server.start());
    server.addPage(QStringLiteral("/one"), "<html><title>One</title><body>one</body></html>");
    server.addPage(QStringLiteral("/two"), "<html><title>Two</title><body>two</body></html>");
    server.addPage(QStringLiteral("/three"), "<html><title>Three</title><body>3</body></html>");
    server.addPage(QStringLiteral("/four"), "<html><title>Four</title><body>4</body></html>");
    // Set up already: a test of the first run clears sInstalledVersion.
    setValue(kConfigKey, "sInstalledVersion", "1.10");
}

void MainFormTest::TearDown() {
    // Windows and engine pages from this test go before the next one starts.
    QApplication::closeAllWindows();
    // Runs the queued close handling while the environment under the windows still exists.
    QApplication::processEvents();
    TempEnv::TearDown();
}

// The returned window normally has its lists in force. A timeout in waitForLists is recorded as a
// non-fatal failure, and the window is still returned.
std::unique_ptr<TMainForm> MainFormTest::start(const std::vector<std::string>& parameters) {
    auto form = std::make_unique<TMainForm>(parameters, clock, prompter, launcher);
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(waitForLists(*form));
    return form;
}

// For example, 3 minutes move the clock 183 seconds in three steps of 61, each followed by one
// tick.
void MainFormTest::tickMinutes(TMainForm& form, int minutes) {
    for (int i = 0; i < minutes; ++i) {
        // A whole minute and a second: the tick acts only on a new second.
        clock.advance(std::chrono::seconds(61));
        form.Timer1Timer();
    }
}

bool MainFormTest::waitForLists(TMainForm& form) {
    return waitUntil([&] { return !form.session().listsPending(); });
}

void MainFormTest::setValue(const std::string& key, const std::string& name,
                            const std::string& value) {
    SettingsStore store(key);
    store.write_string("", name, value);
}

// A missing value reads as "<absent>", so a test can tell it apart from an empty string.
std::string MainFormTest::readValue(const std::string& key, const std::string& name) {
    SettingsStore store(key);
    return store.read_string("", name, "<absent>");
}

bool MainFormTest::waitForPage(TMainForm& form, int pane, const QUrl& url) {
    // Pane numbers count from 1 while Panes is indexed from 0. The browser pointer is taken once,
    // before the wait starts.
    TWebBrowser* browser = form.Panes[pane - 1].browser;
    return waitUntil([&] { return browser->LocationURL() == url.toString(); });
}

void MainFormTest::logActivity() {
    logFile = dataHome / "activity.log";
    SettingsStore admin(kAdminKey);
    admin.write_bool("", "bLoggingEnabled", true);
    admin.write_string("", "sLogFileLocation", logFile.string());
}

std::string MainFormTest::log() const {
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// For group "Kids" the category folder is dataHome/Kids-sites, and the returned path is
// dataHome/Kids-sites/domains.
std::filesystem::path MainFormTest::excludeThroughUnreadableFile(const std::string& group) {
    // A category folder whose domains list is a folder in its turn.
    const std::filesystem::path category = dataHome / (group + "-sites");
    const std::filesystem::path unreadable = category / "domains";
    std::filesystem::create_directories(unreadable);
    createExclusionList("unreadable");
    saveListPart(ListFamily::URLExclIni, "unreadable", {category.string()});
    // The group's record lives under the groups key joined with a backslash, e.g. the groups key,
    // then "\Kids".
    SettingsStore record(std::string(kGroupsKey) + "\\" + group);
    record.write_bool("", "bGroupUseExcl", true);
    record.write_string("", "sGroupExclList", "unreadable");
    return unreadable;
}

void MainFormTest::excludeInDefaultGroup(const std::string& list,
                                         const std::vector<std::string>& entries,
                                         const std::vector<std::string>& words) {
    createExclusionList(list);
    saveListPart(ListFamily::URLExclusion, list, entries);
    if (!words.empty())
        saveListPart(ListFamily::WordExclusion, list, words);
    const auto group = openAdminKey(std::string(kGroupsKey) + "\\Default Group");
    group->write_bool("", "bGroupUseExcl", true);
    group->write_string("", "sGroupExclList", list);
}

// Visibility is judged relative to the form: true when nothing between the widget and the form is
// hidden, even if the form itself is not shown.
bool MainFormTest::visible(const TMainForm& form, const QWidget* widget) const {
    return widget->isVisibleTo(&form);
}

}  // namespace tarn::test
