/*
 * Tests PolicyService end to end over a private D-Bus: the service runs on a QThread of its own
 * with a ManualClock, and each test drives it from separate probe processes whose arguments are
 * steps and whose output lines are the answers. Settings are written straight into the machine
 * hive before a probe runs and read back afterwards to see what the service stored. Tests that
 * need a caller of another account run the probe as nobody and skip unless the tests run as root.
 * The last test instead starts the installed program through bus activation.
 */
#include "service/policy_service.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QThread>
#include <memory>
#include <string>
#include <vector>

#include "service/admin_password.h"
#include "service/bus_names.h"
#include "service_bus.h"
#include "settings/password_scramble.h"
#include "settings/registry_layout.h"
#include "settings/settings_store.h"
#include "temp_env.h"

namespace tarn {
namespace {

using Lines = std::vector<std::string>;

// Qt needs one QCoreApplication per process for D-Bus and threads; function-local statics build it
// once and keep argc and argv alive as long as it lives, since it holds on to them.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "service_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// The steps of a probe, written one step to a line.
Lines join(std::initializer_list<Lines> steps) {
    // Steps are concatenated in order, so a probe runs them as one sequence.
    Lines all;
    for (const Lines& step : steps) {
        all.insert(all.end(), step.begin(), step.end());
    }
    return all;
}

void setMachineValue(const std::string& key, const std::string& name, const std::string& data) {
    // All values go in as strings, flags included, under the program's root in the machine hive.
    SettingsStore store(Hive::LocalMachine, std::string(kTarnviewRoot) + "\\" + key, true);
    store.write_string("", name, data);
}

// The service in a thread of its own on a bus of the test's own, with a clock the test moves,
// and probes that call it from programs of their own, as root or as nobody.
class PolicyServiceTest : public test::TempEnv {
  protected:
    // Order matters: the application exists before the bus, the service is moved to thread_ before
    // the thread starts, and serve runs on that thread with a blocking call so SetUp waits for its
    // result.
    void SetUp() override {
        TempEnv::SetUp();
        application();
        bus_ = std::make_unique<test::ServiceBus>();
        ASSERT_EQ(bus_->failure(), "");
        logFolder = root / "log";
        std::filesystem::create_directories(logFolder);
        clock.setLocal(2026, 5, 4, 10, 0, 0);
        service_ = new PolicyService(clock, logFolder);
        service_->moveToThread(&thread_);
        thread_.start();
        // The connection is named so TearDown can drop it by that name.
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus_->address(), QStringLiteral("service"));
        QString error;
        bool served = false;
        QMetaObject::invokeMethod(
            service_, [&] { served = service_->serve(connection, error); },
            Qt::BlockingQueuedConnection);
        ASSERT_TRUE(served) << error.toStdString();
    }
    void TearDown() override {
        // The service is deleted on its own thread and waited for; only then is the thread
        // stopped, the connection dropped and the bus torn down, so nothing uses the bus after it
        // is gone.
        if (service_) {
            QMetaObject::invokeMethod(
                service_, [this] { delete service_; }, Qt::BlockingQueuedConnection);
        }
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        bus_.reset();
        TempEnv::TearDown();
    }

    static bool isRoot() { return ::geteuid() == 0; }

