// tarnreg on a machine that names a site database reads and writes the machine's administrative
// area there, so a machine's policy moves to a site with an export and an import.
#include <gtest/gtest.h>

#include "postgres_server.h"
#include "settings/registry_layout.h"
#include "settings/site_hive.h"
#include "tarnreg_fixture.h"

namespace tarn::test {
namespace {

const std::string kMachineRoot = std::string("HKLM\\") + kTarnviewRoot;

class TarnregSiteTest : public TarnregTest {
  protected:
    void SetUp() override {
        TarnregTest::SetUp();
        site = postgres().freshDatabase();
        ASSERT_FALSE(site.empty());
    }

    // Makes this test another machine, with hives of its own below `folder`, naming the site.
    void becomeSiteMachine(const std::string& folder) {
        useHivesIn(root / folder);
        const RunResult named = run({"set", kMachineRoot + "\\Config", "sSiteDatabase", site});
        ASSERT_EQ(named.exitCode, 0) << named.err;
    }

    std::string site;
};

TEST_F(TarnregSiteTest, AMachinesPolicyMovesToTheSiteAndEveryMachineOfItSeesIt) {
    useHivesIn(root / "old-machine");
    for (const std::vector<std::string>& set : std::vector<std::vector<std::string>>{
             {kMachineRoot + "\\Admin", "bUseLogon", "1", "--type", "dword"},
             {kMachineRoot + "\\Admin\\Groups\\Kids", "iGroupMaxUsage", "60", "--type", "dword"},
             {kMachineRoot + "\\Admin\\Groups\\Kids\\Users\\ann", "sPassword", "pw"},
             {kMachineRoot + "\\Config", "iUserSet", "1", "--type", "dword"}}) {
        std::vector<std::string> args{"set"};
        args.insert(args.end(), set.begin(), set.end());
        const RunResult result = run(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
    }
    const std::string policy = exported(kMachineRoot + "\\Admin");

    // This machine's own file held a policy before it named the site: not in force there.
    useHivesIn(root / "lab-1");
    ASSERT_EQ(run({"set", kMachineRoot + "\\Admin\\Groups\\Stale", "x", "1"}).exitCode, 0);
    becomeSiteMachine("lab-1");
    const RunResult imported = run({"import", (root / "exported.reg").string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(exported(kMachineRoot + "\\Admin"), policy);

    // The site holds it, and a machine that names the site sees it as its own.
    const auto sited = SiteHive::open(site);
    EXPECT_TRUE(sited->findKey(kRootKey, std::string(kGroupsKey) + "\\Kids\\Users\\ann"));
    becomeSiteMachine("lab-2");
    EXPECT_EQ(exported(kMachineRoot + "\\Admin"), policy);
    EXPECT_EQ(run({"query", kMachineRoot + "\\Admin\\Groups\\kids", "iGroupMaxUsage"}).out, "60\n");
    const RunResult listing = run({"query", kMachineRoot});
    const std::string listed = std::string("HKEY_LOCAL_MACHINE\\") + kTarnviewRoot;
    EXPECT_NE(listing.out.find(listed + "\\Admin\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find(listed + "\\Config\n"), std::string::npos) << listing.out;

    // An edit on one machine is the site's: the other reads it.
    ASSERT_EQ(run({"set", kMachineRoot + "\\Admin\\Groups\\Kids", "iGroupMaxUsage", "30", "--type",
                   "dword"})
                  .exitCode,
              0);
    useHivesIn(root / "lab-1");
    EXPECT_EQ(run({"query", kMachineRoot + "\\Admin\\Groups\\Kids", "iGroupMaxUsage"}).out, "30\n");
    // The machine's own keys stay its own.
    EXPECT_EQ(run({"query", kMachineRoot + "\\Config", "sSiteDatabase"}).out, site + "\n");
    EXPECT_FALSE(sited->findKey(kRootKey, std::string(kTarnviewRoot) + "\\Config"));
}

TEST_F(TarnregSiteTest, AnUnreachableSiteIsNamedAndNothingIsWrittenInItsPlace) {
    site = "host=" + (root / "no-server").string() + " port=5999 dbname=lab";
    becomeSiteMachine("lab-1");
    const RunResult written =
        run({"set", kMachineRoot + "\\Admin\\Groups\\Kids", "iGroupMaxUsage", "30"});
    EXPECT_NE(written.exitCode, 0);
    EXPECT_NE(written.err.find("can not reach the site database \"lab\""), std::string::npos)
        << written.err;
    const RunResult read = run({"query", kMachineRoot + "\\Admin"});
    EXPECT_NE(read.exitCode, 0);
    EXPECT_NE(read.err.find("can not reach the site database \"lab\""), std::string::npos)
        << read.err;
    EXPECT_EQ(run({"query", kMachineRoot + "\\Config", "sSiteDatabase"}).out, site + "\n");
}

}  // namespace
}  // namespace tarn::test
