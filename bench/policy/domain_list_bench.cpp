// A category blacklist of a million hosts given as a folder (its "domains" file), signed on as
// the program does (built cold, then taken from the cache), beside the same million lines in an
// ordinary list file, whose entries are matched as text. It prints the memory each holds, the
// cost of a decision on realistic addresses, and how many ordinary addresses (hosts not on the
// list, nor below one) each refuses, against the targets for domain lists.
// `domain_list_bench 5000000` runs it with five million hosts.
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench_figures.h"
#include "bench_folder.h"
#include "platform/paths.h"
#include "policy/list_build.h"
#include "policy/url_filter.h"
#include "settings/list_sources.h"
#include "settings/site_lists.h"

namespace {

using tarn::bench::Clock;
using tarn::bench::residentMb;
using tarn::bench::secondsSince;
using tarn::bench::verdict;

constexpr int kMillion = 1'000'000;
constexpr int kAddresses = 200'000;
constexpr double kMemoryPerFileByte = 2;
constexpr double kDecisionTargetUs = 1;
// Per million hosts: building cold, and taking the filter from the cache.
constexpr double kColdTargetS = 0.5;
constexpr double kWarmTargetS = 0.1;

// Host names as blacklists and ordinary pages have them: words run together, a few digits,
// hyphens, subdomains and common endings. Both come from the same words, so that a listed
// "tube.com" lies inside an ordinary "youtube.com" as it does on the web.
class Generator {
  public:
    explicit Generator(unsigned seed) : random_(seed) {
        static const char* const kSyllables[] = {
            "se",   "xy",   "ho",  "ta",  "cl",   "ip",   "tu",  "be",  "vi",  "de",  "eo",
            "ca",   "mo",   "ga",  "me",  "po",   "ke",   "ra",  "bet", "to",  "sho", "pe",
            "ne",   "ws",   "ba",  "nk",  "ma",   "il",   "mu",  "vo",  "es",  "lo",  "an",
            "st",   "or",   "el",  "bl",  "og",   "fi",   "le",  "sa",  "fe",  "ki",  "ds",
            "wi",   "ku",   "ro",  "ck",  "pi",   "cs",   "da",  "te",  "sex", "cam", "tube",
            "chat", "play", "win", "hot", "porn", "club", "zone"};
        for (int i = 0; i < 20000; ++i) {
            std::string word;
            const size_t syllables = 2 + below(3);
            for (size_t s = 0; s < syllables; ++s)
                word += kSyllables[below(std::size(kSyllables))];
            words_.push_back(word);
        }
    }

    size_t below(size_t n) { return random_() % n; }

    std::string host() {
        static const std::array<const char*, 10> kTlds = {"com", "net", "org",   "info", "biz",
                                                          "ru",  "de",  "co.uk", "xyz",  "fr"};
        static const std::array<const char*, 8> kPrefixes = {"",     "",   "",     "",
                                                             "www.", "m.", "cdn.", "static."};
        std::string name = kPrefixes[below(kPrefixes.size())];
        const size_t count = 1 + below(3);
        for (size_t i = 0; i < count; ++i) {
            if (i > 0 && below(4) == 0)
                name += '-';
            name += words_[below(words_.size())];
        }
        if (below(5) == 0)
            name += std::to_string(below(1000));
        return name + "." + kTlds[below(kTlds.size())];
    }

    // A page's address: 150 to 200 characters with a path, some escapes and a query.
    std::string address(const std::string& host) {
        std::string text = (below(2) == 0 ? "https://" : "http://") + host;
        const size_t length = 150 + below(51);
        while (text.size() + 20 < length) {
            text += "/" + words_[below(words_.size())];
            if (below(5) == 0)
                text += "%20" + words_[below(words_.size())];
        }
        text += "?id=" + std::to_string(below(100000)) + "&q=" + words_[below(words_.size())];
        return text.substr(0, length);
    }