    // Starts a probe that runs `steps`; as nobody when `asNobody`.
    std::unique_ptr<QProcess> startProbe(bool asNobody, const Lines& steps) {
        // Probe arguments are an optional "as-nobody", the bus address, then each step as an
        // argument of its own; the probe's error output goes to the test's.
        QStringList arguments;
        if (asNobody) {
            arguments << QStringLiteral("as-nobody");
        }
        arguments << bus_->address();
        for (const std::string& step : steps) {
            arguments << QString::fromStdString(step);
        }
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(TARN_SERVICE_PROBE), arguments);
        process->waitForStarted();
        return process;
    }
    static std::string nextLine(QProcess& process) {
        // Waits until a whole line is ready or 30 seconds pass with no new output, then reads
        // whatever is there.
        while (!process.canReadLine() && process.waitForReadyRead(30000)) {
        }
        return process.readLine().trimmed().toStdString();
    }
    Lines probe(bool asNobody, const Lines& steps) {
        auto process = startProbe(asNobody, steps);
        // Runs the probe to its end, up to 60 seconds, and keeps its non-empty output lines.
        process->waitForFinished(60000);
        Lines lines;
        for (const QByteArray& line : process->readAllStandardOutput().split('\n')) {
            if (!line.isEmpty()) {
                lines.push_back(line.toStdString());
            }
        }
        return lines;
    }
    void countStep() {
        // The counting step runs on the service thread and is waited for, so its minutes are
        // counted before the test releases the probe.
        QMetaObject::invokeMethod(
            service_, [this] { service_->countStep(); }, Qt::BlockingQueuedConnection);
    }
    static void addUser(const std::string& group, const std::string& user,
                        const std::string& password) {
        // A user is stored with its group and a scrambled password, the form the service reads.
        const std::string key = "Admin\\Groups\\" + group + "\\Users\\" + user;
        setMachineValue(key, "sUserGroup", group);
        setMachineValue(key, "sUserPassword", scramblePassword(password));
    }

    std::filesystem::path logFolder;
    ManualClock clock;

  private:
    std::unique_ptr<test::ServiceBus> bus_;
    QThread thread_;
    PolicyService* service_ = nullptr;
};

// Answers are compared only up to this prefix, since the text after it can vary.
const std::string kDenied = std::string("error\t") + bus::kDenied;

// Every account reads the policy; stored passwords only the service's own account and root.
TEST_F(PolicyServiceTest, ReadingThePolicyLeavesStoredPasswordsOut) {
    if (!isRoot()) {
        GTEST_SKIP() << "calls as another account need root";
    }
    setMachineValue("Admin", "bUseLogon", "1");
    setMachineValue("Admin", "sSecPass", "HASH");
    addUser("Default Group", "ann", "secret");
    setMachineValue("Admin\\Groups\\Default Group", "sRASPassword", scramblePassword("dial"));
    const std::string annKey = std::string(kGroupsKey) + "\\Default Group\\Users\\ann";
    const std::string groupKey = std::string(kGroupsKey) + "\\Default Group";
    const Lines steps = join({{"read", kAdminKey, "bUseLogon"},
                              {"read", kAdminKey, "sSecPass"},
                              {"read", annKey, "sUserPassword"},
                              {"read", annKey, "sUserGroup"},
                              {"read", groupKey, "sRASPassword"},
                              {"count", annKey},
                              {"maywrite"}});
    // As nobody, sSecPass, sUserPassword and sRASPassword come back as "none", the count sees one
    // value under ann's key instead of two, and writing is refused; the same steps as root see
    // everything.
    EXPECT_EQ(probe(true, steps), (Lines{"value\t1", "none", "none", "value\tDefault Group", "none",
                                         "count\t1", "no"}));
    EXPECT_EQ(
        probe(false, steps),
        (Lines{"value\t1", "value\tHASH", "value\t" + scramblePassword("secret"),
               "value\tDefault Group", "value\t" + scramblePassword("dial"), "count\t2", "yes"}));
}

// The bus lets only the service's account take its name: nobody can not stand in for it.
TEST_F(PolicyServiceTest, AnotherAccountCanNotTakeTheServicesName) {
    if (!isRoot()) {
        GTEST_SKIP() << "calls as another account need root";
    }
    // The probe tries to take the service's bus name; one error line is expected.
    const Lines lines = probe(true, {"own"});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("error\t"), std::string::npos) << lines[0];
}

