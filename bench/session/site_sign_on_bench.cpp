// What a sign-on reads of the administrative area (the logon check, the group's policy, the day's
// minutes and the group's lists), from a site database on this machine beside the same policy in
// a machine hive file; and a list part of a million entries read from each, and taken at a
// sign-on when it has not changed since its filter was built.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_figures.h"
#include "bench_folder.h"
#include "platform/clock.h"
#include "policy/list_build.h"
#include "postgres_server.h"
#include "service/logon_check.h"
#include "session/session.h"
#include "settings/admin_area.h"
#include "settings/day_record.h"
#include "settings/group_record.h"
#include "settings/hive_store.h"
#include "settings/list_sources.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"
#include "settings/user_record.h"
#include "site_machine.h"

namespace {

using tarn::bench::Clock;
using tarn::bench::secondsSince;
using tarn::bench::verdict;

constexpr int kSignOns = 200;
constexpr int kListEntries = 1'000'000;
constexpr int kSmallListEntries = 300;
constexpr double kRatioTarget = 2.0;
constexpr char kToday[] = "2026-12-10";

// Hives of a machine of their own below `folder`; the administrative area in the machine hive,
// which names `site` when it is not empty.
void becomeMachine(const std::filesystem::path& folder, const std::string& site) {
    tarn::bench::keepSettingsIn(folder);
    tarn::SettingsStore(tarn::kTarnviewRoot).write_int("Config", "iUserSet", 1);
    tarn::test::nameSiteDatabase(site);
}

std::vector<std::string> hostNames(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::string> names(static_cast<size_t>(count));
    for (std::string& name : names) {
        name.assign(14 + random() % 8, ' ');
        for (char& c : name) {
            c = static_cast<char>('a' + random() % 26);
        }
        name += ".example";
    }
    return names;
}

// A school's policy: sign-on with groups, a group with an allowance and three lists.
tarn::GroupRecord writePolicy() {
    auto admin = tarn::openAdminKey(tarn::kAdminKey);
    admin->write_bool("", "bUseLogon", true);
    admin->write_bool("", "bUseGroups", true);
    tarn::GroupRecord kids;
    kids.iGroupMaxUsage = 60;
    kids.bGroupUseExcl = true;
    kids.sGroupExclList = "Adult";
    kids.bGroupUseIncl = true;
    kids.sGroupInclList = "School";
    tarn::writeGroupRecord("Kids", kids);
    tarn::writeUserRecord("Kids", "ann", {"Kids", true, "secret"});
    tarn::addUserDayMinutes("Kids", "ann", tarn::DayRecord::Usage, kToday, 12);
    tarn::saveListPart(tarn::ListFamily::URLExclusion, "Adult", hostNames(kSmallListEntries, 1));
    tarn::saveListPart(tarn::ListFamily::URLInclusion, "School", hostNames(kSmallListEntries, 2));
    return tarn::readGroupPolicy("Kids");
}

// Median seconds of one sign-on's reads: the logon check, then what the program reads for the
// person signed on (its own hive's parts too, the same on both machines).
double signOnSeconds() {
    tarn::ManualClock clock;
    clock.setLocal(2026, 12, 10, 9, 30);
    const tarn::Session session(tarn::StartArguments{}, clock, "about:blank");
    std::vector<double> costs;
    for (int i = 0; i < kSignOns; ++i) {
        const auto start = Clock::now();
        const tarn::LogonOutcome outcome = tarn::checkLogon("ann", "secret", kToday);
        const tarn::UserSettings settings = session.readUserSettings("ann", outcome.group, "");
        costs.push_back(secondsSince(start));
        if (!outcome.ok || !settings.listBuild) {
            throw std::runtime_error("the sign-on was refused: " + outcome.message);
        }
    }
    std::ranges::nth_element(costs, costs.begin() + kSignOns / 2);
    return costs[kSignOns / 2];
}

struct BigList {
    double saved = 0;      // the part saved whole
    double read = 0;       // every entry read
    double unchanged = 0;  // a sign-on's filter for it, built before and unchanged since
    double sources = 0;    // of which reading what the list is made of
};

// A part of a million host names saved, read, and at a sign-on after its filter was built.
BigList bigListSeconds(const std::vector<std::string>& entries,
                       const std::filesystem::path& cacheFolder) {
    BigList seconds;
    auto start = Clock::now();
    tarn::saveListPart(tarn::ListFamily::URLExclusion, "Big", entries);
    seconds.saved = secondsSince(start);
    tarn::GroupRecord group;
    group.bGroupUseExcl = true;
    group.sGroupExclList = "Big";
    start = Clock::now();
    const size_t read = tarn::ListSources::read(group).lists().views.ExclusionList.size();
    seconds.read = secondsSince(start);
    if (read != entries.size()) {
        throw std::runtime_error("the list read back short");
    }
    const auto signOn = [&] {
        // As a sign-on does: the lists' sources read in one look, then the build.
        const auto build = [&] {
            const tarn::HiveReadScope oneLook;
            const auto begun = Clock::now();
            tarn::ListSources sources =
                tarn::ListSources::read(group, tarn::StoredEntries::WhenNeeded);
            seconds.sources = secondsSince(begun);
            return std::make_unique<tarn::ListBuild>(std::move(sources), cacheFolder);
        }();
        build->run();
        if (!build->filter()) {
            throw std::runtime_error("the list was not built: " + build->error());
        }
        return build->fromCache();
    };
    signOn();
    start = Clock::now();
    if (!signOn()) {
        throw std::runtime_error("the unchanged list was built again");
    }
    seconds.unchanged = secondsSince(start);
    return seconds;
}

int run(const std::filesystem::path& folder) {
    auto& server = tarn::test::postgres();
    if (!server.failure().empty()) {
        std::fprintf(stderr, "site_sign_on_bench: PostgreSQL: %s\n", server.failure().c_str());
        return 1;
    }
    becomeMachine(folder / "file", "");
    writePolicy();
    const double fileSignOn = signOnSeconds();
    becomeMachine(folder / "site", server.freshDatabase());
    writePolicy();
    const double siteSignOn = signOnSeconds();
    std::printf(
        "sign-on reads (median of %d)   site database %7.3f ms   hive file %7.3f ms"
        "   ratio %.2f, target <= %.1f: %s\n",
        kSignOns, siteSignOn * 1e3, fileSignOn * 1e3, siteSignOn / fileSignOn, kRatioTarget,
        verdict(siteSignOn <= kRatioTarget * fileSignOn));

    const std::vector<std::string> entries = hostNames(kListEntries, 3);
    becomeMachine(folder / "file", "");
    const BigList file = bigListSeconds(entries, folder / "file-cache");
    becomeMachine(folder / "site", server.freshDatabase());
    const BigList site = bigListSeconds(entries, folder / "site-cache");
    std::printf(
        "list part of %d entries   read at sign-on: site database %6.2f s, hive file "
        "%6.2f s   saved whole: site database %6.2f s, hive file %6.2f s\n",
        kListEntries, site.read, file.read, site.saved, file.saved);
    std::printf(
        "the same list unchanged since its filter was built, at the next sign-on: site database "
        "%7.3f s (of which its sources %7.4f s; reading it: %6.2f s), hive file %7.3f s (of "
        "which its sources %7.4f s)\n",
        site.unchanged, site.sources, site.read, file.unchanged, file.sources);
    return 0;
}

}  // namespace

int main() {
    return tarn::bench::runInTemporaryFolder("site_sign_on_bench", run);
}
