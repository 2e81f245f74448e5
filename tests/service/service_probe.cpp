// Calls the policy service on a bus as the program of another account would, one line of
// output a step, so that tests can see what each account is given:
//
//   service_probe [as-nobody] ADDRESS step...
//     read PATH NAME       value<TAB>data | none
//     count PATH           count<TAB>the number of values the key shows this account
//     signon ID PASSWORD   session<TAB>group<TAB>user | refused<TAB>message
//     use TOKEN            takes TOKEN as this program's session
//     token                token<TAB>the session's token
//     alive                alive<TAB>minutes<TAB>left
//     log KIND TEXT        logged
//     secret NAME          secret<TAB>data
//     maywrite             yes | no
//     own                  owned: takes the service's name on the bus
//     authorize PASSWORD   granted | refused<TAB>message<TAB>seconds to wait
//     set PATH NAME DATA   set: makes the key when missing and writes the text value
//     begin | commit | rollback   begun | committed | rolled back
//     wait                 waits for a line on standard input
//   Every step that the service refuses prints error<TAB>error name<TAB>message.
#include <grp.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "service/bus_names.h"

namespace {

// The uid and gid that the as-nobody option switches to.
constexpr uid_t kNobody = 65534;

// Sends to the service's fixed name, path and interface and blocks up to 20000 ms (20 s). A
// timeout, or a name that nobody owns, comes back as an error message, which refused() then
// prints.
QDBusMessage call(QDBusConnection& bus, const char* method, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(tarn::bus::kService), QString::fromLatin1(tarn::bus::kPath),
        QString::fromLatin1(tarn::bus::kInterface), QString::fromLatin1(method));
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, 20000);
}

// The text is taken as raw bytes with no decoding, so the service receives exactly what was typed
// on the command line.
QByteArray bytes(const std::string& text) {
    return QByteArray::fromStdString(text);
}

