/*
 * Serves the machine's policy settings over the system bus. Callers browse keys and values, and
 * may change them when they run as root or as the service's own account, or have given the
 * administrator password. Keys cross the bus as numbers that also name the store they belong to.
 * Writes pass writer(), which keeps an open transaction to its owner; Begin holds that transaction
 * in a nested event loop until Commit, Rollback, the idle timer or the owner leaving the bus ends
 * it. A one-second timer drives the minute counter for signed-on sessions, and busNameGone drops
 * the grants, transactions and sessions of callers that leave.
 */
#include "service/policy_service.h"

#include <pwd.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QEventLoop>
#include <QRandomGenerator>
#include <exception>

#include "log/log_line.h"
#include "log/log_writer.h"
#include "service/admin_password.h"
#include "service/bus_names.h"
#include "service/logon_check.h"
#include "service/stored_passwords.h"
#include "settings/admin_area.h"
#include "settings/admin_values.h"
#include "settings/group_record.h"
#include "settings/hive_file.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"
#include "settings/settings_store.h"

namespace tarn {
namespace {

// The bytes are copied as they are, with no encoding step, so names and data that are not UTF-8
// cross unchanged.
QByteArray bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A key as the bus names it: the store's own number, doubled, and one more for a key of the
// site database, so that the keys of the machine's file and of its site never meet.
struct StoreKey {
    std::shared_ptr<HiveStore> store;
    // The store's own key number, not the number sent on the bus.
    KeyId id = kRootKey;
    bool site = false;
};

qlonglong busKey(KeyId id, bool site) {
    // Key 5 of the machine's file crosses as 10, and key 5 of the site database as 11.
    return id * 2 + (site ? 1 : 0);
}

bool isSite(const std::shared_ptr<HiveStore>& store) {
    // A store is the site's when it is not the machine's own hive file.
    return store.get() != HiveFile::open(Hive::LocalMachine).get();
}

StoreKey storeKey(qlonglong key) {
    // The low bit chooses the store and shifting it off gives back the store's number, so 11 is
    // key 5 of the site.
    const bool site = (key & 1) != 0;
    auto store = site ? hiveFor(Hive::LocalMachine, kAdminKey) : HiveFile::open(Hive::LocalMachine);
    // An odd number names a site store, but if the administrative area now resolves to the machine
    // file itself, there is no site for it to reach.
    if (site && !isSite(store)) {
        throw SettingsError("The machine no longer names a site database.");
    }
    return {std::move(store), key >> 1, site};
}

// Where a path from `from` leads: from the root, the store the path belongs to (the site's for
// the administrative area of a machine that names one).
StoreKey startKey(qlonglong from, const std::string& path) {
    // A non-zero `from` is a bus key and the path goes on from it; zero stands for the root, and
    // the path itself chooses the store.
    if (from != 0) {
        return storeKey(from);
    }
    StoreKey start;
    start.store = hiveFor(Hive::LocalMachine, path);
    start.site = isSite(start.store);
    return start;
}

// Thrown out of a transaction's body to roll it back.
struct RolledBack {};

std::string accountName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    // When the account has no entry or the lookup fails, for instance when the entry does not fit
    // the 4096-byte buffer, the numeric uid stands in for the name.
    if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

// A field of a record as a caller sent it, with its line breaks and other control characters
// escaped: one record is one line, whatever a page put in its address.
std::string recordField(const QByteArray& bytes) {
    std::string field;
    field.reserve(static_cast<std::size_t>(bytes.size()));
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // A newline (0x0A) becomes %0A and DEL becomes %7F; bytes from 0x80 up pass through
        // unchanged.
        if (byte < 0x20 || byte == 0x7f) {
            constexpr char kHex[] = "0123456789ABCDEF";
            field += '%';
            field += kHex[byte >> 4];
            field += kHex[byte & 0xf];
        } else {
            field += c;
        }
    }
    return field;
}

QString newToken() {
    QString token;
    // Four 32-bit numbers from the system generator, each written as eight hex digits padded with
    // zeros, make a 32-character token.
    for (int i = 0; i < 4; ++i) {
        token +=
            QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, u'0');
    }
    return token;
}

}  // namespace

