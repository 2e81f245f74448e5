// A machine whose hive names a site database keeps its administrative area there, shared with
// every other machine of the site; everything else stays in its own hives.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "postgres_server.h"
#include "settings/admin_area.h"
#include "settings/group_record.h"
#include "settings/hive_file.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"
#include "settings/settings_store.h"
#include "settings/site_hive.h"
#include "site_machine.h"
#include "temp_env.h"

namespace tarn {
namespace {

class SiteDatabaseTest : public test::TempEnv {
  protected:
    // Each test names a fresh database as the site of this machine's hive. It also writes one
    // setting through a SettingsStore on the Tarnview root before anything else runs.
    void SetUp() override {
        TempEnv::SetUp();
        site = test::postgres().freshDatabase();
        ASSERT_FALSE(site.empty());
        test::nameSiteDatabase(site);
        SettingsStore user(kTarnviewRoot);
        user.write_int("Config", "iUserSet", 1);
    }

    // Makes this process another machine of the site: a machine hive of its own.
    void becomeAnotherMachine(const char* name) {
        // Pointing TARNVIEW_MACHINE_HIVE at a new file gives this process a different machine
        // hive. Naming the same site in it joins that machine to the same shared area.
        setenv("TARNVIEW_MACHINE_HIVE", (root / name).c_str(), 1);
        test::nameSiteDatabase(site);
    }

    std::string site;
};

TEST_F(SiteDatabaseTest, TheAdministrativeAreaIsSharedAndTheRestStaysOnTheMachine) {
    GroupRecord kids;
    kids.iGroupMaxUsage = 60;
    kids.sGroupExclList = "Adult";
    writeGroupRecord("Kids", kids);
    openAdminKey(kAdminKey)->write_bool("", "bUseLogon", true);

    // Nothing of it is in this machine's hive file; the site has it.
    const auto file = HiveFile::open(Hive::LocalMachine);
    EXPECT_FALSE(file->findKey(kRootKey, kAdminKey));
    EXPECT_TRUE(file->findKey(kRootKey, std::string(kTarnviewRoot) + "\\Config"));
    const auto shared = SiteHive::open(site);
    const auto groups = shared->findKey(kRootKey, kGroupsKey);
    ASSERT_TRUE(groups);
    EXPECT_EQ(shared->subkeyNames(*groups), std::vector<std::string>{"Kids"});

    becomeAnotherMachine("other-machine.hive");
    // Group names are found regardless of case on the other machine too.
    EXPECT_EQ(readGroupForEditor("kids").iGroupMaxUsage, 60);
    EXPECT_EQ(readGroupForEditor("Kids").sGroupExclList, "Adult");
    EXPECT_TRUE(openAdminKey(kAdminKey, false)->read_bool("", "bUseLogon", false));
    // An edit there is in force here at once.
    kids.iGroupMaxUsage = 30;
    writeGroupRecord("Kids", kids);
    // Switching back to the first machine's hive shows the other machine's edit without anything
    // being copied.
    setenv("TARNVIEW_MACHINE_HIVE", machineHive.c_str(), 1);
    EXPECT_EQ(readGroupForEditor("Kids").iGroupMaxUsage, 30);
}

TEST_F(SiteDatabaseTest, AServerRestartedBetweenTwoReadsIsReachedAgainAtOnce) {
    GroupRecord kids;
    kids.iGroupMaxUsage = 45;
    writeGroupRecord("Kids", kids);
    EXPECT_EQ(readGroupPolicy("Kids").iGroupMaxUsage, 45);
    // The server is restarted before each read: once with no read scope, and once with a scope
    // opened after the restart. Both reads must reconnect and return the stored value.
    for (const bool inOneLook : {false, true}) {
        test::postgres().stop();
        ASSERT_TRUE(test::postgres().start());
        const std::optional<HiveReadScope> look =
            inOneLook ? std::make_optional<HiveReadScope>() : std::nullopt;
        EXPECT_EQ(readGroupPolicy("Kids").iGroupMaxUsage, 45) << inOneLook;
    }
}

TEST_F(SiteDatabaseTest, AServerThatCanNotBeReachedIsNamedAndNothingIsReadInItsPlace) {
    writeGroupRecord("Kids", GroupRecord{});
    // The host is a directory with no server in it, so the connection cannot be made.
    test::nameSiteDatabase("host=" + (root / "no-server").string() + " port=5999 dbname=lab");
    try {
        openAdminKey(kGroupsKey, false);
        FAIL() << "the administrative area opened without its server";
    } catch (const SettingsError& error) {
        const std::string message = error.what();
        // The message must name the database, the host and the port, rather than the area opening
        // empty.
        EXPECT_NE(message.find("Tarnview can not reach the site database \"lab\" on " +
                               (root / "no-server").string() + " port 5999"),
                  std::string::npos)
            << message;
    }
    // The machine's own hive still answers for what is its own.
    SettingsStore machine(kTarnviewRoot);
    machine.set_root(Hive::LocalMachine);
    ASSERT_TRUE(machine.open_key(kTarnviewRoot, false));
    // The machine hive still holds the site name that failed, and it can still be read.
    EXPECT_NE(machine.read_string("Config", "sSiteDatabase", ""), "");
}

TEST_F(SiteDatabaseTest, ASiteNamedByAValueOfTheWrongKindIsRefusedAndAnEmptyOneIsNoSite) {
    const auto file = HiveFile::open(Hive::LocalMachine);
    const KeyId config = *file->findKey(kRootKey, std::string(kTarnviewRoot) + "\\Config");
    // Storing the site name as a DWORD makes opening the administrative area throw, not fall back
    // to the local hive.
    file->writeValue(config, "sSiteDatabase", kRegDword, std::string("\x01\0\0\0", 4));
    EXPECT_THROW(openAdminKey(kGroupsKey, false), SettingsError);

    // Naming an empty site turns the site off, so group records land in the machine's own hive
    // file.
    test::nameSiteDatabase("");
    writeGroupRecord("Local", GroupRecord{});
    EXPECT_TRUE(file->findKey(kRootKey, std::string(kGroupsKey) + "\\Local"));
}

}  // namespace
}  // namespace tarn