// Prints the error of a refused call; true when there was one.
bool refused(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    std::cout << "error\t" << reply.errorName().toStdString() << '\t'
              << reply.errorMessage().toStdString() << std::endl;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // as-nobody is only recognised as the first argument, before the bus address.
    if (!args.empty() && args[0] == "as-nobody") {
        // The order matters: groups and gid are changed while the process still has the privilege
        // to do so; after setuid it can change neither. Without privilege the first call fails and
        // the probe exits 1 before connecting.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            std::cout << "error\tcould not become nobody" << std::endl;
            return 1;
        }
        args.erase(args.begin());
    }
    // Exit code 2 means a usage error here, as it does for an unknown step.
    if (args.empty()) {
        return 2;
    }
    QCoreApplication application(argc, argv);
    // The connection is made after any switch of identity, so the bus authenticates the probe as
    // the account it has become.
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(args[0]), QStringLiteral("probe"));
    if (!bus.isConnected()) {
        std::cout << "error\tno bus\t" << bus.lastError().message().toStdString() << std::endl;
        return 1;
    }
    // The session token that later steps send. It is set by signon or use and stays empty until
    // one of them runs.
    QString session;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& step = args[i];
        // Advances i past each argument it consumes, so the loop never treats an argument as a
        // step. When the arguments run out it yields an empty string rather than failing.
        auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : ""; };
        if (step == "read") {
            const std::string path = next();
            const std::string name = next();
            // The reply's first argument says whether the key was found and its second is the
            // handle that ReadValue needs.
            const QDBusMessage key = call(bus, "FindKey", {qlonglong(0), bytes(path)});
            if (refused(key)) {
                continue;
            }
            if (!key.arguments().at(0).toBool()) {
                std::cout << "none" << std::endl;
                continue;
            }
            const QDBusMessage value =
                call(bus, "ReadValue", {key.arguments().at(1).toLongLong(), bytes(name)});
            if (refused(value)) {
                continue;
            }
            // ReadValue's first argument is a found flag and its third holds the data; the second
            // is not printed.
            if (value.arguments().at(0).toBool()) {
                std::cout << "value\t" << value.arguments().at(2).toByteArray().toStdString()
                          << std::endl;
            } else {
                std::cout << "none" << std::endl;
            }
        } else if (step == "count") {
            const QDBusMessage key = call(bus, "FindKey", {qlonglong(0), bytes(next())});
            if (refused(key)) {
                continue;
            }
            // Unlike read, the found flag is not checked here. value(1) yields 0 instead of
            // failing when the reply carries fewer than two arguments.
            const QDBusMessage count =
                call(bus, "ValueCount", {key.arguments().value(1).toLongLong()});
            if (!refused(count)) {
                std::cout << "count\t" << count.arguments().at(0).toULongLong() << std::endl;
            }
        } else if (step == "signon") {
            const std::string id = next();
            const std::string password = next();
            const QDBusMessage reply = call(bus, "SignOn", {bytes(id), bytes(password)});
            if (refused(reply)) {
                continue;
            }
            const QVariantList out = reply.arguments();
            // The token is overwritten even when sign-on is refused, so a refused signon clears
            // any earlier token. An empty token marks the refusal, and its message is then in the
            // fourth argument.
            session = out.at(0).toString();
            if (session.isEmpty()) {
                std::cout << "refused\t" << out.at(3).toString().toStdString() << std::endl;
            } else {
                std::cout << "session\t" << out.at(1).toByteArray().toStdString() << '\t'
                          << out.at(2).toByteArray().toStdString() << std::endl;
            }
        } else if (step == "use") {
            // Lets a test hand this probe a token that another process obtained, to see whether
            // the service honours it from this account.
            session = QString::fromStdString(next());
        } else if (step == "token") {
            std::cout << "token\t" << session.toStdString() << std::endl;
        } else if (step == "alive") {
            // Only the second and third reply arguments are printed.
            const QDBusMessage reply = call(bus, "Alive", {session});
            if (!refused(reply)) {
                std::cout << "alive\t" << reply.arguments().at(1).toInt() << '\t'
                          << reply.arguments().at(2).toInt() << std::endl;
            }
        } else if (step == "log") {
            // A kind that is not a number makes std::stoi throw, which ends the probe.
            const int kind = std::stoi(next());
            const std::string text = next();
            const QDBusMessage reply =
                call(bus, "WriteLog", {session, kind, bytes(text), QByteArray(), QByteArray()});
            if (!refused(reply)) {
                std::cout << "logged" << std::endl;
            }
        } else if (step == "secret") {
            const QDBusMessage reply =
                call(bus, "Secret", {session, QString::fromStdString(next())});
            if (!refused(reply)) {
                std::cout << "secret\t" << reply.arguments().at(0).toByteArray().toStdString()
                          << std::endl;
            }
        } else if (step == "maywrite") {
            const QDBusMessage reply = call(bus, "MayWrite", {});
            if (!refused(reply)) {
                std::cout << (reply.arguments().at(0).toBool() ? "yes" : "no") << std::endl;
            }
        } else if (step == "own") {
            // Asks the bus itself for the service's name, so the answer comes from the bus policy
            // and not from the service. On failure only the bus's error name is printed.
            if (bus.registerService(QString::fromLatin1(tarn::bus::kService))) {
                std::cout << "owned" << std::endl;
            } else {
                std::cout << "error\t" << bus.lastError().name().toStdString() << std::endl;
            }
        } else if (step == "authorize") {
            const QDBusMessage reply = call(bus, "Authorize", {bytes(next())});
            if (refused(reply)) {
                continue;
            }
            if (reply.arguments().at(0).toBool()) {
                std::cout << "granted" << std::endl;
            } else {
                // Printed message first, then seconds, which is the reverse of their order in the
                // reply.
                std::cout << "refused\t" << reply.arguments().at(2).toString().toStdString() << '\t'
                          << reply.arguments().at(1).toInt() << std::endl;
            }
        } else if (step == "set") {
            const std::string path = next();
            const std::string name = next();
            const std::string data = next();
            // CreateKey returns the key's handle in its first argument, unlike FindKey, which puts
            // it in its second.
            const QDBusMessage key = call(bus, "CreateKey", {qlonglong(0), bytes(path)});
            if (refused(key)) {
                continue;
            }
            const QDBusMessage written =
                call(bus, "WriteValue",
                     {key.arguments().at(0).toLongLong(), bytes(name), 1, bytes(data)});
            if (!refused(written)) {
                std::cout << "set" << std::endl;
            }
        } else if (step == "begin" || step == "commit" || step == "rollback") {
            // The same three-way choice picks the method here and the printed word below, so the
            // two always stay in step.
            const char* method = step == "begin"    ? "Begin"
                                 : step == "commit" ? "Commit"
                                                    : "Rollback";
            if (!refused(call(bus, method, {}))) {
                std::cout << (step == "begin"    ? "begun"
                              : step == "commit" ? "committed"
                                                 : "rolled back")
                          << std::endl;
            }
        } else if (step == "wait") {
            std::string line;
            // Holds the connection, and with it any session or owned name, until the test writes a
            // line. At end of input getline returns at once.
            std::getline(std::cin, line);
        } else {
            // An unknown step stops the run; everything printed for earlier steps has already gone
            // out.
            std::cout << "error\tno such step\t" << step << std::endl;
            return 2;
        }
    }
    // Returns 0 even when steps were refused; refusals show only in the output.
    return 0;
}