PolicyService::PolicyService(const Clock& clock, std::filesystem::path logFolder, QObject* parent)
    : QObject(parent),
      clock_(clock),
      logFolder_(std::move(logFolder)),
      counter_(clock),
      steps_(this),
      passwordTries_(clock) {
    // The machine's policy is the one this service keeps, whatever this account's own hive says.
    pinAdminAreaToMachine();
    // The timer is only connected here; serve starts it once the service is on the bus.
    connect(&steps_, &QTimer::timeout, this, &PolicyService::countStep);
}

PolicyService::~PolicyService() = default;

bool PolicyService::serve(QDBusConnection bus, QString& error) {
    // The types are registered before the object is exported, so the bus library knows its slots'
    // argument types.
    registerBusTypes();
    if (!bus.registerObject(QString::fromLatin1(bus::kPath), this,
                            QDBusConnection::ExportAllSlots)) {
        error = QStringLiteral("the service's object could not be put on the bus");
        return false;
    }
    if (!bus.registerService(QString::fromLatin1(bus::kService))) {
        error = bus.lastError().message();
        return false;
    }
    // The watcher starts with no names. Names are added as callers get grants, open transactions
    // or sign on, and each one's leaving calls busNameGone.
    watcher_ = std::make_unique<QDBusServiceWatcher>(QString(), bus,
                                                     QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            &PolicyService::busNameGone);
    // countStep runs every second from here on.
    steps_.start(1000);
    return true;
}

void PolicyService::countStep() {
    try {
        // Minutes wait while an administrator's transaction is open: they would go or stay
        // with it.
        const auto failure = counter_.step(!transaction_);
        // Said once, not every second while a server is away.
        if (failure && *failure != lastCountFailure_) {
            qWarning("tarnviewd: minutes could not be added: %s", failure->c_str());
        }
        // An empty string clears the last failure, so the same failure is reported again once a
        // step has succeeded in between.
        lastCountFailure_ = failure.value_or("");
    } catch (const std::exception& error) {
        qWarning("tarnviewd: counting failed: %s", error.what());
    }
}

std::optional<uid_t> PolicyService::callerUid() const {
    // Without a bus call there is no caller to name.
    if (!calledFromDBus()) {
        return std::nullopt;
    }
    // The bus daemon is asked which account owns the caller's unique name.
    const auto reply = connection().interface()->serviceUid(message().service());
    if (!reply.isValid()) {
        return std::nullopt;
    }
    return static_cast<uid_t>(reply.value());
}

bool PolicyService::callerMayWrite() const {
    // A grant from Authorize lasts as long as the caller's bus name does. Without one, only root
    // or the account this service runs as may write.
    if (calledFromDBus() && granted_.count(message().service())) {
        return true;
    }
    const auto uid = callerUid();
    return uid && (*uid == 0 || *uid == ::geteuid());
}

bool PolicyService::writer() {
    if (!callerMayWrite()) {
        deny(QStringLiteral(
            "Changing the policy takes the administrator password, or root. Nothing was "
            "changed."));
        return false;
    }
    if (transaction_) {
        if (transaction_->owner != message().service()) {
            // Its changes would otherwise land, or not, with another's.
            deny(
                QStringLiteral("Another administrator is changing the policy. Nothing was "
                               "changed; try again in a moment."));
            return false;
        }
        // Each call from the owner restarts the idle timer, so an open transaction lasts as long
        // as its owner keeps calling.
        transaction_->idle.start();
    }
    return true;
}

void PolicyService::deny(const QString& why) {
    // Outside a bus call there is no one to reply to, so the refusal is dropped.
    if (calledFromDBus()) {
        sendErrorReply(QString::fromLatin1(bus::kDenied), why);
    }
}

void PolicyService::fail(const std::exception& error) {
    if (calledFromDBus()) {
        sendErrorReply(QString::fromLatin1(bus::kFailed), QString::fromUtf8(error.what()));
    }
}

const PolicyService::SignedOn* PolicyService::callersSession(const QString& token) {
    const auto found = sessions_.find(token);
    // A token is its program's alone: another connection, another account, is refused, however
    // it came by the number.
    if (found == sessions_.end() || !calledFromDBus() ||
        found->second.busName != message().service()) {
        deny(QStringLiteral("This session is not signed on."));
        return nullptr;
    }
    return &found->second;
}

