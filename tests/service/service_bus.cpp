/*
 * Starts a private bus daemon for one test, with its own socket, service folder and configuration
 * in a fresh temporary folder. The constructor runs in order: make the folder, write the
 * activation file when a command is given, write the configuration, export the socket address,
 * then start the daemon. Any step that fails stores a reason in failure_ and returns, leaving
 * address_ empty and pid_ zero. The destructor stops the daemon only when one was started, then
 * removes the folder.
 */
#include "service_bus.h"

#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "bus_daemon.h"
#include "temp_env.h"

namespace tarn::test {
namespace {

// Falls back to the numeric uid when the account has no passwd entry, so the policy's user
// attribute still names this account.
std::string ownAccount() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : std::to_string(::geteuid());
}

}  // namespace

ServiceBus::ServiceBus(const std::string& activation) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarnview-bus-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX inside the buffer itself, so on success `pattern`
    // already holds the created folder's path.
    if (!::mkdtemp(pattern.data())) {
        failure_ = "no folder for the bus";
        return;
    }
    folder_ = pattern;
    // Other accounts reach the socket through it.
    std::filesystem::permissions(
        folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                     std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                     std::filesystem::perms::others_exec);
    // The same address goes into the daemon's listen element and into the environment, so clients
    // find exactly the socket the daemon listens on.
    const std::string socket = "unix:path=" + (folder_ / "bus").string();
    std::filesystem::create_directories(folder_ / "services");
    // Without an activation command no service file is written, so the service's name can only be
    // taken by a process that owns it directly.
    if (!activation.empty()) {
        writeFile(folder_ / "services" / "com.kestrow.Tarnview1.service",
                  "[D-BUS Service]\nName=com.kestrow.Tarnview1\nExec=" + activation + "\n");
    }
    // TARN_SERVICE_POLICY must expand to a string literal, because it is joined at compile time
    // with the raw literals beside it.
    writeFile(folder_ / "bus.conf",
              R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <listen>)" + socket +
                  R"(</listen>
  <auth>EXTERNAL</auth>
  <servicedir>)" + (folder_ / "services").string() +
                  R"(</servicedir>
  <policy context="default">
    <allow user="*"/>
    <deny own="*"/>
    <deny send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
    <allow receive_type="signal"/>
    <allow send_destination="org.freedesktop.DBus" send_interface="org.freedesktop.DBus"/>
    <allow send_destination="org.freedesktop.DBus"
           send_interface="org.freedesktop.DBus.Introspectable"/>
  </policy>
  <include>)" TARN_SERVICE_POLICY R"(</include>
  <policy user=")" +
                  ownAccount() +
                  R"(">
    <allow own="com.kestrow.Tarnview1"/>
  </policy>
</busconfig>
)");
    // Set before the daemon starts, so programs started from this process afterwards take this bus
    // as the system bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", socket.c_str(), 1);
    const BusDaemon daemon = startBusDaemon("--config-file=" + (folder_ / "bus.conf").string());
    // An empty address from startBusDaemon is how a failed start is told apart.
    if (daemon.address.empty()) {
        failure_ = "dbus-daemon did not start with " + (folder_ / "bus.conf").string();
        return;
    }
    address_ = QString::fromStdString(daemon.address);
    pid_ = daemon.pid;
}

ServiceBus::~ServiceBus() {
    if (pid_ > 0) {
        ::kill(static_cast<pid_t>(pid_), SIGTERM);
    }
    // The error_code overload keeps the destructor from throwing, for example when the folder was
    // never made and folder_ is empty.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace tarn::test
