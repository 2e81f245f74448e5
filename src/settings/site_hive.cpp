/*
 * Keeps a registry-style tree of keys and named, typed values in a PostgreSQL database through
 * libpq, shared by every machine of a site. SiteHive::open hands out one instance per connection
 * string, and connect() reconnects on demand, then creates or upgrades the tables under an
 * advisory lock and reads the site's name. run() sends each statement with text parameters and
 * binary results, retries once on a fresh connection outside a transaction, and throws
 * QueryFailure, which each public operation rewrites as a SettingsError. Reads inside a
 * HiveReadScope come from a cached snapshot of the key tree, stamps and short value lists, except
 * inside a transaction. Writes call forget() first, and transaction() nests by depth so that only
 * the outermost call sends BEGIN and COMMIT.
 */
#include "settings/site_hive.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/ascii_case.h"
#include "settings/settings_error.h"

namespace tarn {
namespace {

// Version written into tarnview_schema. schemaVersion() refuses a database above it, and
// createSchema() brings a lower one up to it step by step.
constexpr int kSchemaVersion = 2;
// Machines meeting a new database make its tables one at a time.
constexpr char kSchemaLock[] = "7365746976";

// Names compare as the registry compares them: ASCII letters without regard to case, every
// other byte as it is. In the "C" collation upper() changes ASCII letters alone.
#define FOLDED(column) "upper(" column " COLLATE \"C\")"

// Version 1 tables. Key 0 is the root and its own parent. ON DELETE CASCADE makes deleting a key
// drop its subkeys and values. The unique indexes on folded names make names unique per parent or
// key regardless of ASCII case, and every ON CONFLICT below names that same expression so that it
// matches them. A value's id is its place in its key's list.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS tarnview_schema(version integer NOT NULL)",
    "CREATE TABLE IF NOT EXISTS hive_keys("
    " id bigserial PRIMARY KEY,"
    " parent bigint NOT NULL REFERENCES hive_keys(id) ON DELETE CASCADE,"
    " name text NOT NULL)",
    "INSERT INTO hive_keys(id, parent, name) VALUES(0, 0, '') ON CONFLICT DO NOTHING",
    "CREATE UNIQUE INDEX IF NOT EXISTS hive_keys_by_name ON hive_keys(parent, " FOLDED("name") ")",
    "CREATE TABLE IF NOT EXISTS hive_values("
    " id bigserial PRIMARY KEY,"
    " key bigint NOT NULL REFERENCES hive_keys(id) ON DELETE CASCADE,"
    " name text NOT NULL,"
    " type integer NOT NULL,"
    " data bytea NOT NULL)",
    "CREATE UNIQUE INDEX IF NOT EXISTS hive_values_by_name ON hive_values(key, " FOLDED("name") ")",
    "CREATE INDEX IF NOT EXISTS hive_values_in_order ON hive_values(key, id)",
};

// Version 2: each key's stamp of change, taken from one sequence whenever a statement changes
// its values, and the site's own name, so that no two sites' stamps are alike.
constexpr const char* kSchemaStamps[] = {
    "CREATE SEQUENCE hive_stamps",
    "ALTER TABLE hive_keys ADD COLUMN stamp bigint NOT NULL DEFAULT nextval('hive_stamps')",
    "ALTER TABLE tarnview_schema ADD COLUMN site text NOT NULL DEFAULT gen_random_uuid()::text",
    "CREATE FUNCTION hive_values_changed() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
    " IF TG_OP = 'INSERT' THEN"
    "  UPDATE hive_keys SET stamp=nextval('hive_stamps') WHERE id IN (SELECT key FROM new_rows);"
    " ELSIF TG_OP = 'DELETE' THEN"
    "  UPDATE hive_keys SET stamp=nextval('hive_stamps') WHERE id IN (SELECT key FROM old_rows);"
    " ELSE"
    "  UPDATE hive_keys SET stamp=nextval('hive_stamps') WHERE id IN"
    "   (SELECT key FROM new_rows UNION SELECT key FROM old_rows);"
    " END IF;"
    " RETURN NULL; END $$",
    // A trigger that sees the rows a statement changed serves one kind of statement only.
    "CREATE TRIGGER hive_values_inserted AFTER INSERT ON hive_values REFERENCING NEW TABLE AS "
    "new_rows FOR EACH STATEMENT EXECUTE FUNCTION hive_values_changed()",
    "CREATE TRIGGER hive_values_updated AFTER UPDATE ON hive_values REFERENCING OLD TABLE AS "
    "old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION hive_values_changed()",
    "CREATE TRIGGER hive_values_deleted AFTER DELETE ON hive_values REFERENCING OLD TABLE AS "
    "old_rows FOR EACH STATEMENT EXECUTE FUNCTION hive_values_changed()",
};

// A snapshot keeps the values of a key that holds at most this many: a group's or a user's
// record and a short list, not a list of a million entries.
constexpr int kKeptValues = 4096;

// Parameters go to the server as text, so integers travel as decimal strings.
std::string number(std::int64_t value) {
    return std::to_string(value);
}

// A statement the server refused; each operation says what failed in its own words.
struct QueryFailure {
    // Holds the server's own error text from PQresultErrorMessage.
    std::string message;
};

}  // namespace

