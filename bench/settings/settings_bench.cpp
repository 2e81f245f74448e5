// Cost of settings reads and durable writes on a hive of 100,000 values, beside the same
// operations on a std::unordered_map, and of a list part of a million entries kept in the hive:
// reading it beside reading the same lines from a file, and changing one entry beside saving the
// whole part, against the targets of the settings store.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_folder.h"
#include "platform/ascii_case.h"
#include "settings/group_lists.h"
#include "settings/list_sources.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeys = 100;
constexpr int kValuesPerKey = 1000;
constexpr int kReads = 20000;
constexpr int kWrites = 1000;
constexpr int kShortLived = 5000;
constexpr double kReadTargetUs = 20;
constexpr double kWriteTargetUs = 1000;
constexpr int kListEntries = 1'000'000;
constexpr double kListReadTargetS = 0.3;
constexpr double kEntryChangeTargetS = 0.05;
// Write runs stop early past this, so the whole run stays short on a slow disk.
constexpr auto kWriteBudget = std::chrono::seconds(8);

struct Figures {
    double median;
    double p90;
};

// Times each call of `op(i)` on its own, in microseconds.
Figures measure(int count, const std::function<void(int)>& op,
                Clock::duration budget = Clock::duration::max()) {
    std::vector<double> costs;
    costs.reserve(static_cast<size_t>(count));
    const auto end =
        budget == Clock::duration::max() ? Clock::time_point::max() : Clock::now() + budget;
    for (int i = 0; i < count && Clock::now() < end; ++i) {
        const auto start = Clock::now();
        op(i);
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(costs.begin(), costs.end());
    return {costs[costs.size() / 2], costs[costs.size() * 9 / 10]};
}

void report(const char* what, Figures store, Figures baseline, const char* baselineName,
            double target) {
    std::printf("%-34s median %9.2f us  p90 %9.2f us   %s: median %7.3f us  p90 %7.3f us", what,
                store.median, store.p90, baselineName, baseline.median, baseline.p90);
    if (target > 0) {
        std::printf("   target <= %.0f us: %s", target, store.median <= target ? "PASS" : "FAIL");
    }
    std::printf("\n");
}

std::string section(int key) {
    return "Bench\\Key" + std::to_string(key);
}
std::string valueName(int index) {
    return "sValue" + std::to_string(index);
}
std::string valueData(int key, int index) {
    return "http://example.org/" + std::to_string(key) + "/" + std::to_string(index);
}

// What the disk itself charges for one durable write: 100 bytes and fdatasync.
Figures rawDurableWrite(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / "fsync.probe";
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    const std::string record(100, 'x');
    const Figures figures = measure(
        kWrites,
        [&](int i) {
            if (::pwrite(fd, record.data(), record.size(), static_cast<off_t>(i) * 100) < 0 ||
                ::fdatasync(fd) != 0) {
                std::perror("probe write");
            }
        },
        kWriteBudget);
    ::close(fd);
    return figures;
}

int listPart(const std::filesystem::path& folder);

int run(const std::filesystem::path& folder) {
    tarn::bench::keepSettingsIn(folder);
    std::printf("hive folder: %s\n", folder.c_str());

    std::unordered_map<std::string, std::string> map;
    tarn::SettingsStore store(tarn::kTarnviewRoot);
    const auto buildStart = Clock::now();
    store.in_transaction([&] {
        for (int key = 0; key < kKeys; ++key) {
            for (int index = 0; index < kValuesPerKey; ++index) {
                store.write_string(section(key), valueName(index), valueData(key, index));
                map.emplace(section(key) + "\\" + valueName(index), valueData(key, index));
            }
        }
    });
    std::printf("built %d values in %.2f s\n\n", kKeys * kValuesPerKey,
                std::chrono::duration<double>(Clock::now() - buildStart).count());

    std::mt19937 random(20240601);
    std::vector<std::pair<std::string, std::string>> picks;  // section, name
    for (int i = 0; i < std::max(kReads, kWrites); ++i) {
        picks.emplace_back(section(static_cast<int>(random() % kKeys)),
                           valueName(static_cast<int>(random() % kValuesPerKey)));
    }
    std::vector<std::string> mapKeys;
    for (const auto& [sectionName, name] : picks) {
        mapKeys.push_back(sectionName + "\\" + name);
    }

    size_t sink = 0;  // keeps the reads from being optimised away
    const Figures read = measure(kReads, [&](int i) {
        sink += store.read_string(picks[i].first, picks[i].second, "").size();
    });
    const Figures mapRead = measure(kReads, [&](int i) { sink += map.at(mapKeys[i]).size(); });
    report("read_string (open store)", read, mapRead, "unordered_map", kReadTargetUs);

    const Figures shortLived = measure(kShortLived, [&](int i) {
        tarn::SettingsStore once(tarn::kTarnviewRoot);
        sink += once.read_string(picks[i].first, picks[i].second, "").size();
    });
    report("new SettingsStore + read_string", shortLived, mapRead, "unordered_map", 0);

    const Figures write = measure(
        kWrites, [&](int i) { store.write_string(picks[i].first, picks[i].second, "changed"); },
        kWriteBudget);
    const Figures mapWrite = measure(kWrites, [&](int i) { map[mapKeys[i]] = "changed"; });
    report("durable write_string", write, mapWrite, "unordered_map", kWriteTargetUs);
    const Figures raw = rawDurableWrite(folder);
    report("  this disk: 100 B pwrite+fdatasync", raw, mapWrite, "unordered_map", 0);

    return sink == 0 || listPart(folder) != 0 ? 1 : 0;
}

double secondsOf(const std::function<void()>& op) {
    const auto start = Clock::now();
    op();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A blocklist of host names of about 22 characters kept as a list part.
int listPart(const std::filesystem::path& folder) {
    std::mt19937 random(7);
    std::vector<std::string> entries(kListEntries);
    std::string text;
    for (std::string& entry : entries) {
        entry.assign(14 + random() % 8, ' ');
        for (char& c : entry) {
            c = static_cast<char>('a' + random() % 26);
        }
        entry += ".example";
        text += entry + "\n";
    }
    const std::filesystem::path file = folder / "lines.txt";
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    const double saveSeconds =
        secondsOf([&] { tarn::saveListPart(tarn::ListFamily::URLExclusion, "Big", entries); });
    std::printf("\nlist part of %d entries (saved whole in %.2f s)\n", kListEntries, saveSeconds);

    // A sign-on reads the part into one buffer, and so does the administration window's box.
    tarn::GroupRecord group;
    group.bGroupUseExcl = true;
    group.sGroupExclList = "Big";
    size_t signOnEntries = 0;
    const double readSeconds = secondsOf(
        [&] { signOnEntries = tarn::ListSources::read(group).lists().views.ExclusionList.size(); });
    tarn::ListEntries box;
    const double boxSeconds =
        secondsOf([&] { box = tarn::loadListEntries(tarn::ListFamily::URLExclusion, "Big"); });
    std::vector<std::string> lines;
    const double fileSeconds = secondsOf([&] {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        std::string read(std::filesystem::file_size(file), '\0');
        const size_t got = std::fread(read.data(), 1, read.size(), in);
        std::fclose(in);
        read.resize(got);
        tarn::appendLines(read, lines);
    });
    std::printf(
        "  read the part at sign-on      %7.3f s   the same lines from a file %7.3f s"
        "   target <= %.1f s: %s\n",
        readSeconds, fileSeconds, kListReadTargetS,
        signOnEntries == entries.size() && readSeconds <= kListReadTargetS ? "PASS" : "FAIL");
    std::printf(
        "  read the part into a box      %7.3f s   the same lines from a file %7.3f s"
        "   target <= %.1f s: %s\n",
        boxSeconds, fileSeconds, kListReadTargetS,
        box.size() == entries.size() && boxSeconds <= kListReadTargetS ? "PASS" : "FAIL");
    const size_t middle = box.size() / 2;
    // The first write after saving a million values copies them from the write-ahead log into
    // the hive; that belongs to the save, not to the change measured next.
    tarn::addListEntry(tarn::ListFamily::URLExclusion, "Big", box, "first.example");
    const double add = secondsOf(
        [&] { tarn::addListEntry(tarn::ListFamily::URLExclusion, "Big", box, "new.example"); });
    const double edit = secondsOf([&] {
        tarn::editListEntry(tarn::ListFamily::URLExclusion, "Big", box, middle, "changed.example");
    });
    const double remove = secondsOf(
        [&] { tarn::deleteListEntry(tarn::ListFamily::URLExclusion, "Big", box, middle); });
    // The rare change: the stored spelling of an entry goes while another spelling of it is
    // shown at the end, so the half of the part between them moves up one place.
    tarn::addListEntry(tarn::ListFamily::URLExclusion, "Big", box, tarn::upperAscii(box[middle]));
    const double shift = secondsOf(
        [&] { tarn::deleteListEntry(tarn::ListFamily::URLExclusion, "Big", box, middle); });
    std::vector<std::string> shown;
    for (size_t i = 0; i < box.size(); ++i) {
        shown.emplace_back(box[i]);
    }
    const bool same = tarn::loadListPart(tarn::ListFamily::URLExclusion, "Big") == shown;
    const double rewrite =
        secondsOf([&] { tarn::saveListPart(tarn::ListFamily::URLExclusion, "Big", shown); });
    for (const auto& [what, seconds] :
         {std::pair{"Add", add}, std::pair{"Edit (middle)", edit}, {"Delete (middle)", remove}}) {
        std::printf(
            "  %-16s              %7.3f s   saving the whole part %7.3f s"
            "   target <= %.2f s: %s\n",
            what, seconds, rewrite, kEntryChangeTargetS,
            seconds <= kEntryChangeTargetS ? "PASS" : "FAIL");
    }
    std::printf(
        "  Delete (moving half up)       %7.3f s   saving the whole part %7.3f s   rare, no "
        "target\n",
        shift, rewrite);
    std::printf("  stored entries match the box after the changes: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}

}  // namespace

int main() {
    return tarn::bench::runInTemporaryFolder("settings_bench", run);
}