// The service checks the password; the session it gives is its program's alone, whatever
// another program (of another account or the same) does with the token.
TEST_F(PolicyServiceTest, TheServiceSignsOnAndASessionIsItsProgramsAlone) {
    setMachineValue("Admin", "bUseLogon", "1");
    addUser("Default Group", "ann", "secret");
    // As root the probe runs as nobody so sessions cross accounts; otherwise it shares the test's
    // account.
    const bool asNobody = isRoot();
    // Wrong password, unknown id, then the right one, each answered on its own line.
    EXPECT_EQ(probe(asNobody, {"signon", "ann", "wrong", "signon", "bob", "", "signon", "ann",
                               "secret", "alive"}),
              (Lines{"refused\tIncorrect Password entered..", "refused\tInvalid user id..",
                     "session\tDefault Group\tann", "alive\t0\t-1"}));

    // The owner signs on, prints its token, then waits for a newline on its input, keeping the
    // session open while others try the token.
    auto owner = startProbe(asNobody, {"signon", "ann", "secret", "token", "wait", "alive"});
    ASSERT_EQ(nextLine(*owner), "session\tDefault Group\tann");
    // The six-character prefix of the line is dropped, leaving the 32-character token.
    const std::string token = nextLine(*owner).substr(6);
    ASSERT_EQ(token.size(), 32u);
    // The stolen token is tried from the test's account and, as root, from nobody; use is denied
    // and so are both later calls.
    for (const bool otherAsNobody : {false, asNobody}) {
        const Lines other = probe(otherAsNobody, {"use", token, "alive", "log", "0", "x"});
        ASSERT_EQ(other.size(), 2u);
        EXPECT_EQ(other[0].substr(0, kDenied.size()), kDenied);
        EXPECT_EQ(other[1].substr(0, kDenied.size()), kDenied);
    }
    // Releasing the owner shows its own session still answers after the failed attempts.
    owner->write("\n");
    EXPECT_EQ(nextLine(*owner), "alive\t0\t-1");
    owner->waitForFinished();
}

// The minutes are the service's to count, by its clock, while the program says it is alive.
TEST_F(PolicyServiceTest, MinutesAreCountedByTheService) {
    setMachineValue("Admin", "bUseLogon", "1");
    setMachineValue("Admin\\Groups\\Default Group", "iGroupMaxUsage", "2");
    addUser("Default Group", "ann", "secret");
    Lines steps = {"signon", "ann", "secret"};
    for (int i = 0; i < 8; ++i) {
        // Eight rounds, each waiting for a newline from the test before asking whether the session
        // is alive.
        steps.insert(steps.end(), {"wait", "alive"});
    }
    auto program = startProbe(isRoot(), steps);
    ASSERT_EQ(nextLine(*program), "session\tDefault Group\tann");
    std::string last;
    for (int i = 0; i < 8; ++i) {
        // Each round moves the clock 10 seconds, runs one counting step, then releases the probe;
        // 80 seconds in all.
        clock.advance(std::chrono::seconds(10));
        countStep();
        program->write("\n");
        last = nextLine(*program);
    }
    program->waitForFinished();
    EXPECT_EQ(last, "alive\t1\t1");  // 80 seconds
    // Only whole minutes reach the stored record: 80 seconds store as 1.
    EXPECT_EQ(SettingsStore(Hive::LocalMachine, kGroupsKey, false)
                  .read_string("Default Group\\Users\\ann", "sUsageTime", ""),
              "2026-05-04,1");
}