// One result, freed with it; columns come in binary.
class SiteHive::Result {
  public:
    // Takes ownership of the PGresult and clears it on destruction.
    explicit Result(PGresult* result) : result_(result) {}
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    // Swapping hands the old result to `other`, whose destructor then clears it.
    Result& operator=(Result&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }
    ~Result() { PQclear(result_); }

    const PGresult* get() const { return result_; }
    int rows() const { return PQntuples(result_); }
    bool null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    // Rows a command touched.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    // The view points into the result's memory and is valid only while this Result lives.
    std::string_view bytes(int row, int column) const {
        return {PQgetvalue(result_, row, column),
                static_cast<size_t>(PQgetlength(result_, row, column))};
    }
    // Example: a four-byte column of bytes FF FF FF FE builds 0xFFFFFFFE, and the int32 cast gives
    // -2. Eight-byte values such as count(*) or ids are taken as they stand.
    std::int64_t integer(int row, int column) const {
        // Binary integers come most significant byte first, in four or eight bytes.
        const std::string_view raw = bytes(row, column);
        std::uint64_t value = 0;
        for (const char c : raw) {
            value = value << 8 | static_cast<unsigned char>(c);
        }
        if (raw.size() == 4) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        }
        return static_cast<std::int64_t>(value);
    }

  private:
    PGresult* result_;
};

// Builds a readable name of the database for messages from the parsed connection options, so the
// password never appears. Only non-empty options count. A service name alone stands for the rest,
// and host falls back to hostaddr. Example: "host=db1 dbname=hive port=5433" gives `the site
// database "hive" on db1 port 5433`. A string libpq can't parse gives the plain words.
std::string describeSiteDatabase(const std::string& connection) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        PQfreemem(error);
        return "the site database";
    }
    std::map<std::string, std::string> named;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val) {
            named[option->keyword] = option->val;
        }
    }
    PQconninfoFree(options);
    if (named.contains("service")) {
        return "the site database of service \"" + named["service"] + "\"";
    }
    std::string text = "the site database";
    if (named.contains("dbname")) {
        text += " \"" + named["dbname"] + "\"";
    }
    const std::string host = named.contains("host") ? named["host"] : named["hostaddr"];
    if (!host.empty()) {
        text += " on " + host;
    }
    if (named.contains("port")) {
        text += " port " + named["port"];
    }
    return text;
}

// One instance is kept per exact connection string. A later call reconnects it only if its
// connection has dropped.
std::shared_ptr<SiteHive> SiteHive::open(const std::string& connection) {
    // Kept for the life of the process, as the hive files are: a connection costs far more
    // than the reads of a sign-on.
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<SiteHive>> open;
    const std::lock_guard lock(mutex);
    // operator[] leaves an empty pointer for a new string. If the first connect() throws, the
    // entry stays empty, and the next call builds a new instance.
    if (auto existing = open[connection]) {
        existing->connect();
        return existing;
    }
    std::shared_ptr<SiteHive> hive(new SiteHive(connection));
    hive->connect();
    open[connection] = hive;
    return hive;
}

