// A site's tables: each key's stamp of change, which lets a machine keep what it made from a
// key's values for as long as they stay the same, and the versions the tables are made in.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "postgres_server.h"
#include "settings/hive_file.h"
#include "settings/settings_error.h"
#include "settings/site_hive.h"
#include "temp_env.h"

namespace tarn {
namespace {

class SiteSchemaTest : public test::TempEnv {
  protected:
    void SetUp() override {
        TempEnv::SetUp();
        site = test::postgres().freshDatabase();
        ASSERT_FALSE(site.empty());
    }

    // Runs statements on the site as its administrator would, without the program.
    void administer(const std::string& sql) const {
        PGconn* db = PQconnectdb(site.c_str());
        ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
        PGresult* result = PQexec(db, sql.c_str());
        EXPECT_TRUE(PQresultStatus(result) == PGRES_COMMAND_OK ||
                    PQresultStatus(result) == PGRES_TUPLES_OK)
            << PQresultErrorMessage(result);
        PQclear(result);
        PQfinish(db);
    }

    std::string site;
};

TEST_F(SiteSchemaTest, AKeysStampChangesWithEveryChangeToItsValuesAndWithNothingElse) {
    const auto store = SiteHive::open(site);
    const KeyId list = store->createKey(kRootKey, "Admin\\URLExclusion\\Adult");
    const KeyId other = store->createKey(kRootKey, "Admin\\URLExclusion\\Games");
    store->writeValue(list, "a.example", kRegString, "1");
    store->writeValue(list, "b.example", kRegString, "1");
    store->writeValue(other, "games.example", kRegString, "1");
    const auto another = SiteHive::open(site + " application_name=another");
    // A missing stamp becomes "none given", so every comparison below stays between strings.
    auto stampOf = [&](KeyId key) { return store->changeStamp(key).value_or("none given"); };

    // Each case names a change, runs it, and says whether it must move the list key's stamp.
    struct Case {
        const char* what;
        std::function<void()> change;
        bool changes;
    };
    const Case cases[] = {
        {"a value added", [&] { store->writeValue(list, "c.example", kRegString, "1"); }, true},
        {"a value's data changed", [&] { store->writeValue(list, "C.EXAMPLE", kRegString, "0"); },
         true},
        {"a value renamed", [&] { store->renameValue(list, "c.example", "d.example"); }, true},
        {"a value moved", [&] { store->moveValueAfter(list, "a.example", "b.example"); }, true},
        {"a value deleted", [&] { store->deleteValue(list, "d.example"); }, true},
        {"many values written at once",
         [&] {
             // A batch write counts as a change, like a single write.
             store->writeValues(list, {"e.example", "f.example"}, kRegString, "1");
         },
         true},
        {"a value counted on",
         [&] { store->updateValue(list, "iCount", kRegString, [](const auto&) { return "1"; }); },
         true},
        {"a value written by another machine",
         [&] { another->writeValue(list, "g.example", kRegString, "1"); }, true},
        {"values read",
         [&] {
             // Reading values, deleting a missing value, making a subkey and a transaction that
             // threw must all leave the stamp as it was.
             store->values(list);
             store->readValue(list, "a.example");
         },
         false},
        {"a value deleted that is not there", [&] { store->deleteValue(list, "zz.example"); },
         false},
        {"a subkey made below it", [&] { store->createKey(list, "Below"); }, false},
        {"a transaction that failed",
         [&] {
             try {
                 store->transaction([&] {
                     store->writeValue(list, "h.example", kRegString, "1");
                     throw std::runtime_error("stop");
                 });
             } catch (const std::runtime_error&) {
             }
         },
         false},
    };
    // Each case is compared with the stamps taken just before it. The other key's stamp must stay
    // still in every case, so a stamp belongs to one key only.
    for (const Case& c : cases) {
        const std::string before = stampOf(list);
        const std::string otherBefore = stampOf(other);
        c.change();
        EXPECT_EQ(stampOf(list) != before, c.changes) << c.what;
        EXPECT_EQ(stampOf(other), otherBefore) << c.what << ": another key's stamp";
    }

    // One look at the settings gives the stamps it began with, and the next one what is new.
    {
        // Inside a read scope the stamp stays as first seen, even after another connection writes
        // to the key.
        const HiveReadScope look;
        const std::string seen = stampOf(list);
        another->writeValue(list, "i.example", kRegString, "1");
        EXPECT_EQ(stampOf(list), seen);
    }
    const std::string now = stampOf(list);
    // Once the scope has closed, both connections report the same new stamp.
    EXPECT_EQ(another->changeStamp(list), now);

    // A key deleted and made again is another key; a missing key has a stamp of its own.
    const std::string missing = store->changeStamp(std::nullopt).value_or("none given");
    // A missing key has a stamp of its own, distinct from any live key's.
    EXPECT_NE(missing, now);
    ASSERT_TRUE(store->deleteKey(kRootKey, "Admin\\URLExclusion\\Adult"));
    // Once the key is deleted, its old id reads as missing.
    EXPECT_EQ(stampOf(list), missing);
    const KeyId again = store->createKey(kRootKey, "Admin\\URLExclusion\\Adult");
    // The recreated key's stamp differs from both the old one and the missing one.
    EXPECT_NE(stampOf(again), now);
    EXPECT_NE(stampOf(again), missing);

    // A hive file keeps no stamps: its values are what tell.
    const auto file = HiveFile::openFile(root / "machine.hive", Hive::LocalMachine);
    // A hive file gives no stamp at all.
    EXPECT_FALSE(file->changeStamp(file->createKey(kRootKey, "Admin")));
}

TEST_F(SiteSchemaTest, TwoSitesNeverGiveTheSameStamp) {
    const auto first = SiteHive::open(site);
    const std::string second = test::postgres().freshDatabase();
    ASSERT_FALSE(second.empty());
    const auto other = SiteHive::open(second);
    // The same writes in the same order number the keys and their changes alike.
    for (const auto& store : {first, other}) {
        store->writeValue(store->createKey(kRootKey, "Admin\\List"), "a.example", kRegString, "1");
    }
    const KeyId list = *first->findKey(kRootKey, "Admin\\List");
    // Both sites hand out the same key id for the same writes. The stamps must still differ, so an
    // id alone never makes two sites' stamps equal.
    ASSERT_EQ(other->findKey(kRootKey, "Admin\\List"), list);
    EXPECT_NE(first->changeStamp(list), other->changeStamp(list));
    EXPECT_NE(first->changeStamp(std::nullopt), other->changeStamp(std::nullopt));
}

TEST_F(SiteSchemaTest, TablesOfTheFirstVersionAreBroughtUpToDateWithWhatTheyHold) {
    // The tables as the first version made them, holding a list.
    administer(
        "CREATE TABLE tarnview_schema(version integer NOT NULL);"
        "INSERT INTO tarnview_schema VALUES(1);"
        "CREATE TABLE hive_keys(id bigserial PRIMARY KEY, parent bigint NOT NULL REFERENCES "
        " hive_keys(id) ON DELETE CASCADE, name text NOT NULL);"
        "INSERT INTO hive_keys(id, parent, name) VALUES(0, 0, '');"
        "CREATE UNIQUE INDEX hive_keys_by_name ON hive_keys(parent, upper(name COLLATE \"C\"));"
        "CREATE TABLE hive_values(id bigserial PRIMARY KEY, key bigint NOT NULL REFERENCES "
        " hive_keys(id) ON DELETE CASCADE, name text NOT NULL, type integer NOT NULL, "
        " data bytea NOT NULL);"
        "CREATE UNIQUE INDEX hive_values_by_name ON hive_values(key, upper(name COLLATE \"C\"));"
        "CREATE INDEX hive_values_in_order ON hive_values(key, id);"
        "INSERT INTO hive_keys(parent, name) VALUES(0, 'Admin');"
        "INSERT INTO hive_keys(parent, name) SELECT id, 'List' FROM hive_keys WHERE "
        " name='Admin';"
        "INSERT INTO hive_values(key, name, type, data) SELECT id, 'old.example', 1, '1' FROM "
        " hive_keys WHERE name='List';");

    // Opening the site brings these version-1 tables up to date. The old list must still read
    // back, and its key must gain a stamp that moves with the next write.
    const auto store = SiteHive::open(site);
    const auto list = store->findKey(kRootKey, "admin\\list");
    ASSERT_TRUE(list);
    EXPECT_EQ(store->valueNames(*list), std::vector<std::string>{"old.example"});
    const auto before = store->changeStamp(*list);
    ASSERT_TRUE(before);
    store->writeValue(*list, "new.example", kRegString, "1");
    EXPECT_NE(store->changeStamp(*list), before);

    // Tables of a version still to come are left alone, and say what to do.
    administer("UPDATE tarnview_schema SET version=3");
    try {
        // A distinct application name opens a new connection, one that meets the version-3 marker
        // just set.
        SiteHive::open(site + " application_name=older");
        FAIL() << "tables of a later version were taken";
    } catch (const SettingsError& error) {
        // Opening must fail with a message that gives the version found and says to install that
        // version.
        EXPECT_NE(std::string(error.what())
                      .find("was set up by a newer version of Tarnview (its "
                            "tables are of version 3). Install that version"),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
}  // namespace tarn
