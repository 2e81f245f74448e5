// The store's behaviour on both back ends: a hive file on this machine, and a site's database
// on a PostgreSQL server the tests start themselves.
#include "settings/hive_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "postgres_server.h"
#include "settings/hive_file.h"
#include "settings/settings_error.h"
#include "settings/site_hive.h"
#include "temp_env.h"

namespace tarn {
namespace {

enum class Backend { File, Site };

class HiveStoreTest : public test::TempEnv, public ::testing::WithParamInterface<Backend> {
  protected:
    // Each test starts from an empty store. The File back end opens a hive file under the test's
    // temporary root. The Site back end asks the shared test server for a fresh database and stops
    // before opening if none came back.
    void SetUp() override {
        TempEnv::SetUp();
        if (GetParam() == Backend::File) {
            store = HiveFile::openFile(root / "store.hive", Hive::LocalMachine);
            return;
        }
        database = test::postgres().freshDatabase();
        ASSERT_FALSE(database.empty());
        store = SiteHive::open(database);
    }

    // Creating a path that already exists gives back the id it already has, so tests use this both
    // to make keys and to reach them again.
    KeyId key(std::string_view path) { return store->createKey(kRootKey, path); }

    // The same store as another process or machine reaches it.
    std::shared_ptr<HiveStore> another() {
        // For a file, this is a second open of the same file. For a site, the extra
        // application_name makes it a separate connection, so its writes come from another session
        // on the server.
        if (GetParam() == Backend::File)
            return HiveFile::openFile(root / "store.hive", Hive::LocalMachine);
        return SiteHive::open(database + " application_name=another");
    }