// where_ is built from the member connection_, not from the parameter that was just moved from.
SiteHive::SiteHive(std::string connection)
    : connection_(std::move(connection)), where_(describeSiteDatabase(connection_)) {}

SiteHive::~SiteHive() {
    PQfinish(db_);
}

// Does nothing while the connection is healthy. Otherwise it opens a new connection, silences
// notices and runs createSchema(), which also loads site_.
void SiteHive::connect() {
    if (db_ && PQstatus(db_) == CONNECTION_OK) {
        return;
    }
    // The statements of an open transaction died with the old connection, so a silent reconnect
    // would lose them. The error goes to the caller instead.
    if (transactionDepth_ > 0) {
        fail("The connection to " + where_ + " was lost");
    }
    forget();
    PQfinish(db_);
    db_ = PQconnectdb(connection_.c_str());
    if (PQstatus(db_) != CONNECTION_OK) {
        fail("Tarnview can not reach " + where_);
    }
    // The server's notices (a table of the schema already there, say) are for no one to read.
    PQsetNoticeProcessor(
        db_, [](void*, const char*) {}, nullptr);
    createSchema();
}

// Throws a SettingsError made of `what`, libpq's last error with its trailing newlines and spaces
// trimmed, and advice to the user.
void SiteHive::fail(const std::string& what) {
    std::string detail = db_ ? PQerrorMessage(db_) : "";
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == ' ')) {
        detail.pop_back();
    }
    throw SettingsError(what + (detail.empty() ? "" : ": " + detail) +
                        ". Check that the server runs and lets this machine in, or ask your "
                        "administrator.");
}

// Returns nullptr outside a read scope (scope 0) and inside a transaction, so that a transaction
// reads its own uncommitted writes from the server. Otherwise the whole key table is loaded once
// per scope.
SiteHive::Snapshot* SiteHive::snapshot() {
    const std::uint64_t scope = HiveReadScope::current();
    if (scope == 0 || transactionDepth_ > 0) {
        return nullptr;
    }
    if (snapshot_.scope != scope || !snapshot_.keysRead) {
        // Read before the snapshot is touched: a new connection forgets it.
        const Result found = run("SELECT id, parent, name, stamp FROM hive_keys", {});
        snapshot_ = {};
        snapshot_.scope = scope;
        for (int row = 0; row < found.rows(); ++row) {
            const KeyId id = found.integer(row, 0);
            snapshot_.stamps[id] = found.integer(row, 3);
            if (id == kRootKey) {
                continue;  // its own parent
            }
            const std::string_view name = found.bytes(row, 2);
            // Keyed by parent and upper-cased name, mapping to the id and the name as stored. The
            // upper-casing matches the ASCII-only folding of the indexes.
            snapshot_.keys[{found.integer(row, 1), upperAscii(name)}] = {id, std::string(name)};
        }
        snapshot_.keysRead = true;
    }
    return &snapshot_;
}

// Caches a key's values in id order, or marks the key as too large. Returns nullptr when there is
// no snapshot or the key holds more than kKeptValues, and the caller then asks the server.
const std::vector<HiveValue>* SiteHive::keptValues(KeyId key) {
    Snapshot* kept = snapshot();
    if (!kept) {
        return nullptr;
    }
    auto entry = kept->values.find(key);
    if (entry == kept->values.end()) {
        // Read before the snapshot is touched: a new connection forgets it.
        const Result found =
            run("SELECT name, type, data FROM hive_values WHERE key=$1 ORDER BY id LIMIT $2",
                {number(key), number(kKeptValues + 1)});
        std::optional<std::vector<HiveValue>> values;
        // LIMIT kKeptValues + 1 shows an overflow without reading the whole list. With 4097 rows
        // an empty optional is stored, so later calls skip both the query and the cache. A key
        // with no values gets an empty vector, not nullptr.
        if (found.rows() <= kKeptValues) {
            values.emplace();
            for (int row = 0; row < found.rows(); ++row) {
                values->push_back({std::string(found.bytes(row, 0)),
                                   static_cast<int>(found.integer(row, 1)),
                                   std::string(found.bytes(row, 2))});
            }
        }
        entry = kept->values.emplace(key, std::move(values)).first;
    }
    return entry->second ? &*entry->second : nullptr;
}

