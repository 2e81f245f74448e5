/*
 * Checks that a filter built from a group's lists is kept in a cache file under configHome and
 * reused by the next build only while nothing it was made from has changed. Every test runs once
 * with the lists stored in the hive file and once with them in a fresh site database. SetUp names
 * the site, if any, before writing the lists, so the stored entries land in that backend. Each
 * test builds twice to fill and then confirm the cache. It then changes, damages or re-keys
 * something and expects a fresh build whose filter still refuses what the lists name.
 */
#include "policy/filter_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "policy/list_build.h"
#include "postgres_server.h"
#include "settings/list_sources.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "settings/site_lists.h"
#include "site_machine.h"
#include "temp_env.h"

namespace tarn {
namespace {

// Where the stored lists are kept: this machine's hive file, or a site's database.
enum class Backend { File, Site };

class FilterCacheTest : public test::TempEnv, public ::testing::WithParamInterface<Backend> {
  protected:
    void SetUp() override {
        TempEnv::SetUp();
        // A site must be named before writeLists, or storeLists would save the entries into the
        // hive instead of the new database.
        if (GetParam() == Backend::Site) {
            nameFreshSite();
        }
        writeLists();
    }

    void nameFreshSite() {
        const std::string site = test::postgres().freshDatabase();
        // An ASSERT in this void helper ends only the helper, but gtest still fails the test.
        ASSERT_FALSE(site.empty());
        test::nameSiteDatabase(site);
        SettingsStore user(kTarnviewRoot);
        user.write_int("Config", "iUserSet", 1);
    }

    void writeLists() {
        blocklist = dataHome / "blocklist.txt";
        test::writeFile(blocklist, "ads.example\ntrack.example\n");
        category = dataHome / "adult";
        test::writeFile(category / "domains", "sex.org\n");
        // The urls file is removed so the folder holds only domains, which one case later adds;
        // writeLists runs at the start of each case, so this resets it.
        std::filesystem::remove(category / "urls");
        storeLists("stored.example");
    }

    void storeLists(const char* storedEntry) {
        // List "Block" is made of two named paths, one stored URL entry and one stored word;
        // "Other" names the blocklist but is never chosen by the group.
        saveListPart(ListFamily::URLExclIni, "Block", {blocklist.string(), category.string()});
        saveListPart(ListFamily::URLExclusion, "Block", {storedEntry});
        saveListPart(ListFamily::WordExclusion, "Block", {"casino"});
        saveListPart(ListFamily::URLExclIni, "Other", {blocklist.string()});
        // The record is reset so a case that changed the group's choice of lists does not leak
        // into the next one.
        group = GroupRecord{};
        group.bGroupUseExcl = true;
        group.sGroupExclList = "Block";
    }

    // Builds as a sign-on does; the build says whether it came from the cache.
    std::shared_ptr<ListBuild> build() const {
        auto built = std::make_shared<ListBuild>(
            ListSources::read(group, StoredEntries::WhenNeeded), configHome);
        built->run();
        // EXPECT rather than ASSERT, so the caller still receives the build and the error is
        // printed beside the failure.
        EXPECT_NE(built->filter(), nullptr) << built->error();
        return built;
    }

    // What the lists refuse is refused, whichever way the filter came.
    static void expectTheListsHold(const ListBuild& built) {
        ASSERT_NE(built.filter(), nullptr);
        for (const char* refused : {"http://ads.example/", "http://stored.example/x",
                                    "http://games.example/casino", "http://www.sex.org/"}) {
            EXPECT_EQ(built.filter()->check(refused, true).verdict, FilterVerdict::Excluded)
                << refused;
        }
        // essex.org must pass, so the sex.org domain entry matches only at a label boundary.
        for (const char* allowed : {"http://school.example/", "http://essex.org/"}) {
            EXPECT_EQ(built.filter()->check(allowed, true).verdict, FilterVerdict::Allowed)
                << allowed;
        }
        // The same counts are required whether the filter was built or loaded.
        EXPECT_EQ(built.counts(), (ListCounts{4, 1, 0}));
    }