    std::shared_ptr<HiveStore> store;
    // Only the Site back end sets this; it stays empty for a hive file.
    std::string database;
};

TEST_P(HiveStoreTest, NamesIgnoreCaseKeepTheirFirstSpellingAndEnumerateInOrder) {
    const KeyId groups = key("Software\\Tarnview\\Admin\\Groups");
    // Creating the same path in other letter case gives back the id it already has, rather than a
    // second key.
    EXPECT_EQ(store->createKey(kRootKey, "SOFTWARE\\tarnview\\ADMIN\\groups"), groups);
    // Lookup also ignores a leading separator, a doubled one and a trailing one.
    EXPECT_EQ(store->findKey(kRootKey, "\\software\\\\TARNVIEW\\admin\\GROUPS\\"), groups);
    EXPECT_FALSE(store->findKey(kRootKey, "Software\\Elsewhere"));
    // "BETA" matches the existing "beta", so five subkeys result. They come back sorted without
    // regard to case, and "Alpha" sorts before "alphabet" because it is its prefix.
    for (const char* name : {"beta", "Alpha", "gamma", "Delta", "alphabet", "BETA"})
        store->createKey(groups, name);
    EXPECT_EQ(store->subkeyNames(groups),
              (std::vector<std::string>{"Alpha", "alphabet", "beta", "Delta", "gamma"}));

    // Values keep the order they were made in; a rewrite keeps the place and the spelling.
    for (const char* name : {"zeta", "Eta", "alpha", "Theta"})
        store->writeValue(groups, name, kRegString, name);
    // "ETA" matches "Eta", so only the data changes. The name keeps its first spelling and its
    // second place, and the count stays at four.
    store->writeValue(groups, "ETA", kRegString, "again");
    EXPECT_EQ(store->valueNames(groups),
              (std::vector<std::string>{"zeta", "Eta", "alpha", "Theta"}));
    EXPECT_EQ(store->valueCount(groups), 4u);
    const auto eta = store->readValue(groups, "eTA");
    ASSERT_TRUE(eta);
    EXPECT_EQ(eta->name, "Eta");
    EXPECT_EQ(eta->data, "again");
    // Only ASCII letters fold: other letters are other names.
    store->writeValue(groups, "\xC3\xA9t\xC3\xA9", kRegString, "lower");
    store->writeValue(groups, "\xC3\x89T\xC3\x89", kRegString, "upper");
    // The two names differ in their non-ASCII bytes as well as in the letter t, and they still
    // count as two values: four plus two makes six.
    EXPECT_EQ(store->valueCount(groups), 6u);
}

TEST_P(HiveStoreTest, ManyValuesWrittenAtOnceLandAsOneWriteAfterAnotherWould) {
    const KeyId list = key("Lists\\Adult");
    store->writeValue(list, "Kept", kRegString, "old");
    // Within the batch, "KEPT" hits the existing "Kept" and "NEW.example" hits "new.example" made
    // earlier in the same batch. That leaves six names, each spelled as first written. Quotes,
    // backslashes, braces, commas and the empty name all come through unchanged.
    store->writeValues(list,
                       {"new.example", "KEPT", "quote\"and\\backslash", "{braces},comma", "",
                        "NEW.example", "last"},
                       kRegString, "1");
    EXPECT_EQ(store->valueNames(list),
              (std::vector<std::string>{"Kept", "new.example", "quote\"and\\backslash",
                                        "{braces},comma", "", "last"}));
    EXPECT_EQ(store->readValue(list, "kept")->data, "1");
    EXPECT_EQ(store->readValue(list, "")->data, "1");
    // An empty batch writes nothing and does not fail.
    store->writeValues(list, {}, kRegString, "1");
    EXPECT_EQ(store->valueCount(list), 6u);
}

TEST_P(HiveStoreTest, AReadScopeReadsItsOwnWritesAndTheNextOneEveryonesElse) {
    const KeyId kids = key("Admin\\Groups\\Kids");
    store->writeValue(kids, "iMax", kRegString, "60");
    const auto other = another();
    {
        // While this scope lives, reads through store see the store's own writes at once.
        const HiveReadScope look;
        EXPECT_EQ(store->readValue(kids, "IMAX")->data, "60");
        store->writeValue(kids, "iMax", kRegString, "30");
        EXPECT_EQ(store->readValue(kids, "imax")->data, "30");
        other->writeValue(*other->findKey(kRootKey, "Admin\\Groups\\Kids"), "iMax", kRegString,
                          "45");
        other->createKey(kRootKey, "Admin\\Groups\\Teens");
        // A transaction reads what is there now, whatever the scope has seen.
        store->transaction([&] { EXPECT_EQ(store->readValue(kids, "iMax")->data, "45"); });
    }
    // A scope opened after the first one has closed sees the other connection's write and its new
    // key.
    const HiveReadScope next;
    EXPECT_EQ(store->readValue(kids, "iMax")->data, "45");
    const auto groups = store->findKey(kRootKey, "ADMIN\\groups");
    ASSERT_TRUE(groups);
    EXPECT_EQ(store->subkeyNames(*groups), (std::vector<std::string>{"Kids", "Teens"}));
    EXPECT_FALSE(store->findKey(kRootKey, "Admin\\Groups\\Adults"));

    // A key of more values than a look keeps reads the same.
    std::vector<std::string> hosts;
    // Five thousand values, so count, order and case-blind lookup are checked on a key of many
    // values. Names run from host0 to host4999, so host5000 is absent.
    for (int i = 0; i < 5000; ++i)
        hosts.push_back("host" + std::to_string(i) + ".example");
    store->writeValues(key("Lists\\Big"), hosts, kRegString, "1");
    const KeyId big = *store->findKey(kRootKey, "Lists\\Big");
    EXPECT_EQ(store->valueCount(big), hosts.size());
    EXPECT_EQ(store->valueNames(big), hosts);
    EXPECT_EQ(store->readValue(big, "HOST4999.example")->data, "1");
    EXPECT_FALSE(store->readValue(big, "host5000.example"));
}

TEST_P(HiveStoreTest, DataKeepsItsTypeAndEveryByte) {
    const KeyId config = key("Config");
    // Building the string with an explicit length of 6 keeps the embedded zero bytes that a plain
    // C string would cut off.
    const std::string bytes("a\0b\xff\x01\0", 6);
    store->writeValue(config, "sPassword", kRegString, bytes);
    // The type is stored beside the raw four bytes and comes back unchanged.
    store->writeValue(config, "iDword", kRegDword, std::string("\x1f\0\0\0", 4));
    store->writeValue(config, "sEmpty", kRegString, "");
    // Values come back in the order they were made, which is what the indexes below rely on.
    const auto values = store->values(config);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].data, bytes);
    EXPECT_EQ(values[1].type, kRegDword);
    EXPECT_EQ(values[1].data, std::string("\x1f\0\0\0", 4));
    EXPECT_EQ(values[2].data, "");
    // Deleting ignores case. The second delete finds nothing and returns false.
    EXPECT_TRUE(store->deleteValue(config, "SEMPTY"));
    EXPECT_FALSE(store->deleteValue(config, "sEmpty"));
    EXPECT_FALSE(store->readValue(config, "sEmpty"));
}

