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
    void SetUp() override {
        TempEnv::SetUp();
        if (GetParam() == Backend::File) {
            store = HiveFile::openFile(root / "store.hive", Hive::LocalMachine);
            return;
        }
        if (!test::postgres().failure().empty())
            GTEST_FAIL() << "PostgreSQL: " << test::postgres().failure();
        const std::string database = test::postgres().freshDatabase();
        ASSERT_FALSE(database.empty());
        store = SiteHive::open(database);
    }

    KeyId key(std::string_view path) { return store->createKey(kRootKey, path); }

    std::shared_ptr<HiveStore> store;
};

TEST_P(HiveStoreTest, NamesIgnoreCaseKeepTheirFirstSpellingAndEnumerateInOrder) {
    const KeyId groups = key("Software\\Tarnview\\Admin\\Groups");
    EXPECT_EQ(store->createKey(kRootKey, "SOFTWARE\\tarnview\\ADMIN\\groups"), groups);
    EXPECT_EQ(store->findKey(kRootKey, "\\software\\\\TARNVIEW\\admin\\GROUPS\\"), groups);
    EXPECT_FALSE(store->findKey(kRootKey, "Software\\Elsewhere"));
    for (const char* name : {"beta", "Alpha", "gamma", "Delta", "alphabet", "BETA"})
        store->createKey(groups, name);
    EXPECT_EQ(store->subkeyNames(groups),
              (std::vector<std::string>{"Alpha", "alphabet", "beta", "Delta", "gamma"}));

    // Values keep the order they were made in; a rewrite keeps the place and the spelling.
    for (const char* name : {"zeta", "Eta", "alpha", "Theta"})
        store->writeValue(groups, name, kRegString, name);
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
    EXPECT_EQ(store->valueCount(groups), 6u);
}

TEST_P(HiveStoreTest, DataKeepsItsTypeAndEveryByte) {
    const KeyId config = key("Config");
    const std::string bytes("a\0b\xff\x01\0", 6);
    store->writeValue(config, "sPassword", kRegString, bytes);
    store->writeValue(config, "iDword", kRegDword, std::string("\x1f\0\0\0", 4));
    store->writeValue(config, "sEmpty", kRegString, "");
    const auto values = store->values(config);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].data, bytes);
    EXPECT_EQ(values[1].type, kRegDword);
    EXPECT_EQ(values[1].data, std::string("\x1f\0\0\0", 4));
    EXPECT_EQ(values[2].data, "");
    EXPECT_TRUE(store->deleteValue(config, "SEMPTY"));
    EXPECT_FALSE(store->deleteValue(config, "sEmpty"));
    EXPECT_FALSE(store->readValue(config, "sEmpty"));
}

TEST_P(HiveStoreTest, RenameAndMoveKeepTheOrderOfTheOthers) {
    const KeyId list = key("List");
    for (const char* name : {"a", "b", "c", "d"})
        store->writeValue(list, name, kRegString, name);
    EXPECT_TRUE(store->renameValue(list, "B", "Bee"));
    EXPECT_FALSE(store->renameValue(list, "missing", "x"));
    EXPECT_THROW(store->renameValue(list, "a", "C"), SettingsError);
    EXPECT_TRUE(store->moveValueAfter(list, "a", "c"));
    EXPECT_FALSE(store->moveValueAfter(list, "d", "a")) << "the other way round";
    EXPECT_EQ(store->valueNames(list), (std::vector<std::string>{"Bee", "c", "a", "d"}));
    EXPECT_LT(*store->valueOrder(list, "c"), *store->valueOrder(list, "A"));
    EXPECT_EQ(store->readValue(list, "a")->data, "a");
}

TEST_P(HiveStoreTest, DeletingAKeyTakesEverythingBelowItAndNothingElse) {
    store->writeValue(key("Groups\\Kids\\Users\\ann"), "sUserGroup", kRegString, "Kids");
    store->writeValue(key("Groups\\Adults"), "sGroupFavDir", kRegString, "y");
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
    EXPECT_THROW(store->transaction([&] {
        store->writeValue(list, "first", kRegString, "1");
        store->transaction([&] { store->writeValue(key("List\\Inner"), "x", kRegString, "1"); });
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(store->valueNames(list), std::vector<std::string>{"kept"});
    EXPECT_FALSE(store->findKey(kRootKey, "List\\Inner"));
    store->transaction([&] {
        store->deleteValue(list, "kept");
        store->writeValue(list, "one", kRegString, "1");
        store->writeValue(list, "two", kRegString, "2");
    });
    EXPECT_EQ(store->valueNames(list), (std::vector<std::string>{"one", "two"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, HiveStoreTest, ::testing::Values(Backend::File, Backend::Site),
                         [](const ::testing::TestParamInfo<Backend>& param) {
                             return param.param == Backend::File ? "HiveFile" : "SiteDatabase";
                         });

}  // namespace
}  // namespace tarn