// The service writes the record, naming the account that sent it and the person signed on; the
// account can neither change nor remove it.
TEST_F(PolicyServiceTest, TheServiceWritesTheActivityLog) {
    setMachineValue("Admin", "bLoggingEnabled", "1");
    setMachineValue("Admin", "bUseLogon", "1");
    addUser("Default Group", "ann", "secret");
    const bool asNobody = isRoot();
    // A record before signing on is filed as an excluded site attempt; kind 7 is denied; the CR LF
    // in the last address is sent to test that it cannot start a forged line.
    const Lines answers =
        probe(asNobody, {"log", "1", "http://nobody-signed-on.example/", "signon", "ann", "secret",
                         "log", "0", "http://visited.example/", "log", "7", "x", "log", "0",
                         "http://a.example/\r\n2026-05-04 10:00:00 root forged"});
    // Answers are the log, the session, two more logs and the last log; the third is the denied
    // kind.
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[2], "logged");
    EXPECT_EQ(answers[3].substr(0, kDenied.size()), kDenied);  // no such kind of record
    const Lines lines = test::readLines(logFolder / "activity.log");
    ASSERT_EQ(lines.size(), 3u);
    // Without nobody the account name is left out of the pattern, so any account matches.
    const std::string account = asNobody ? "nobody" : "";
    EXPECT_NE(lines[0].find(account + " Excluded site attempt: http://nobody-signed-on.example/"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(account + " Default Group ann http://visited.example/"),
              std::string::npos)
        << lines[1];
    // A record is one line, whatever the program put in it.
    EXPECT_NE(lines[2].find("http://a.example/%0D%0A2026-05-04 10:00:00 root forged"),
              std::string::npos)
        << lines[2];
    struct stat status {};
    ASSERT_EQ(::stat((logFolder / "activity.log").c_str(), &status), 0);
    // The file is readable by group but writable only by its owner, the service's effective user,
    // so the sending account can neither change nor remove it.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

// A dial-up or online-service password goes only to a signed-on session of a group that goes
// on line that way.
TEST_F(PolicyServiceTest, ConnectionPasswordsGoOnlyToTheGroupThatUsesThem) {
    setMachineValue("Admin", "bUseLogon", "1");
    setMachineValue("Admin", "bUseGroups", "1");
    setMachineValue("Admin\\Groups\\Dial", "bGroupRASFlag", "1");
    setMachineValue("Admin\\Groups\\Dial", "sRASPassword", scramblePassword("line"));
    setMachineValue("Admin\\Groups\\Dial", "sAOLPassword", scramblePassword("client"));
    addUser("Dial", "ann", "secret");
    // Before signing on the secret is denied; after it the dial-up password comes back, but the
    // online-service one is denied though stored.
    const Lines lines = probe(isRoot(), {"secret", "sRASPassword", "signon", "ann", "secret",
                                         "secret", "sRASPassword", "secret", "sAOLPassword"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, kDenied.size()), kDenied);
    EXPECT_EQ(lines[2], "secret\tline");
    EXPECT_EQ(lines[3].substr(0, kDenied.size()), kDenied);
}

// Another account changes the policy only after the administrator password, and only on the
// connection that gave it; wrong passwords are recorded and make the next try wait.
TEST_F(PolicyServiceTest, ThePolicyChangesOnlyWithTheAdministratorPassword) {
    if (!isRoot()) {
        GTEST_SKIP() << "calls as another account need root";
    }
    setMachineValue("Admin", "bUseLogon", "1");
    setMachineValue("Admin", "bLoggingEnabled", "1");
    const Lines set = {"set", kAdminKey, "bUseLogon", "0"};
    // With no administrator password set, the change is denied and authorization is refused with
    // an explanation.
    const Lines noPassword = probe(true, join({set, {"authorize", "anything"}}));
    ASSERT_EQ(noPassword.size(), 2u);
    EXPECT_EQ(noPassword[0].substr(0, kDenied.size()), kDenied);
    EXPECT_EQ(noPassword[1],
              "refused\tThis machine has no administrator password, so only root may change its "
              "policy.\t0");

    // A wrong password and then the right one at once: the right one is refused too, since the
    // one-second wait has not passed.
    setMachineValue("Admin", "sSecPass", HashAdminPassword("Admin1"));
    EXPECT_EQ(
        probe(true, {"authorize", "wrong", "authorize", "Admin1"}),
        (Lines{"refused\tIncorrect Password entered..\t1",
               "refused\tToo many wrong administrator passwords. Try again in 1 second.\t1"}));
    // Two seconds clear the one-second wait.
    clock.advance(std::chrono::seconds(2));
    // The grant outlasts a wait between two changes on the same connection.
    auto administrator = startProbe(true, join({{"authorize", "Admin1"}, set, {"wait"}, set}));
    EXPECT_EQ(nextLine(*administrator), "granted");
    EXPECT_EQ(nextLine(*administrator), "set");
    // The grant is the connection's: another program of the same account has none.
    const Lines other = probe(true, set);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].substr(0, kDenied.size()), kDenied);
    administrator->write("\n");
    EXPECT_EQ(nextLine(*administrator), "set");
    administrator->waitForFinished();

    EXPECT_EQ(SettingsStore(Hive::LocalMachine, kAdminKey, false).read_string("", "bUseLogon", ""),
              "0");
    // Only the wrong password is recorded; the try refused for waiting adds no line.
    const Lines log = test::readLines(logFolder / "activity.log");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(" nobody Wrong administrator password"), std::string::npos) << log[0];
}

