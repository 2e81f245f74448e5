#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

enum class Hive { CurrentUser, LocalMachine };

// Registry value types, numbered as the registry numbers them so that exported files and
// stored data agree.
enum ValueType : int {
    kRegNone = 0,
    kRegString = 1,
    kRegBinary = 3,
    kRegDword = 4,
};

using KeyId = std::int64_t;
inline constexpr KeyId kRootKey = 0;

// The names of a key path, split at "\"; empty parts are dropped.
std::vector<std::string_view> splitKeyPath(std::string_view path);

struct HiveValue {
    std::string name;
    int type = kRegString;
    std::string data;  // the raw bytes; a dword is four bytes, least significant first
};

// While one lives on this thread, reads of a site database may be answered from what was read
// since the outermost began: the many small reads of a sign-on become a few round trips and one
// look at the settings. A write, or a transaction's end, makes them go to the server again.
class HiveReadScope {
  public:
    HiveReadScope();
    ~HiveReadScope();
    HiveReadScope(const HiveReadScope&) = delete;
    HiveReadScope& operator=(const HiveReadScope&) = delete;

    // The number of the outermost scope alive on this thread, each its own; 0 for none.
    static std::uint64_t current();
};

// A tree of keys holding typed values, wherever it is kept: a hive file on this machine, or a
// site's database shared by many. Key and value names compare without regard to ASCII letter
// case and keep the case they were created with. Subkeys enumerate alphabetically (ignoring
// case), values in creation order. Each write commits durably on its own unless it runs inside
// transaction(). Failures throw SettingsError with the message each operation names.
class HiveStore {
  public:
    virtual ~HiveStore() = default;

    // What the store is, for messages: a file's path, a database's server.
    virtual std::string where() const = 0;
    virtual bool writable() const = 0;

    // Keys by a path of names separated by "\" relative to `from`; empty parts are skipped.
    virtual std::optional<KeyId> findKey(KeyId from, std::string_view path) = 0;
    // Creates what is missing; throws SettingsError("Failed to create key <path>").
    virtual KeyId createKey(KeyId from, std::string_view path) = 0;
    // Deletes the key with everything below it; false when it does not exist.
    virtual bool deleteKey(KeyId from, std::string_view path) = 0;
    virtual std::vector<std::string> subkeyNames(KeyId key) = 0;

    virtual std::optional<HiveValue> readValue(KeyId key, std::string_view name) = 0;
    // Throws SettingsError("Failed to set data for '<name>'").
    virtual void writeValue(KeyId key, std::string_view name, int type, std::string_view data) = 0;
    virtual bool deleteValue(KeyId key, std::string_view name) = 0;
    // A number that orders the values of one key: a value that enumerates later has a larger
    // one. None when the value does not exist.
    virtual std::optional<std::int64_t> valueOrder(KeyId key, std::string_view name) = 0;
    // Gives a value a new name in place: its place in the order and its data stay. False when
    // there is no such value; throws SettingsError when another value has the new name.
    virtual bool renameValue(KeyId key, std::string_view name, std::string_view newName) = 0;
    // Moves value `name` to stand right after `after`, which comes later; the values between
    // move up one place each. False, and nothing moves, unless both exist in that order.
    virtual bool moveValueAfter(KeyId key, std::string_view name, std::string_view after) = 0;
    virtual std::size_t valueCount(KeyId key) = 0;
    std::vector<std::string> valueNames(KeyId key);
    // The same names one by one, each valid only during its call: a million names need not be
    // a million strings.
    virtual void eachValueName(KeyId key, const std::function<void(std::string_view)>& take) = 0;
    virtual std::vector<HiveValue> values(KeyId key) = 0;

    // A text that differs from every earlier one of `key` once a value of it has changed, and
    // from that of every other key of every store, of a missing key (`key` none) too: what was
    // made from a key's values can be kept and named by it, and taken again while it is the
    // same. None when the store keeps no such thing (a hive file): its values must be read.
    virtual std::optional<std::string> changeStamp(std::optional<KeyId> key);

    // Runs `body` as one transaction: everything it wrote commits together, or, when it throws,
    // nothing does. Nested calls join the outer transaction.
    virtual void transaction(const std::function<void()>& body) = 0;

    // Reads value `name` and writes what `change` makes of it (none when it is missing), in one
    // transaction that holds the value against every other writer, of this process or another,
    // until it ends: two writers that count on the same value both count. Gives the data
    // written. A hive file's transactions take its write lock before reading.
    using Change = std::function<std::string(const std::optional<HiveValue>&)>;
    virtual std::string updateValue(KeyId key, std::string_view name, int type,
                                    const Change& change);

    // Writes each of `names` with the same type and data, in order, in one transaction: what a
    // list of a million entries is saved with.
    virtual void writeValues(KeyId key, const std::vector<std::string>& names, int type,
                             std::string_view data);
};

}  // namespace tarn