  private:
    std::mt19937 random_;
    std::vector<std::string> words_;
};

// Whether `host`, or a host it lies below, is on the list.
bool listed(const std::unordered_set<std::string>& list, std::string_view host) {
    for (std::string_view name = host; !name.empty();) {
        if (list.contains(std::string(name)))
            return true;
        const size_t dot = name.find('.');
        name = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    }
    return false;
}

struct SignOn {
    double seconds = 0;
    bool fromCache = false;
    std::shared_ptr<const tarn::UrlFilter> filter;
};

// Signs on as the program does: the store read on this thread, the files read and the filter
// built (or mapped from the cache) by the list build.
SignOn signOn(const tarn::GroupRecord& group) {
    const auto start = Clock::now();
    tarn::ListBuild build(tarn::ListSources::read(group), tarn::userHiveFile().parent_path());
    SignOn result;
    build.run([&] { result.seconds = secondsSince(start); });
    if (!build.filter()) {
        throw std::runtime_error(build.error());
    }
    result.fromCache = build.fromCache();
    result.filter = build.filter();
    return result;
}

struct Figures {
    double median, p99;
};

Figures timeDecisions(const tarn::UrlFilter& filter, const std::vector<std::string>& addresses,
                      size_t every, size_t& refused) {
    std::vector<double> costs;
    refused = 0;
    for (size_t i = 0; i < addresses.size(); i += every) {
        // The engine's address has just been made when it is judged: in the caches, as the
        // copy is here.
        const std::string address = addresses[i];
        const auto start = Clock::now();
        const bool allowed = filter.check(address, true).verdict == tarn::FilterVerdict::Allowed;
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        refused += allowed ? 0 : 1;
    }
    std::sort(costs.begin(), costs.end());
    return {costs[costs.size() / 2], costs[costs.size() * 99 / 100]};
}

tarn::GroupRecord groupUsing(const char* list) {
    tarn::GroupRecord group;
    group.bGroupUseExcl = true;
    group.sGroupExclList = list;
    return group;
}

int run(const std::filesystem::path& folder, int hosts) {
    tarn::bench::keepSettingsIn(folder);

    Generator gen(20261211);
    const std::filesystem::path category = folder / "blacklists" / "adult";
    std::filesystem::create_directories(category);
    std::vector<std::string> ordinary, onTheList;
    size_t fileBytes = 0;
    {
        std::unordered_set<std::string> list;
        while (list.size() < static_cast<size_t>(hosts))
            list.insert(gen.host());
        std::ofstream domains(category / "domains", std::ios::binary);
        std::vector<const std::string*> some;
        for (const std::string& host : list) {
            domains << host << '\n';
            fileBytes += host.size() + 1;
            if (gen.below(hosts / 10'000 + 1) == 0)
                some.push_back(&host);
        }
        domains.close();
        std::filesystem::copy_file(category / "domains", folder / "as-text.txt");
        // Four in five addresses are ordinary pages, the rest on a listed site or below one.
        while (ordinary.size() < kAddresses * 4 / 5) {
            std::string host = gen.host();
            if (!listed(list, host))
                ordinary.push_back(gen.address(host));
        }
        while (onTheList.size() < kAddresses / 5) {
            const std::string& host = *some[gen.below(some.size())];
            onTheList.push_back(gen.address(gen.below(2) == 0 ? host : "www." + host));
        }
    }
    tarn::saveListPart(tarn::ListFamily::URLExclIni, "Category", {category.string()});
    tarn::saveListPart(tarn::ListFamily::URLExclIni, "Text", {(folder / "as-text.txt").string()});
    std::vector<std::string> mixed = ordinary;
    mixed.insert(mixed.end(), onTheList.begin(), onTheList.end());
    std::shuffle(mixed.begin(), mixed.end(), std::mt19937(7));
    std::printf(
        "list: %d hosts in a category folder's domains file, %.1f MB (%.1f characters a "
        "line)\n",
        hosts, static_cast<double>(fileBytes) / 1e6, static_cast<double>(fileBytes) / hosts);
    malloc_trim(0);

    const double millions = hosts / 1e6;
    const double fileMb = static_cast<double>(fileBytes) / 1e6;
    bool pass = true;

    // The category folder: domain entries.
    const double residentBefore = residentMb();
    SignOn cold = signOn(groupUsing("Category"));
    const double held = residentMb() - residentBefore;
    const SignOn warm = signOn(groupUsing("Category"));
    const double domainMb = static_cast<double>(cold.filter->memoryBytes()) / 1e6;
    std::printf("\nsign-on with the category folder\n");
    std::printf("  cold (no cache)            %7.3f s   target <= %.2f s: %s\n", cold.seconds,
                kColdTargetS * millions,
                verdict(!cold.fromCache && cold.seconds <= kColdTargetS * millions));
    std::printf("  warm (from the cache)      %7.3f s   target <= %.2f s: %s\n", warm.seconds,
                kWarmTargetS * millions,
                verdict(warm.fromCache && warm.seconds <= kWarmTargetS * millions));
    std::printf(
        "  memory: filter %.1f MB, held (RSS growth) %.1f MB   target <= %.1f MB (%.0f x "
        "the file): %s\n",
        domainMb, held, fileMb * kMemoryPerFileByte, kMemoryPerFileByte,
        verdict(std::max(domainMb, held) <= fileMb * kMemoryPerFileByte));
    {
        const auto start = Clock::now();
        const tarn::LoadedLists loaded = tarn::ListSources::read(groupUsing("Category")).lists();
        const double reading = secondsSince(start);
        const auto built = Clock::now();
        const tarn::UrlFilter filter(loaded.views);
        std::printf("  of which: reading the files %.3f s, building the filter %.3f s\n", reading,
                    secondsSince(built));
    }
    pass = pass && !cold.fromCache && warm.fromCache && cold.seconds <= kColdTargetS * millions &&
           std::max(domainMb, held) <= fileMb * kMemoryPerFileByte;

    size_t refused = 0;
    const Figures domainFigures = timeDecisions(*cold.filter, mixed, 1, refused);
    size_t ordinaryRefused = 0;
    timeDecisions(*cold.filter, ordinary, 1, ordinaryRefused);
    size_t listedRefused = 0;
    timeDecisions(*cold.filter, onTheList, 1, listedRefused);
    std::printf(
        "  decisions on %zu addresses of 150 to 200 characters: median %.2f us, p99 %.2f "
        "us   target <= %.0f us median: %s\n",
        mixed.size(), domainFigures.median, domainFigures.p99, kDecisionTargetUs,
        verdict(domainFigures.median <= kDecisionTargetUs));
    {
        size_t none = 0;
        const Figures empty = timeDecisions(tarn::UrlFilter(), mixed, 1, none);
        std::printf("  baseline: the same decisions with no lists: median %.2f us, p99 %.2f us\n",
                    empty.median, empty.p99);
    }
    std::printf("  refused: %zu of %zu on listed sites, %zu of %zu ordinary ones\n", listedRefused,
                onTheList.size(), ordinaryRefused, ordinary.size());
    pass = pass && domainFigures.median <= kDecisionTargetUs && ordinaryRefused == 0 &&
           listedRefused == onTheList.size();
    cold = {};
    malloc_trim(0);

    // The baseline: the same lines in an ordinary list file, matched as text.
    const double textBefore = residentMb();
    const SignOn text = signOn(groupUsing("Text"));
    const double textHeld = residentMb() - textBefore;
    const double textMb = static_cast<double>(text.filter->memoryBytes()) / 1e6;
    std::printf("\nbaseline: the same lines in an ordinary list file, matched as text\n");
    std::printf("  cold (no cache)            %7.3f s\n", text.seconds);
    std::printf("  memory: filter %.1f MB, held (RSS growth) %.1f MB\n", textMb, textHeld);
    size_t textRefused = 0;
    const Figures textFigures = timeDecisions(*text.filter, mixed, 10, textRefused);
    size_t textOrdinaryRefused = 0;
    timeDecisions(*text.filter, ordinary, 10, textOrdinaryRefused);
    std::printf("  decisions (every 10th address): median %.2f us, p99 %.2f us\n",
                textFigures.median, textFigures.p99);
    std::printf("  ordinary addresses refused: %zu of %zu (%.1f%%)\n", textOrdinaryRefused,
                ordinary.size() / 10 + 1,
                100.0 * static_cast<double>(textOrdinaryRefused) /
                    static_cast<double>(ordinary.size() / 10 + 1));
    std::printf("\n%s\n", pass ? "all targets met" : "a target was missed");
    return pass ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int hosts = argc > 1 ? std::atoi(argv[1]) : kMillion;
    if (hosts <= 0) {
        std::fprintf(stderr, "usage: domain_list_bench [number of hosts]\n");
        return 2;
    }
    return tarn::bench::runInTemporaryFolder(
        "domain_list_bench",
        [&](const std::filesystem::path& folder) { return run(folder, hosts); });
}