// Returns 0 when the table is missing or empty (max() gives NULL). Throws when the database is
// newer than this code.
std::int64_t SiteHive::schemaVersion() {
    // Asked of the catalog itself, which shows what another machine made a moment ago.
    if (run("SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname=current_schema() AND "
            "tablename='tarnview_schema'",
            {})
            .integer(0, 0) == 0) {
        return 0;
    }
    const Result version = run("SELECT max(version) FROM tarnview_schema", {});
    const std::int64_t found = version.null(0, 0) ? 0 : version.integer(0, 0);
    if (found > kSchemaVersion) {
        throw SettingsError(where_ +
                            " was set up by a newer version of Tarnview (its tables are of "
                            "version " +
                            number(found) + "). Install that version on this machine.");
    }
    return found;
}

// Creates or upgrades the schema inside one transaction. A fresh database runs kSchema, then
// kSchemaStamps, then inserts version 2. A version 1 database runs only kSchemaStamps and updates
// the row to 2.
void SiteHive::createSchema() {
    transaction([&] {
        // Tables of this version are left alone: making them again would lock the tables every
        // machine counts minutes in.
        if (schemaVersion() < kSchemaVersion) {
            // The advisory lock lasts until the transaction ends, so machines meeting an old
            // database upgrade it one at a time.
            run("SELECT pg_advisory_xact_lock($1)", {kSchemaLock});
            // Asked again under the lock: another machine may have finished the upgrade while this
            // one waited.
            const std::int64_t found = schemaVersion();
            if (found == 0) {
                for (const char* sql : kSchema) {
                    run(sql, {});
                }
            }
            if (found < 2) {
                for (const char* sql : kSchemaStamps) {
                    run(sql, {});
                }
            }
            if (found == 0) {
                run("INSERT INTO tarnview_schema(version) VALUES($1)", {number(kSchemaVersion)});
            } else if (found < kSchemaVersion) {
                run("UPDATE tarnview_schema SET version=$1", {number(kSchemaVersion)});
            }
        }
        // Read on every connection, after any upgrade, since changeStamp() puts it in front of
        // every stamp.
        site_ = std::string(run("SELECT site FROM tarnview_schema", {}).bytes(0, 0));
    });
}

// Statements run with the given parameters. Each one is sent as text unless its `binary` flag is
// set, and result columns always come back in binary.
SiteHive::Result SiteHive::run(const char* sql, const std::vector<std::string_view>& params,
                               const std::vector<bool>& binary) {
    // Copied into strings so that each parameter is NUL-terminated, which a string_view need not
    // be.
    std::vector<std::string> owned(params.begin(), params.end());
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (size_t i = 0; i < owned.size(); ++i) {
        values.push_back(owned[i].c_str());
        lengths.push_back(static_cast<int>(owned[i].size()));
        formats.push_back(i < binary.size() && binary[i] ? 1 : 0);
    }
    // Null parameter types let the server infer them. The final 1 asks for binary result columns,
    // which Result::integer decodes.
    Result result(PQexecParams(db_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), 1));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return result;
    }
    if (PQstatus(db_) != CONNECTION_OK) {
        // reconnecting_ stops recursion: connect() runs createSchema(), which calls run() again. A
        // second failure during the retry is thrown, not retried.
        if (transactionDepth_ == 0 && !reconnecting_) {
            // The server went away since the last statement (a restart, say): outside a
            // transaction the statement goes again, once, on a new connection.
            reconnecting_ = true;
            try {
                connect();
                Result again = run(sql, params, binary);
                reconnecting_ = false;
                return again;
            } catch (...) {
                reconnecting_ = false;
                throw;
            }
        }
        fail("The connection to " + where_ + " was lost");
    }
    // The connection is fine, so the server refused this statement.
    throw QueryFailure{PQresultErrorMessage(result.get())};
}