// An administrator's changes land together or not at all: rolled back, left open by a program
// that went away, or kept apart from another writer's while open.
TEST_F(PolicyServiceTest, ATransactionLandsWholeOrNotAtAll) {
    const std::string key = std::string(kTarnviewRoot) + "\\Admin\\Lists";
    auto read = [&](const char* name) {
        return SettingsStore(Hive::LocalMachine, key, false).read_string("", name, "none");
    };
    // Rolling back discards both values.
    EXPECT_EQ(probe(false, {"begin", "set", key, "a", "1", "set", key, "b", "1", "rollback"}),
              (Lines{"begun", "set", "set", "rolled back"}));
    EXPECT_EQ(read("a"), "none");
    EXPECT_EQ(read("b"), "none");

    // A transaction left open by a probe that exits lands nothing, and another writer is not held
    // off afterwards.
    EXPECT_EQ(probe(false, {"begin", "set", key, "c", "1"}), (Lines{"begun", "set"}));
    EXPECT_EQ(probe(false, {"set", key, "d", "1"}), (Lines{"set"}));
    EXPECT_EQ(read("c"), "none");
    EXPECT_EQ(read("d"), "1");

    auto first = startProbe(false, {"begin", "set", key, "e", "1", "wait", "commit"});
    EXPECT_EQ(nextLine(*first), "begun");
    EXPECT_EQ(nextLine(*first), "set");
    // While the first probe's transaction is open, another program's write is denied.
    const Lines second = probe(false, {"set", key, "f", "1"});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].substr(0, kDenied.size()), kDenied);
    EXPECT_EQ(read("e"), "1");  // this process's own reads see the open transaction
    first->write("\n");
    EXPECT_EQ(nextLine(*first), "committed");
    first->waitForFinished();
    EXPECT_EQ(read("e"), "1");
    // The denied write never lands, even after the commit.
    EXPECT_EQ(read("f"), "none");
}

// The program as installed: the bus starts tarnviewd when it is first called.
TEST(PolicyServiceProgramTest, TheBusStartsTheServiceWhenItIsFirstCalled) {
    application();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarnview-service-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // Set before the bus is created, so processes started after it read the same temporary hive
    // and configuration.
    setenv("TARNVIEW_MACHINE_HIVE", (folder / "machine.hive").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setMachineValue("Admin", "bUseLogon", "1");
    // The bus is given the service's command line, with the log folder, to start it on the first
    // call.
    const test::ServiceBus bus(std::string(TARN_SERVICE_PROGRAM) + " --log-dir " + folder.string());
    ASSERT_EQ(bus.failure(), "");
    QProcess probe;
    probe.start(QStringLiteral(TARN_SERVICE_PROBE),
                {bus.address(), QStringLiteral("read"), QString::fromLatin1(kAdminKey),
                 QStringLiteral("bUseLogon")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.readAllStandardOutput().trimmed().toStdString(), "value\t1");
    std::error_code ignored;
    // Cleanup errors are ignored so they cannot fail the test.
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace
}  // namespace tarn