TEST_P(HiveStoreTest, RenameAndMoveKeepTheOrderOfTheOthers) {
    const KeyId list = key("List");
    for (const char* name : {"a", "b", "c", "d"})
        store->writeValue(list, name, kRegString, name);
    // Renaming returns false when the source is missing. It throws SettingsError when the new name
    // matches another value regardless of case, as "C" does "c".
    EXPECT_TRUE(store->renameValue(list, "B", "Bee"));
    EXPECT_FALSE(store->renameValue(list, "missing", "x"));
    EXPECT_THROW(store->renameValue(list, "a", "C"), SettingsError);
    // Moving "a" after "c" turns a, Bee, c, d into Bee, c, a, d. In that order "d" already follows
    // "a", and the next call returns false with nothing changed.
    EXPECT_TRUE(store->moveValueAfter(list, "a", "c"));
    EXPECT_FALSE(store->moveValueAfter(list, "d", "a")) << "the other way round";
    EXPECT_EQ(store->valueNames(list), (std::vector<std::string>{"Bee", "c", "a", "d"}));
    // valueOrder gives positions that compare in list order, and it finds names regardless of
    // case.
    EXPECT_LT(*store->valueOrder(list, "c"), *store->valueOrder(list, "A"));
    EXPECT_EQ(store->readValue(list, "a")->data, "a");
}

TEST_P(HiveStoreTest, DeletingAKeyTakesEverythingBelowItAndNothingElse) {
    // Creating a deep path makes every key along it.
    store->writeValue(key("Groups\\Kids\\Users\\ann"), "sUserGroup", kRegString, "Kids");
    store->writeValue(key("Groups\\Adults"), "sGroupFavDir", kRegString, "y");
    // A second delete of the same key finds nothing, and an empty path deletes nothing. The
    // sibling Adults survives both.
    EXPECT_TRUE(store->deleteKey(kRootKey, "groups\\KIDS"));
    EXPECT_FALSE(store->deleteKey(kRootKey, "Groups\\Kids"));
    EXPECT_FALSE(store->deleteKey(kRootKey, ""));
    EXPECT_FALSE(store->findKey(kRootKey, "Groups\\Kids\\Users\\ann"));
    EXPECT_EQ(store->subkeyNames(*store->findKey(kRootKey, "Groups")),
              std::vector<std::string>{"Adults"});
    // A key made again after its deletion starts empty.
    EXPECT_TRUE(store->values(key("Groups\\Kids")).empty());
}

TEST_P(HiveStoreTest, ATransactionLandsWholeOrNotAtAll) {
    const KeyId list = key("List");
    store->writeValue(list, "kept", kRegString, "1");
    // The nested transaction's write is undone along with the outer one's when the outer body
    // throws. The exception itself passes out of transaction unchanged.
    EXPECT_THROW(store->transaction([&] {
        store->writeValue(list, "first", kRegString, "1");
        store->transaction([&] { store->writeValue(key("List\\Inner"), "x", kRegString, "1"); });
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->valueNames(list), std::vector<std::string>{"kept"});
    EXPECT_FALSE(store->findKey(kRootKey, "List\\Inner"));
    // A transaction that completes lands all three steps, so only the two new names remain, in the
    // order they were written.
    store->transaction([&] {
        store->deleteValue(list, "kept");
        store->writeValue(list, "one", kRegString, "1");
        store->writeValue(list, "two", kRegString, "2");
    });
    EXPECT_EQ(store->valueNames(list), (std::vector<std::string>{"one", "two"}));
}

// The last argument names each instance HiveFile or SiteDatabase in test output.
INSTANTIATE_TEST_SUITE_P(Backends, HiveStoreTest, ::testing::Values(Backend::File, Backend::Site),
                         [](const ::testing::TestParamInfo<Backend>& param) {
                             return param.param == Backend::File ? "HiveFile" : "SiteDatabase";
                         });

}  // namespace
}  // namespace tarn