// Walks `path` part by part from `from`, matching names without regard to ASCII case, and returns
// nullopt at the first missing part. A path with no parts returns `from`. Uses the snapshot when
// there is one, otherwise one query per part.
std::optional<KeyId> SiteHive::findKey(KeyId from, std::string_view path) {
    connect();
    try {
        if (Snapshot* kept = snapshot()) {
            KeyId id = from;
            for (const std::string_view part : splitKeyPath(path)) {
                const auto found = kept->keys.find({id, upperAscii(part)});
                if (found == kept->keys.end()) {
                    return std::nullopt;
                }
                id = found->second.first;
            }
            return id;
        }
        KeyId id = from;
        for (const std::string_view part : splitKeyPath(path)) {
            const Result found = run("SELECT id FROM hive_keys WHERE parent=$1 AND " FOLDED(
                                         "name") "=" FOLDED("$2::text"),
                                     {number(id), part});
            if (found.rows() == 0) {
                return std::nullopt;
            }
            id = found.integer(0, 0);
        }
        return id;
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to open key " + std::string(path) + ": " + failure.message);
    }
}

// Returns the key's id, creating any missing parts in one transaction. Parts that already exist
// are reused, so only the missing tail is made.
KeyId SiteHive::createKey(KeyId from, std::string_view path) {
    if (auto existing = findKey(from, path)) {
        return *existing;
    }
    KeyId id = from;
    try {
        transaction([&] {
            for (const std::string_view part : splitKeyPath(path)) {
                // DO NOTHING leaves an existing key, this machine's or another's, in place, and
                // RETURNING would then give no row. That is why the id is always read back by the
                // following SELECT.
                run("INSERT INTO hive_keys(parent, name) VALUES($1, $2) ON CONFLICT (parent, "
                    "(" FOLDED("name") ")) DO NOTHING",
                    {number(id), part});
                const Result found = run("SELECT id FROM hive_keys WHERE parent=$1 AND " FOLDED(
                                             "name") "=" FOLDED("$2::text"),
                                         {number(id), part});
                if (found.rows() == 0) {
                    throw QueryFailure{"key vanished"};
                }
                id = found.integer(0, 0);
            }
        });
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to create key " + std::string(path));
    }
    return id;
}

// Refuses an empty path and the root. The cascade removes every subkey and value below the key.
// Returns false when the key was gone already or another machine deleted it first.
bool SiteHive::deleteKey(KeyId from, std::string_view path) {
    if (splitKeyPath(path).empty()) {
        return false;  // would name `from` itself
    }
    const auto key = findKey(from, path);
    if (!key || *key == kRootKey) {
        return false;
    }
    forget();
    try {
        return run("DELETE FROM hive_keys WHERE id=$1", {number(*key)}).changed() > 0;
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to delete key " + std::string(path));
    }
}

// Lists child key names as stored, ordered by folded name. The root is excluded because it is its
// own parent.
std::vector<std::string> SiteHive::subkeyNames(KeyId key) {
    connect();
    std::vector<std::string> names;
    try {
        if (Snapshot* kept = snapshot()) {
            // ("" sorts first, so lower_bound lands on this parent's first child.) Both the map
            // and the SQL order folded names byte by byte, so the two paths list the same order.
            for (auto at = kept->keys.lower_bound({key, ""});
                 at != kept->keys.end() && at->first.first == key; ++at) {
                names.push_back(at->second.second);
            }
            return names;
        }
        const Result found =
            run("SELECT name FROM hive_keys WHERE parent=$1 AND id<>0 ORDER BY " FOLDED("name"),
                {number(key)});
        for (int row = 0; row < found.rows(); ++row) {
            names.emplace_back(found.bytes(row, 0));
        }
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to list keys of " + where_ + ": " + failure.message);
    }
    return names;
}

