#pragma once

#include <QString>
#include <filesystem>
#include <string>

namespace tarn::test {

// A bus daemon of the test's own with the system bus's rules: every account of the machine may
// connect, nothing may be called unless a policy allows it, and the service's policy file is
// the package's own, with the test's account allowed to take the name in place of the
// service's. DBUS_SYSTEM_BUS_ADDRESS names it, for the programs it starts.
class ServiceBus {
  public:
    // `activation` the command line that starts the service when it is first called, or none.
    explicit ServiceBus(const std::string& activation = {});
    ~ServiceBus();
    ServiceBus(const ServiceBus&) = delete;
    ServiceBus& operator=(const ServiceBus&) = delete;

    const QString& address() const { return address_; }
    // Why there is no bus; empty when there is.
    const std::string& failure() const { return failure_; }

  private:
    std::filesystem::path folder_;
    QString address_;
    std::string failure_;
    long pid_ = 0;
};

}  // namespace tarn::test