void PolicyService::busNameGone(const QString& busName) {
    // A grant ends with the bus name it was given to.
    granted_.erase(busName);
    if (transaction_ && transaction_->owner == busName && transaction_->loop) {
        transaction_->loop->quit();  // rolled back: its owner can no longer commit it
    }
    // erase returns the element after the one removed, so the loop keeps its place while dropping
    // every session of this name.
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (it->second.busName == busName) {
            // Each session stops counting minutes before it is dropped.
            counter_.end(it->first.toStdString());
            it = sessions_.erase(it);
        } else {
            ++it;
        }
    }
}

bool PolicyService::FindKey(qlonglong from, const QByteArray& path, qlonglong& key) {
    try {
        const std::string names = path.toStdString();
        // The whole path is resolved in the one store that startKey chooses. A missing key answers
        // false with no error, and a throw answers with a Failed error.
        const StoreKey start = startKey(from, names);
        const auto found = start.store->findKey(start.id, names);
        if (!found) {
            return false;
        }
        key = busKey(*found, start.site);
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

QList<QByteArray> PolicyService::SubkeyNames(qlonglong key) {
    QList<QByteArray> names;
    try {
        const StoreKey at = storeKey(key);
        for (const std::string& name : at.store->subkeyNames(at.id)) {
            names.append(bytes(name));
        }
    } catch (const std::exception& error) {
        fail(error);
    }
    return names;
}

bool PolicyService::ReadValue(qlonglong key, const QByteArray& name, int& type, QByteArray& data) {
    try {
        const std::string valueName = name.toStdString();
        // To a caller who may not write, a stored password reads as absent, the same answer as a
        // value that does not exist.
        if (isStoredPassword(valueName) && !callerMayWrite()) {
            return false;
        }
        const StoreKey at = storeKey(key);
        const auto value = at.store->readValue(at.id, valueName);
        if (!value) {
            return false;
        }
        type = value->type;
        data = bytes(value->data);
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

QList<BusValue> PolicyService::Values(qlonglong key) {
    QList<BusValue> values;
    try {
        // Stored passwords are left out of the list for callers who may not write.
        const bool passwords = callerMayWrite();
        const StoreKey at = storeKey(key);
        for (const HiveValue& value : at.store->values(at.id)) {
            if (passwords || !isStoredPassword(value.name)) {
                values.append({bytes(value.name), value.type, bytes(value.data)});
            }
        }
    } catch (const std::exception& error) {
        fail(error);
    }
    return values;
}

QList<QByteArray> PolicyService::ValueNames(qlonglong key, qulonglong first, qulonglong count) {
    QList<QByteArray> names;
    try {
        const bool passwords = callerMayWrite();
        const StoreKey at = storeKey(key);
        qulonglong index = 0;
        at.store->eachValueName(at.id, [&](std::string_view name) {
            if (!passwords && isStoredPassword(name)) {
                return;
            }
            // `index` counts only the names this caller may see. With first 2 and count 3, the
            // visible names numbered 2, 3 and 4 are returned. Comparing index - first with count
            // avoids adding first and count.
            if (index >= first && index - first < count) {
                names.append(bytes(name));
            }
            ++index;
        });
    } catch (const std::exception& error) {
        fail(error);
    }
    return names;
}

qulonglong PolicyService::ValueCount(qlonglong key) {
    try {
        const StoreKey at = storeKey(key);
        std::size_t count = at.store->valueCount(at.id);
        // Each stored password present in this key is taken off the count, so the count matches
        // what ValueNames lists to the same caller.
        if (!callerMayWrite()) {
            for (const std::string_view password : kStoredPasswords) {
                count -= at.store->valueOrder(at.id, password) ? 1 : 0;
            }
        }
        return count;
    } catch (const std::exception& error) {
        fail(error);
        return 0;
    }
}

bool PolicyService::ValueOrder(qlonglong key, const QByteArray& name, qlonglong& order) {
    try {
        const std::string valueName = name.toStdString();
        if (isStoredPassword(valueName) && !callerMayWrite()) {
            return false;
        }
        const StoreKey at = storeKey(key);
        const auto found = at.store->valueOrder(at.id, valueName);
        if (!found) {
            return false;
        }
        order = *found;
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

bool PolicyService::ChangeStamp(bool ofKey, qlonglong key, QString& stamp) {
    try {
        // A missing key's stamp is asked of the administrative area's store.
        const StoreKey at =
            ofKey ? storeKey(key) : StoreKey{hiveFor(Hive::LocalMachine, kAdminKey), kRootKey};
        // With no key, the store is asked for its own stamp (nullopt) instead of a key's.
        const auto found =
            at.store->changeStamp(ofKey ? std::optional<KeyId>(at.id) : std::nullopt);
        if (!found) {
            return false;
        }
        stamp = QString::fromStdString(*found);
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

bool PolicyService::MayWrite() {
    // Applies the same rule writer() does, without its check for another owner's transaction.
    return callerMayWrite();
}

bool PolicyService::Authorize(const QByteArray& password, int& wait, QString& refusal) {
    try {
        const auto uid = callerUid();
        if (!uid) {
            deny(QStringLiteral("The bus did not say who is calling."));
            return false;
        }
        // The wait is checked before the stored hash is read, so during a wait no try is compared
        // or counted.
        wait = static_cast<int>(passwordTries_.wait().count());
        if (wait > 0) {
            refusal = QStringLiteral("Too many wrong administrator passwords. Try again in %1 %2.")
                          .arg(wait)
                          .arg(wait == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
            return false;
        }
        const std::string stored =
            readSetting(*openAdminKey(kAdminKey, false), "", admin::sSecPass);
        // The hash of an empty password is itself empty, so without this refusal an empty stored
        // value would match an empty password.
        if (stored.empty()) {
            refusal = QStringLiteral(
                "This machine has no administrator password, so only root may change its "
                "policy.");
            return false;
        }
        if (HashAdminPassword(password.toStdString()) != stored) {
            LogRecord record;
            record.kind = LogRecordKind::Notice;
            record.text = "Wrong administrator password";
            // The wrong try is logged under the caller's account name before it is counted. wait
            // then reports the new delay, 1 second after the first wrong password.
            WriteRecordTo({logFile(), accountName(*uid)}, record, {}, clock_);
            passwordTries_.failed();
            wait = static_cast<int>(passwordTries_.wait().count());
            refusal = QString::fromLatin1(kIncorrectPasswordMessage);
            return false;
        }
        passwordTries_.succeeded();
        // The grant belongs to this bus name, and busNameGone removes it when that name leaves the
        // bus.
        granted_.insert(message().service());
        watcher_->addWatchedService(message().service());
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

qlonglong PolicyService::CreateKey(qlonglong from, const QByteArray& path) {
    try {
        if (!writer()) {
            return 0;
        }
        const std::string names = path.toStdString();
        const StoreKey start = startKey(from, names);
        // The new key's number is built from the store the path led to, so later calls with it
        // reach the same store.
        return busKey(start.store->createKey(start.id, names), start.site);
    } catch (const std::exception& error) {
        fail(error);
        return 0;
    }
}

bool PolicyService::DeleteKey(qlonglong from, const QByteArray& path) {
    try {
        if (!writer()) {
            return false;
        }
        const std::string names = path.toStdString();
        const StoreKey start = startKey(from, names);
        return start.store->deleteKey(start.id, names);
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

void PolicyService::WriteValue(qlonglong key, const QByteArray& name, int type,
                               const QByteArray& data) {
    try {
        if (writer()) {
            const StoreKey at = storeKey(key);
            // WriteValue returns nothing; a refusal or a failure still reaches the caller as an
            // error reply from deny or fail.
            at.store->writeValue(at.id, name.toStdString(), type, data.toStdString());
        }
    } catch (const std::exception& error) {
        fail(error);
    }
}

void PolicyService::WriteValues(qlonglong key, const QList<QByteArray>& names, int type,
                                const QByteArray& data) {
    try {
        if (writer()) {
            std::vector<std::string> all;
            all.reserve(static_cast<std::size_t>(names.size()));
            for (const QByteArray& name : names) {
                all.push_back(name.toStdString());
            }
            const StoreKey at = storeKey(key);
            // All the names get the same type and data in one call to the store.
            at.store->writeValues(at.id, all, type, data.toStdString());
        }
    } catch (const std::exception& error) {
        fail(error);
    }
}

bool PolicyService::DeleteValue(qlonglong key, const QByteArray& name) {
    try {
        if (!writer()) {
            return false;
        }
        const StoreKey at = storeKey(key);
        return at.store->deleteValue(at.id, name.toStdString());
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

bool PolicyService::RenameValue(qlonglong key, const QByteArray& name, const QByteArray& newName) {
    try {
        if (!writer()) {
            return false;
        }
        const StoreKey at = storeKey(key);
        return at.store->renameValue(at.id, name.toStdString(), newName.toStdString());
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

bool PolicyService::MoveValueAfter(qlonglong key, const QByteArray& name, const QByteArray& after) {
    try {
        if (!writer()) {
            return false;
        }
        const StoreKey at = storeKey(key);
        return at.store->moveValueAfter(at.id, name.toStdString(), after.toStdString());
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

void PolicyService::Begin() {
    if (!writer()) {
        return;
    }
    // writer() has already refused any other owner, so an open transaction here belongs to this
    // caller.
    if (transaction_) {
        deny(QStringLiteral("This connection's transaction is open already."));
        return;
    }
    transaction_ = std::make_unique<Transaction>();
    transaction_->owner = message().service();
    // The owner is watched so that its leaving the bus quits the loop below and rolls the
    // transaction back.
    watcher_->addWatchedService(transaction_->owner);
    // The call is answered now; the transaction stays open in a loop of its own while this
    // service answers every other call, until its owner ends it.
    QDBusConnection bus = connection();
    // The reply to Begin is sent by hand before the nested loop starts; with a delayed reply, Qt
    // sends none of its own when this slot returns.
    setDelayedReply(true);
    bus.send(message().createReply());
    std::optional<std::string> failure;
    try {
        const auto file = HiveFile::open(Hive::LocalMachine);
        const auto admin = hiveFor(Hive::LocalMachine, kAdminKey);
        // The machine file's transaction wraps the administrative area's when that area lives in
        // another store, so a throw from holdTransaction leaves through both.
        file->transaction([&] {
            if (admin != file) {
                admin->transaction([&] { holdTransaction(); });
            } else {
                holdTransaction();
            }
        });
    } catch (const RolledBack&) {
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // A Commit waits for what became of it.
    const QDBusMessage commit = transaction_->commitCall;
    // The transaction is cleared before any reply is sent, so the next Begin and countStep find
    // none.
    transaction_.reset();
    // commitCall holds a method call only when Commit ended the loop. After a rollback, an idle
    // timeout or the owner leaving, no reply is owed.
    if (commit.type() == QDBusMessage::MethodCallMessage) {
        bus.send(failure ? commit.createErrorReply(QString::fromLatin1(bus::kFailed),
                                                   QString::fromStdString(*failure))
                         : commit.createReply());
    }
}

void PolicyService::holdTransaction() {
    // The loop runs inside Begin's call, so every other bus call is served from within it while
    // the stores' transactions stay open.
    QEventLoop loop;
    transaction_->loop = &loop;
    transaction_->idle.setSingleShot(true);
    connect(&transaction_->idle, &QTimer::timeout, &loop, &QEventLoop::quit);
    // kIdleTransactionMs without a call from the owner quits the loop, and because commit is still
    // false the transaction rolls back.
    transaction_->idle.start(kIdleTransactionMs);
    loop.exec();
    transaction_->loop = nullptr;
    transaction_->idle.stop();
    // Only Commit sets commit; Rollback, the idle timer and busNameGone merely quit the loop.
    if (!transaction_->commit) {
        throw RolledBack{};
    }
}

void PolicyService::Commit() {
    // Only the owner may end its transaction, and only while the loop runs; loop is cleared as the
    // loop ends.
    if (!transaction_ || !calledFromDBus() || transaction_->owner != message().service() ||
        !transaction_->loop) {
        deny(QStringLiteral("This connection has no transaction open."));
        return;
    }
    transaction_->commit = true;
    // Commit's reply waits until Begin knows whether the stores' commit succeeded.
    setDelayedReply(true);
    transaction_->commitCall = message();
    transaction_->loop->quit();
}

void PolicyService::Rollback() {
    if (!transaction_ || !calledFromDBus() || transaction_->owner != message().service() ||
        !transaction_->loop) {
        deny(QStringLiteral("This connection has no transaction open."));
        return;
    }
    transaction_->loop->quit();
}

QString PolicyService::SignOn(const QByteArray& userId, const QByteArray& password,
                              QByteArray& group, QByteArray& user, QString& refusal, int& clear) {
    try {
        const auto uid = callerUid();
        if (!uid) {
            deny(QStringLiteral("The bus did not say who is calling."));
            return {};
        }
        LogonOutcome outcome;
        // With logons off, every caller signs on as the default user of the default group.
        if (readSetting(*openAdminKey(kAdminKey, false), "", admin::bUseLogon)) {
            outcome = checkLogon(userId.toStdString(), password.toStdString(), clock_.today());
        } else {
            outcome = {true, kDefaultGroup, kDefaultUser, "", LogonOutcome::Clear::None};
        }
        if (!outcome.ok) {
            refusal = QString::fromStdString(outcome.message);
            clear = static_cast<int>(outcome.clear);
            return {};
        }
        const QString token = newToken();
        // The allowance in force is the one of the sign-on, as the rest of the group's policy.
        const int allowance = readGroupPolicy(outcome.group).iGroupMaxUsage;
        // The session keeps the caller's uid and bus name; callersSession later accepts the token
        // only from this same bus name.
        sessions_[token] = {*uid, message().service(), outcome.group, outcome.userId, allowance};
        // Watching the name lets busNameGone end the session if its program leaves the bus without
        // signing off.
        watcher_->addWatchedService(message().service());
        counter_.start(token.toStdString(), outcome.group, outcome.userId);
        group = bytes(outcome.group);
        user = bytes(outcome.userId);
        clear = static_cast<int>(LogonOutcome::Clear::None);
        return token;
    } catch (const std::exception& error) {
        fail(error);
        return {};
    }
}

bool PolicyService::Alive(const QString& session, int& minutes, int& left) {
    try {
        const SignedOn* signedOn = callersSession(session);
        if (!signedOn) {
            return false;
        }
        const std::string token = session.toStdString();
        counter_.alive(token);
        minutes = counter_.minutesToday(token);
        // With an allowance of 60 and 45 minutes counted, left is 15. Past the allowance it stays
        // 0, and -1 means the group has no allowance.
        left = signedOn->allowance > 0 ? std::max(signedOn->allowance - minutes, 0) : -1;
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

void PolicyService::SignOff(const QString& session) {
    // A token that is not this caller's is refused by callersSession, and nothing ends.
    if (callersSession(session)) {
        counter_.end(session.toStdString());
        sessions_.erase(session);
    }
}

bool PolicyService::WriteLog(const QString& session, int kind, const QByteArray& content,
                             const QByteArray& loadTime, const QByteArray& note) {
    try {
        const auto uid = callerUid();
        // The kind must lie in the LogRecordKind range from Visit to Notice.
        if (!uid || kind < static_cast<int>(LogRecordKind::Visit) ||
            kind > static_cast<int>(LogRecordKind::Notice)) {
            deny(QStringLiteral("No such record."));
            return false;
        }
        LogIdentity identity;
        // Without a session, the record carries no group or user, only the account name. A session
        // that is given must be this caller's own.
        if (!session.isEmpty()) {
            const SignedOn* signedOn = callersSession(session);
            if (!signedOn) {
                return false;
            }
            identity = {signedOn->group, signedOn->user};
        }
        const std::string recordText = recordField(content);
        const std::string recordLoadTime = recordField(loadTime);
        const std::string recordNote = recordField(note);
        LogRecord record;
        record.kind = static_cast<LogRecordKind>(kind);
        record.text = recordText;
        record.loadTime = recordLoadTime;
        record.note = recordNote;
        // A failed write is rethrown as a SettingsError, which the catch below turns into a Failed
        // error reply.
        if (const auto failure =
                WriteRecordTo({logFile(), accountName(*uid)}, record, identity, clock_)) {
            throw SettingsError(*failure);
        }
        return true;
    } catch (const std::exception& error) {
        fail(error);
        return false;
    }
}

QByteArray PolicyService::Secret(const QString& session, const QString& name) {
    try {
        const SignedOn* signedOn = callersSession(session);
        if (!signedOn) {
            return {};
        }
        const GroupRecord policy = readGroupPolicy(signedOn->group);
        // Each secret is given only when the session's group has the matching connection flag on;
        // any other name, or a flag that is off, is denied.
        if (name == QLatin1String("sRASPassword") && policy.bGroupRASFlag) {
            return bytes(policy.sRASPassword);
        }
        if (name == QLatin1String("sAOLPassword") && policy.bGroupAOLFlag) {
            return bytes(policy.sAOLPassword);
        }
        deny(QStringLiteral("The group of this session does not go on line that way."));
    } catch (const std::exception& error) {
        fail(error);
    }
    return {};
}

}  // namespace tarn