// Finds the value whose name matches regardless of ASCII case. The returned name is spelled as
// stored, not as asked.
std::optional<HiveValue> SiteHive::readValue(KeyId key, std::string_view name) {
    connect();
    try {
        if (const auto* values = keptValues(key)) {
            for (const HiveValue& value : *values) {
                if (equalsIgnoringCase(value.name, name)) {
                    return value;
                }
            }
            return std::nullopt;
        }
        const Result found =
            run("SELECT name, type, data FROM hive_values WHERE key=$1 AND " FOLDED(
                    "name") "=" FOLDED("$2::text"),
                {number(key), name});
        if (found.rows() == 0) {
            return std::nullopt;
        }
        return HiveValue{std::string(found.bytes(0, 0)), static_cast<int>(found.integer(0, 1)),
                         std::string(found.bytes(0, 2))};
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to read '" + std::string(name) + "': " + failure.message);
    }
}

// Inserts the value, or replaces the type and data of the one whose name matches regardless of
// case. The existing row keeps its id, so its place, and its stored spelling. Only the data
// travels as binary bytea, and the triggers bump the key's stamp.
void SiteHive::writeValue(KeyId key, std::string_view name, int type, std::string_view data) {
    forget();
    connect();
    try {
        run("INSERT INTO hive_values(key, name, type, data) VALUES($1, $2, $3, $4) "
            "ON CONFLICT (key, (" FOLDED("name") ")) DO UPDATE SET type=excluded.type, "
            "data=excluded.data",
            {number(key), name, number(type), data}, {false, false, false, true});
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to set data for '" + std::string(name) + "'");
    }
}

// Returns false when no value of that name was there.
bool SiteHive::deleteValue(KeyId key, std::string_view name) {
    forget();
    connect();
    try {
        return run("DELETE FROM hive_values WHERE key=$1 AND " FOLDED("name") "=" FOLDED(
                       "$2::text"),
                   {number(key), name})
                   .changed() > 0;
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to delete value '" + std::string(name) + "'");
    }
}

// Returns the value's id, which is its position in the key's list. It always asks the server, so
// inside a transaction it sees that transaction's changes.
std::optional<std::int64_t> SiteHive::valueOrder(KeyId key, std::string_view name) {
    connect();
    try {
        const Result found = run(
            "SELECT id FROM hive_values WHERE key=$1 AND " FOLDED("name") "=" FOLDED("$2::text"),
            {number(key), name});
        return found.rows() > 0 ? std::optional(found.integer(0, 0)) : std::nullopt;
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to read '" + std::string(name) + "': " + failure.message);
    }
}

// Keeps the id, so the value keeps its place. A new name that folds to another value's name breaks
// the unique index and fails.
bool SiteHive::renameValue(KeyId key, std::string_view name, std::string_view newName) {
    forget();
    connect();
    try {
        return run("UPDATE hive_values SET name=$3 WHERE key=$1 AND " FOLDED("name") "=" FOLDED(
                       "$2::text"),
                   {number(key), name, newName})
                   .changed() > 0;
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to rename value '" + std::string(name) + "'");
    }
}

// Moves `name` to just after `after` by shifting ids. Moves go only toward the end: false when
// either value is missing or `after` already comes before or at `name`. Example: values at ids 3,
// 5, 7 with from=3 and to=7 give ids [3, 5, 7]. Then 3 moves to 0, 5 to 3, 7 to 5, and 0 to 7.
bool SiteHive::moveValueAfter(KeyId key, std::string_view name, std::string_view after) {
    bool moved = false;
    try {
        transaction([&] {
            const auto from = valueOrder(key, name);
            const auto to = valueOrder(key, after);
            if (!from || !to || *to <= *from) {
                return;
            }
            // The order is the id: the value leaves its id, each one up to `after` takes the id
            // of the one before it, and the value takes the last one freed.
            std::vector<std::int64_t> ids{*from};
            // Ids come from one sequence across all keys, so the range is limited to this key's
            // rows.
            const Result between =
                run("SELECT id FROM hive_values WHERE key=$1 AND id>$2 AND "
                    "id<=$3 ORDER BY id",
                    {number(key), number(*from), number(*to)});
            for (int row = 0; row < between.rows(); ++row) {
                ids.push_back(between.integer(row, 0));
            }
            const auto setId = [&](std::int64_t id, std::int64_t newId) {
                run("UPDATE hive_values SET id=$2 WHERE id=$1", {number(id), number(newId)});
            };
            // No value is ever given an id below 1, so this one waits at 0 meanwhile.
            setId(*from, 0);
            for (size_t i = 1; i < ids.size(); ++i) {
                setId(ids[i], ids[i - 1]);
            }
            // The parked value takes the largest id freed, which now lies just past `after`'s new
            // id.
            setId(0, ids.back());
            moved = true;
        });
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to move value '" + std::string(name) + "'");
    }
    return moved;
}

