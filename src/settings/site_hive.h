#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/hive_store.h"

namespace tarn {

// The administrative area of a site of many machines, kept in a PostgreSQL database that every
// machine's hive names: the same tree of keys and values as a hive file, read and written by
// each machine as it goes, so that an edit made on one is in force on all.
//
// The connection string is libpq's ("host=... dbname=...", or "service=NAME" from
// pg_service.conf); passwords belong in .pgpass or the service file. The tables are made on
// first use and carry a schema version. A failure to reach the server throws SettingsError
// naming it; the connection is tried again at the next operation.
class SiteHive : public HiveStore {
  public:
    // The process-wide connection for `connection`.
    static std::shared_ptr<SiteHive> open(const std::string& connection);

    ~SiteHive() override;
    SiteHive(const SiteHive&) = delete;
    SiteHive& operator=(const SiteHive&) = delete;

    std::string where() const override { return where_; }
    bool writable() const override { return true; }

    std::optional<KeyId> findKey(KeyId from, std::string_view path) override;
    KeyId createKey(KeyId from, std::string_view path) override;
    bool deleteKey(KeyId from, std::string_view path) override;
    std::vector<std::string> subkeyNames(KeyId key) override;

    std::optional<HiveValue> readValue(KeyId key, std::string_view name) override;
    void writeValue(KeyId key, std::string_view name, int type, std::string_view data) override;
    bool deleteValue(KeyId key, std::string_view name) override;
    std::optional<std::int64_t> valueOrder(KeyId key, std::string_view name) override;
    bool renameValue(KeyId key, std::string_view name, std::string_view newName) override;
    bool moveValueAfter(KeyId key, std::string_view name, std::string_view after) override;
    std::size_t valueCount(KeyId key) override;
    void eachValueName(KeyId key, const std::function<void(std::string_view)>& take) override;
    std::vector<HiveValue> values(KeyId key) override;

    // The site's name, the key and its stamp of change: every statement that changes a key's
    // values gives it a new stamp, above every earlier one of the site.
    std::optional<std::string> changeStamp(std::optional<KeyId> key) override;

    void transaction(const std::function<void()>& body) override;
    // Holds the value's row (made for the purpose when missing) until the transaction ends.
    std::string updateValue(KeyId key, std::string_view name, int type,
                            const Change& change) override;
    // One statement for all of them, however many.
    void writeValues(KeyId key, const std::vector<std::string>& names, int type,
                     std::string_view data) override;

  private:
    class Result;
    // What a read scope has read: every key, and the values of the keys it read that hold few.
    struct Snapshot {
        std::uint64_t scope = 0;
        bool keysRead = false;
        // By parent and upper-cased name: each parent's keys in the server's order.
        std::map<std::pair<KeyId, std::string>, std::pair<KeyId, std::string>> keys;
        std::map<KeyId, std::int64_t> stamps;  // of every key, the root too
        std::map<KeyId, std::optional<std::vector<HiveValue>>> values;  // none: too many to keep
    };

    explicit SiteHive(std::string connection);
    void connect();
    // The version of the site's tables; 0 when there are none. Throws SettingsError for a
    // version newer than this program's.
    std::int64_t schemaVersion();
    void createSchema();
    // Runs `sql` with `params` (text, but those marked in `binary`); throws on failure, naming
    // the server when the connection is what failed.
    Result run(const char* sql, const std::vector<std::string_view>& params,
               const std::vector<bool>& binary = {});
    [[noreturn]] void fail(const std::string& what);
    // The snapshot of the read scope alive now; none outside one and inside a transaction, whose
    // reads must see its own writes and locks.
    Snapshot* snapshot();
    // The values of `key` in order, from the snapshot; none outside a read scope and when the
    // key holds too many to keep.
    const std::vector<HiveValue>* keptValues(KeyId key);
    // Everything changed may be read differently now: a write outside a transaction, and every
    // transaction's end, forget the snapshot.
    void forget() { snapshot_ = {}; }

    std::string connection_;
    std::string where_;
    std::string site_;  // the name the site's tables were made with
    PGconn* db_ = nullptr;
    int transactionDepth_ = 0;
    bool reconnecting_ = false;
    Snapshot snapshot_;
};

// How a connection string names its server in a message: the service, or the database, host
// and port; never a password.
std::string describeSiteDatabase(const std::string& connection);

}  // namespace tarn
