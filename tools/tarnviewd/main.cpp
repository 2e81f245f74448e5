/*
 * Starts tarnviewd: parses its options, connects to the system bus or the bus at the given
 * address, and has PolicyService serve there until the bus disconnects. It exits with 0 after
 * --help, 2 on a usage error and 1 when the bus can not be reached or served on.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <filesystem>

#include "platform/clock.h"
#include "service/policy_service.h"

namespace {

constexpr char kUsage[] =
    "usage: tarnviewd [--bus ADDRESS] [--log-dir FOLDER]\n"
    "The machine's policy service of Tarnview: keeps the machine hive (TARNVIEW_MACHINE_HIVE,\n"
    "else /var/lib/tarnview/machine.hive), counts the minutes of the sessions signed on through\n"
    "it and writes their activity log to FOLDER (default /var/log/tarnview). It serves on the\n"
    "system bus, or on the bus at ADDRESS.\n";

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString address;
    std::filesystem::path logFolder = "/var/log/tarnview";
    const QStringList arguments = application.arguments();
    // Options are read in order; a repeated option overrides the earlier one.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // --help is checked before any value is required, so it works as the last argument.
        if (argument == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Any option other than --help needs a following value; an option left without one, known
        // or not, is a usage error.
        if (i + 1 >= arguments.size()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        if (argument == QLatin1String("--bus")) {
            address = arguments[++i];
        } else if (argument == QLatin1String("--log-dir")) {
            logFolder = arguments[++i].toStdString();
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // An empty address means the system bus; a given address is connected under the name
    // tarnviewd.
    QDBusConnection bus = address.isEmpty()
                              ? QDBusConnection::systemBus()
                              : QDBusConnection::connectToBus(address, QStringLiteral("tarnviewd"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "tarnviewd: the bus can not be reached: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    // A bus that goes away takes the callers' sessions with it; the service ends and is
    // started again with the next bus.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"),
                &application, SLOT(quit()));
    // Declared before the service, so it is destroyed after it.
    const tarn::SystemClock clock;
    tarn::PolicyService service(clock, logFolder);
    QString error;
    if (!service.serve(bus, error)) {
        std::fprintf(stderr, "tarnviewd: can not serve on the bus: %s\n", qPrintable(error));
        return 1;
    }
    // The event loop runs until quit, as on Disconnected, and its result is the exit code.
    return QCoreApplication::exec();
}