// Counts from the cached list when there is one, otherwise with count(*).
std::size_t SiteHive::valueCount(KeyId key) {
    connect();
    try {
        if (const auto* values = keptValues(key)) {
            return values->size();
        }
        const Result found = run("SELECT count(*) FROM hive_values WHERE key=$1", {number(key)});
        return static_cast<std::size_t>(found.integer(0, 0));
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to list values of " + where_ + ": " + failure.message);
    }
}

// Passes each name in list order. The view may point into a Result freed when this returns, so
// `take` must copy what it keeps.
void SiteHive::eachValueName(KeyId key, const std::function<void(std::string_view)>& take) {
    connect();
    try {
        if (const auto* values = keptValues(key)) {
            for (const HiveValue& value : *values) {
                take(value.name);
            }
            return;
        }
        const Result found =
            run("SELECT name FROM hive_values WHERE key=$1 ORDER BY id", {number(key)});
        for (int row = 0; row < found.rows(); ++row) {
            take(found.bytes(row, 0));
        }
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to list values of " + where_ + ": " + failure.message);
    }
}

// Returns the cached list as a copy, or reads all rows in id order.
std::vector<HiveValue> SiteHive::values(KeyId key) {
    connect();
    std::vector<HiveValue> result;
    try {
        if (const auto* values = keptValues(key)) {
            return *values;
        }
        const Result found =
            run("SELECT name, type, data FROM hive_values WHERE key=$1 ORDER BY id", {number(key)});
        for (int row = 0; row < found.rows(); ++row) {
            result.push_back({std::string(found.bytes(row, 0)),
                              static_cast<int>(found.integer(row, 1)),
                              std::string(found.bytes(row, 2))});
        }
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to list values of " + where_ + ": " + failure.message);
    }
    return result;
}

// Builds "site/key/stamp", for example site_ + "/12/845". Any insert, update or delete of the
// key's values moves the stamp, and the site part keeps stamps of different databases apart. No
// key, or a key with no row, gives site_ + "/none".
std::optional<std::string> SiteHive::changeStamp(std::optional<KeyId> key) {
    connect();
    std::optional<std::int64_t> stamp;
    if (key) {
        try {
            // The snapshot's stamp is the one read when the scope began, so it stays fixed for the
            // whole scope.
            if (Snapshot* kept = snapshot(); kept && kept->stamps.contains(*key)) {
                stamp = kept->stamps[*key];
            } else {
                const Result found = run("SELECT stamp FROM hive_keys WHERE id=$1", {number(*key)});
                if (found.rows() > 0) {
                    stamp = found.integer(0, 0);
                }
            }
        } catch (const QueryFailure& failure) {
            throw SettingsError("Failed to read a key of " + where_ + ": " + failure.message);
        }
    }
    // A key gone since it was found holds no values, as one never made holds none.
    return site_ + (stamp ? "/" + number(*key) + "/" + number(*stamp) : "/none");
}

