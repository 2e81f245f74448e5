#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/clock.h"
#include "service/admin_password_tries.h"
#include "service/bus_value.h"
#include "service/usage_counter.h"

class QDBusServiceWatcher;
class QEventLoop;

namespace tarn {

// The machine's policy service, tarnviewd, on the bus: the one process that opens the machine
// hive (and, on a site, the site database), so that the accounts that browse under the policy
// hold no pen that writes it. Any account may read the administrative area, stored passwords
// left out, and sign on; a signed-on session may say it is alive, read its minutes and have
// its activity recorded. Its minutes are counted here, by this process's clock. Changing the
// policy takes root, or a connection that gave the administrator password. Who calls is what
// the bus says, never what the caller says. Every call answers, with an error when it fails;
// nothing it meets ends the service.
class PolicyService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kestrow.Tarnview1")

  public:
    // How long an open transaction waits for its owner's next call before it is rolled back.
    static constexpr int kIdleTransactionMs = 60000;

    // Records go to `logFolder`/activity.log.
    PolicyService(const Clock& clock, std::filesystem::path logFolder, QObject* parent = nullptr);
    ~PolicyService() override;

    // Serves on `bus` under the service's name; false, with the bus's word in `error`, when the
    // object or the name can not be had.
    bool serve(QDBusConnection bus, QString& error);
    // Counts the time of the sessions alive since the last step; a timer calls it each second.
    void countStep();

    std::filesystem::path logFile() const { return logFolder_ / "activity.log"; }

  public Q_SLOTS:
    // Reading the machine's settings. Keys are numbers that only this service gives out; 0 is
    // the hive's root.
    bool FindKey(qlonglong from, const QByteArray& path, qlonglong& key);
    QList<QByteArray> SubkeyNames(qlonglong key);
    bool ReadValue(qlonglong key, const QByteArray& name, int& type, QByteArray& data);
    QList<tarn::BusValue> Values(qlonglong key);
    // `count` names from the `first`, so that a list of a million entries comes in parts.
    QList<QByteArray> ValueNames(qlonglong key, qulonglong first, qulonglong count);
    qulonglong ValueCount(qlonglong key);
    bool ValueOrder(qlonglong key, const QByteArray& name, qlonglong& order);
    bool ChangeStamp(bool ofKey, qlonglong key, QString& stamp);
    // Whether this caller may change the policy.
    bool MayWrite();

    // Grants this connection, and no other, the right to change the policy, for as long as it
    // lasts. Wrong passwords in a row make the next try wait longer (`wait` seconds, with the
    // reason in `refusal`); each is recorded in the activity log.
    bool Authorize(const QByteArray& password, int& wait, QString& refusal);

    // Changing the policy, for a caller that may. The same operations as a hive's.
    qlonglong CreateKey(qlonglong from, const QByteArray& path);
    bool DeleteKey(qlonglong from, const QByteArray& path);
    void WriteValue(qlonglong key, const QByteArray& name, int type, const QByteArray& data);
    void WriteValues(qlonglong key, const QList<QByteArray>& names, int type,
                     const QByteArray& data);
    bool DeleteValue(qlonglong key, const QByteArray& name);
    bool RenameValue(qlonglong key, const QByteArray& name, const QByteArray& newName);
    bool MoveValueAfter(qlonglong key, const QByteArray& name, const QByteArray& after);
    // One transaction of this connection's changes: they land together at Commit, or none of
    // them at Rollback, when the connection goes, or after kIdleTransactionMs without a call.
    // One connection at a time holds one.
    void Begin();
    void Commit();
    void Rollback();

    // Signs a person on for the calling program: with sign-on in use, the logon check on the
    // typed id and password; without it, the default user. Gives the session's token, or an
    // empty one with the refusal in `refusal` and the field to clear in `clear`
    // (LogonOutcome::Clear).
    QString SignOn(const QByteArray& userId, const QByteArray& password, QByteArray& group,
                   QByteArray& user, QString& refusal, int& clear);
    // The session is alive; false when it is not (any more) signed on. `minutes` are those of
    // use today, `left` those of the daily allowance left, or -1 without one.
    bool Alive(const QString& session, int& minutes, int& left);
    void SignOff(const QString& session);
    // One record of the activity log (LogRecordKind), of the session's person, or of nobody
    // with an empty session. False when logging is off or the session is not the caller's.
    bool WriteLog(const QString& session, int kind, const QByteArray& content,
                  const QByteArray& loadTime, const QByteArray& note);
    // The dial-up ("sRASPassword") or online-service ("sAOLPassword") password of the session's
    // group, for a group that goes on line that way.
    QByteArray Secret(const QString& session, const QString& name);

  private:
    struct SignedOn {
        uid_t account = 0;
        QString busName;
        std::string group, user;
        int allowance = 0;  // minutes a day; 0 for no limit
    };

    std::optional<uid_t> callerUid() const;
    bool callerMayWrite() const;
    // Whether the caller may change the policy; says why not to the caller when it may not.
    bool writer();
    // Runs the open transaction's nested loop until its owner ends it; throws to roll back.
    void holdTransaction();
    // The caller's session of that token, or none (and an error reply is sent).
    const SignedOn* callersSession(const QString& token);
    void deny(const QString& why);
    void fail(const std::exception& error);
    void busNameGone(const QString& busName);

    const Clock& clock_;
    std::filesystem::path logFolder_;
    UsageCounter counter_;
    std::map<QString, SignedOn> sessions_;
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    QTimer steps_;
    std::string lastCountFailure_;
    AdminPasswordTries passwordTries_;
    std::set<QString> granted_;  // the bus names that gave the administrator password

    // The transaction in progress: its owner's bus name, the loop that holds it open, how it is
    // to end, and the Commit call that waits for its outcome.
    struct Transaction {
        QString owner;
        QEventLoop* loop = nullptr;
        bool commit = false;
        QDBusMessage commitCall;
        QTimer idle;
    };
    std::unique_ptr<Transaction> transaction_;
};

}  // namespace tarn