    std::filesystem::path cacheFile() const {
        // The file is named from the group's choice of lists alone, so a change in the entries
        // reuses the same path.
        return FilterCache(configHome).fileFor(ListSources::read(group).choice());
    }

    std::filesystem::path blocklist;
    std::filesystem::path category;  // a blacklist's category folder
    GroupRecord group;
};

TEST_P(FilterCacheTest, UnchangedListsComeFromTheCacheWhichOnlyItsUserMayRead) {
    const auto first = build();
    EXPECT_FALSE(first->fromCache());
    expectTheListsHold(*first);
    // The cache must be readable and writable only by its owner, and that owner must be the
    // effective user.
    struct stat info {};
    ASSERT_EQ(::stat(cacheFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    const auto second = build();
    EXPECT_TRUE(second->fromCache());
    expectTheListsHold(*second);
    // A second build must not leave another file beside the first.
    EXPECT_EQ(test::folderListing(configHome).size(), 2u) << "the hive and one cache file";
    // A site's database says by its stamps that the lists are unchanged: not one entry is
    // read to know it. A hive file's entries are what tells.
    EXPECT_EQ(ListSources::read(group, StoredEntries::WhenNeeded).storedEntriesRead(),
              GetParam() == Backend::File);
}

TEST_P(FilterCacheTest, AnyChangeToWhatTheListsAreMadeOfBuildsAfresh) {
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* nowRefused;
    };
    // Each case makes one change and names an address the change must make refused.
    const Case cases[] = {
        {"a line added to a list file, same size and time as can be",
         [this] {
             // The new text has the same byte length as the old, and the modification time is put
             // back, so neither size nor time reveals the change.
             const auto time = std::filesystem::last_write_time(blocklist);
             test::writeFile(blocklist, "ads.example\nnewer.example\n");
             std::filesystem::last_write_time(blocklist, time);
         },
         "http://newer.example/"},
        {"a host added to a category folder's domains",
         [this] { test::writeFile(category / "domains", "sex.org\nbet.example\n"); },
         "http://bet.example/"},
        {"a category folder given its urls",
         [this] { test::writeFile(category / "urls", "pics.example/nude\n"); },
         "http://pics.example/nude/1.jpg"},
        {"an entry stored in the hive",
         [] {
             saveListPart(ListFamily::URLExclusion, "Block", {"stored.example", "added.example"});
         },
         "http://added.example/"},
        {"a word stored in the hive",
         [] {
             saveListPart(ListFamily::WordExclusion, "Block", {"casino", "poker"});
         },
         "http://cards.example/poker"},
        {"another list file named",
         [this] {
             const auto second = dataHome / "second.txt";
             test::writeFile(second, "second.example\n");
             saveListPart(ListFamily::URLExclIni, "Block",
                          {blocklist.string(), category.string(), second.string()});
         },
         "http://second.example/"},
        {"the group's choice of lists",
         [this] {
             // Once the group uses an inclusion list, an address not on it is no longer allowed;
             // the check below requires only "not Allowed", so any refusing verdict passes.
             group.bGroupUseIncl = true;
             group.sGroupInclList = "Schools";
             saveListPart(ListFamily::URLInclusion, "Schools", {"school.example"});
         },
         "http://elsewhere.example/"},
    };
    for (const Case& c : cases) {
        // Resets files and entries, then builds once to fill the cache; the ASSERT needs the
        // second build to hit it before the change is made.
        writeLists();
        build();
        ASSERT_TRUE(build()->fromCache()) << c.what;
        c.change();
        const auto rebuilt = build();
        EXPECT_FALSE(rebuilt->fromCache()) << c.what;
        EXPECT_NE(rebuilt->filter()->check(c.nowRefused, true).verdict, FilterVerdict::Allowed)
            << c.what;
        // The rebuilt filter must have replaced the cache entry for the changed inputs.
        EXPECT_TRUE(build()->fromCache()) << c.what << ": kept again once built";
    }
}

TEST_P(FilterCacheTest, AListFileThatAppearsAfterTheBuildIsNotMissedByTheCache) {
    const auto later = dataHome / "later.txt";
    // later.txt is named but does not exist when the cache is first written.
    saveListPart(ListFamily::URLExclIni, "Block", {blocklist.string(), later.string()});
    build();
    ASSERT_TRUE(build()->fromCache());
    test::writeFile(later, "later.example\n");
    const auto rebuilt = build();
    EXPECT_FALSE(rebuilt->fromCache());
    EXPECT_EQ(rebuilt->filter()->check("http://later.example/", true).verdict,
              FilterVerdict::Excluded);
}

TEST_P(FilterCacheTest, AFilterKeptByAnotherVersionIsNotUsed) {
    const ListSources sources = ListSources::read(group);
    const FilterCache cache(configHome);
    const auto built = build();
    // Fingerprints made with two different program strings: a stored filter loads under its own
    // and under no other.
    const ListFingerprint now = sources.fingerprint("Tarnview 1.10");
    ASSERT_TRUE(cache.store(sources.choice(), now, {built->filter(), built->counts()}));
    EXPECT_TRUE(cache.load(sources.choice(), now).has_value());
    EXPECT_FALSE(cache.load(sources.choice(), sources.fingerprint("Tarnview 1.11")).has_value());
}

TEST_P(FilterCacheTest, ACacheThatIsDamagedOrNotTheUsersOwnIsBuiltAfresh) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
    };
    const Case cases[] = {
        {"cut short",
         [](const std::filesystem::path& file) {
             // Halves the file.
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         }},
        {"cut to less than a header",
         [](const std::filesystem::path& file) { std::filesystem::resize_file(file, 10); }},
        {"one byte of the matcher changed",
         [](const std::filesystem::path& file) {
             std::string bytes = test::readFile(file);
             // Flips one bit of the middle byte, leaving the length unchanged.
             bytes[bytes.size() / 2] ^= 0x20;
             test::writeFile(file, bytes);
         }},
        {"writable by others",
         [](const std::filesystem::path& file) { ::chmod(file.c_str(), 0666); }},
        {"a link to a file elsewhere",
         [](const std::filesystem::path& file) {
             // The cache path becomes a symlink to the real file's new location.
             const auto elsewhere = file.string() + ".real";
             std::filesystem::rename(file, elsewhere);
             std::filesystem::create_symlink(elsewhere, file);
         }},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Only the superuser can give a file to another user.
    if (::geteuid() == 0) {
        all.push_back({"another user's", [](const std::filesystem::path& file) {
                           EXPECT_EQ(::chown(file.c_str(), 65534, 65534), 0);
                       }});
    }
    for (const Case& c : all) {
        build();
        // For each case after the first, this also requires the previous rebuild to have left a
        // usable cache in place of the damaged one.
        ASSERT_TRUE(build()->fromCache()) << c.what;
        c.damage(cacheFile());
        const auto rebuilt = build();
        EXPECT_FALSE(rebuilt->fromCache()) << c.what;
        // A fresh build after damage must still refuse and allow exactly what the lists do.
        expectTheListsHold(*rebuilt);
    }
}

TEST_P(FilterCacheTest, AFilterKeptForAnotherSiteIsNotUsedThoughItsKeysAreNumberedAlike) {
    if (GetParam() == Backend::File)
        GTEST_SKIP() << "a site's own";
    build();
    ASSERT_TRUE(build()->fromCache());
    // The machine moves to a new site whose lists were made the same way, one entry aside:
    // its keys have the same numbers, and their changes too.
    nameFreshSite();
    storeLists("other.example");
    const auto built = build();
    EXPECT_FALSE(built->fromCache());
    EXPECT_EQ(built->filter()->check("http://other.example/", true).verdict,
              FilterVerdict::Excluded);
}

// Names each instantiation after its backend in test output.
INSTANTIATE_TEST_SUITE_P(Backends, FilterCacheTest, ::testing::Values(Backend::File, Backend::Site),
                         [](const ::testing::TestParamInfo<Backend>& param) {
                             return param.param == Backend::File ? "HiveFile" : "SiteDatabase";
                         });

}  // namespace
}  // namespace tarn