// Read-modify-write of one value under a row lock, so that concurrent writers apply `change` one
// after another. `change` sees nullopt when the value didn't exist before. Its result is written
// with `type` and returned.
std::string SiteHive::updateValue(KeyId key, std::string_view name, int type,
                                  const Change& change) {
    std::string written;
    try {
        transaction([&] {
            const auto locked = [&] {
                return run("SELECT name, type, data FROM hive_values WHERE key=$1 AND " FOLDED(
                               "name") "=" FOLDED("$2::text") " FOR UPDATE",
                           {number(key), name});
            };
            std::optional<HiveValue> current;
            Result row = locked();
            if (row.rows() == 0) {
                // A row of our own, or, when another writer made one first, theirs once they
                // are done: either way it is held from here on.
                const Result made =
                    run("INSERT INTO hive_values(key, name, type, data) VALUES($1, $2, $3, '') ON "
                        "CONFLICT (key, (" FOLDED("name") ")) DO NOTHING RETURNING id",
                        {number(key), name, number(type)});
                // No row means another transaction inserted the name first. DO NOTHING waited for
                // it to finish, and the locked read now takes its row.
                if (made.rows() == 0) {
                    row = locked();
                }
            }
            if (row.rows() > 0) {
                current =
                    HiveValue{std::string(row.bytes(0, 0)), static_cast<int>(row.integer(0, 1)),
                              std::string(row.bytes(0, 2))};
            }
            // When this call inserted the placeholder, `current` stays empty, so the empty data is
            // never passed as a real value.
            written = change(current);
            // Runs inside this transaction, so writeValue's connect() returns at once and its
            // upsert overwrites the placeholder.
            writeValue(key, name, type, written);
        });
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to set data for '" + std::string(name) + "'");
    }
    return written;
}

// Writes the same type and data under many names in one statement. Names without a row are added
// in the order given.
void SiteHive::writeValues(KeyId key, const std::vector<std::string>& names, int type,
                           std::string_view data) {
    forget();
    connect();
    // An array of the server's text form: each name quoted, its quotes and backslashes escaped.
    std::string array = "{";
    for (const std::string& name : names) {
        // Example: names a"b and c give {"a\"b","c"}. No names give {}, which inserts nothing.
        array += array.size() > 1 ? ",\"" : "\"";
        for (const char c : name) {
            if (c == '"' || c == '\\') {
                array += '\\';
            }
            array += c;
        }
        array += '"';
    }
    array += '}';
    try {
        // A name given twice in any letter case is written once, spelled and placed as first
        // given, as one write after another would leave it.
        run("INSERT INTO hive_values(key, name, type, data) SELECT $1, n, $3, $4 FROM (SELECT "
            "DISTINCT ON (" FOLDED("n") ") n, i FROM unnest($2::text[]) WITH ORDINALITY AS "
            "given(n, i) ORDER BY " FOLDED("n") ", i) AS firsts ORDER BY i ON CONFLICT (key, "
            "(" FOLDED("name") ")) DO UPDATE SET type=excluded.type, data=excluded.data",
            {number(key), array, number(type), data}, {false, false, false, true});
    } catch (const QueryFailure&) {
        throw SettingsError("Failed to set data for '" + (names.empty() ? "" : names[0]) + "'");
    }
}

// Runs `body` as one transaction. Nested calls only count depth, so an inner failure propagates
// and the outermost call rolls everything back. QueryFailure becomes a SettingsError, and any
// other exception passes unchanged.
void SiteHive::transaction(const std::function<void()>& body) {
    connect();
    if (transactionDepth_ > 0) {
        ++transactionDepth_;
        try {
            body();
        } catch (...) {
            --transactionDepth_;
            throw;
        }
        --transactionDepth_;
        return;
    }
    try {
        // Depth is still 0 here, so run() may reconnect and retry BEGIN.
        run("BEGIN", {});
    } catch (const QueryFailure& failure) {
        throw SettingsError("Failed to begin a transaction on " + where_ + ": " + failure.message);
    }
    // Set only after BEGIN succeeds. From here on run() and connect() treat a lost connection as
    // fatal.
    transactionDepth_ = 1;
    try {
        body();
        run("COMMIT", {});
        transactionDepth_ = 0;
        // Cached reads are dropped after every outermost commit or rollback.
        forget();
    } catch (...) {
        transactionDepth_ = 0;
        forget();
        // PQexec rather than run(), so that a failing ROLLBACK can't throw over the original
        // exception. On a dead connection the server has already discarded the transaction.
        if (PQstatus(db_) == CONNECTION_OK) {
            PQclear(PQexec(db_, "ROLLBACK"));
        }
        try {
            // Rethrown only to sort it: QueryFailure is rewritten, and all else leaves as thrown.
            throw;
        } catch (const QueryFailure& failure) {
            throw SettingsError("Failed to write to " + where_ + ": " + failure.message);
        }
    }
}

}  // namespace tarn
