/*
 * Implements SettingsStore, the program's access to one opened settings key. Every read and write
 * goes through hive(). hive() is chosen per open_key by hiveFor: for the machine's administrative
 * area it is the site database named by the machine hive's sSiteDatabase value, and otherwise it
 * is the root's hive file. Section operations resolve a subkey of key_ on each call and treat a
 * missing key or section as empty. Values are always stored as string type, with integers and
 * booleans as decimal text parsed back by parseStoredInt.
 */
#include "settings/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>

#include "platform/ascii_case.h"
#include "platform/paths.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"
#include "settings/site_hive.h"

namespace tarn {
namespace {

bool inAdminArea(std::string_view path) {
    // Empty parts are dropped on both sides, so leading, trailing or doubled "\" do not matter.
    // Only the leading parts are compared, ignoring case; a path equal to kAdminKey itself is
    // inside.
    const auto parts = splitKeyPath(path);
    const auto admin = splitKeyPath(kAdminKey);
    return parts.size() >= admin.size() &&
           std::equal(admin.begin(), admin.end(), parts.begin(), equalsIgnoringCase);
}

}  // namespace

std::optional<std::string> siteDatabase() {
    std::error_code missing;
    // The error_code form does not throw. When the check fails, the file counts as absent and no
    // site database is used.
    if (!std::filesystem::exists(machineHiveFile(), missing)) {
        return std::nullopt;
    }
    const auto machine = HiveFile::open(Hive::LocalMachine);
    const auto config = machine->findKey(kRootKey, std::string(kTarnviewRoot) + "\\Config");
    const auto value = config ? machine->readValue(*config, "sSiteDatabase") : std::nullopt;
    if (!value) {
        return std::nullopt;
    }
    if (value->type != kRegString) {
        throw SettingsError("Invalid data type for 'sSiteDatabase'");
    }
    // An empty string counts the same as no value.
    if (value->data.empty()) {
        return std::nullopt;
    }
    return value->data;
}

std::shared_ptr<HiveStore> hiveFor(Hive root, std::string_view path) {
    // Only the machine hive's administrative area ever goes to a site database. When none is
    // named, it falls back to the machine hive file.
    if (root == Hive::LocalMachine && inAdminArea(path)) {
        if (const auto site = siteDatabase()) {
            return SiteHive::open(*site);
        }
    }
    return HiveFile::open(root);
}

std::optional<int> parseStoredInt(std::string_view text) {
    // A bare "0x" has size 2 and falls through to the decimal branch, where it fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::uint32_t value = 0;
        const char* first = text.data() + 2;
        const char* last = text.data() + text.size();
        // Parsing into a 32-bit unsigned value means more than eight significant hex digits fail
        // as out of range. "0xFFFFFFFF" becomes -1 through the cast.
        auto [end, error] = std::from_chars(first, last, value, 16);
        if (error != std::errc() || end != last) {
            return std::nullopt;
        }
        return static_cast<int>(value);  // eight hex digits cover the whole 32-bit range
    }
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // from_chars accepts "-" but not "+", so a single leading "+" is skipped by hand. "+" alone
    // then leaves nothing and gives none, and "+-5" fails.
    if (first != last && *first == '+') {
        ++first;
    }
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value, 10);
    // Trailing text also fails: "12abc" gives none, not 12.
    if (first == last || error != std::errc() || end != last) {
        return std::nullopt;
    }
    return value;
}

SettingsStore::SettingsStore(std::string_view path) {
    // root_ keeps its default, CurrentUser.
    open_key(path, true);
}

SettingsStore::SettingsStore(Hive root, std::string_view path, bool create) : root_(root) {
    open_key(path, create);
}

HiveStore& SettingsStore::hive() const {
    // The hive is opened lazily. This covers set_root, which drops hive_ without opening a key. It
    // is mutable so that const readers can open it.
    if (!hive_) {
        hive_ = HiveFile::open(root_);
    }
    return *hive_;
}

void SettingsStore::set_root(Hive hive) {
    close_key();
    // The same root keeps the hive already chosen, which may be a site database.
    if (hive != root_) {
        root_ = hive;
        hive_.reset();
    }
}

void SettingsStore::close_key() {
    key_.reset();
}

bool SettingsStore::open_key(std::string_view path, bool create) {
    close_key();
    // The store is chosen anew for each path. One SettingsStore can therefore move between a hive
    // file and the site database.
    hive_ = hiveFor(root_, path);
    if (auto existing = hive().findKey(kRootKey, path)) {
        key_ = existing;
        return true;
    }
    // A store that cannot be written gives false rather than attempting creation.
    if (!create || !hive().writable()) {
        return false;
    }
    try {
        key_ = hive().createKey(kRootKey, path);
    } catch (const HiveDamagedError&) {
        throw;
    } catch (const SettingsError&) {
        return false;
    }
    return true;
}

std::optional<KeyId> SettingsStore::section(std::string_view name) const {
    if (!key_) {
        return std::nullopt;
    }
    // Name lookup is relative to the open key, with empty path parts skipped.
    return hive().findKey(*key_, name);
}

std::optional<std::string> SettingsStore::readText(std::string_view sectionName,
                                                   std::string_view name) const {
    auto key = section(sectionName);
    if (!key) {
        return std::nullopt;
    }
    auto value = hive().readValue(*key, name);
    if (!value) {
        return std::nullopt;
    }
    // A value of another type throws instead of returning the fallback.
    if (value->type != kRegString) {
        throw SettingsError("Invalid data type for '" + std::string(name) + "'");
    }
    return std::move(value->data);
}

std::string SettingsStore::read_string(std::string_view sectionName, std::string_view name,
                                       std::string_view fallback) const {
    auto text = readText(sectionName, name);
    return text ? *text : std::string(fallback);
}

int SettingsStore::read_int(std::string_view sectionName, std::string_view name,
                            int fallback) const {
    auto text = readText(sectionName, name);
    if (!text) {
        return fallback;
    }
    // Unparsable text falls back silently. "abc" gives `fallback`, while a non-string value still
    // throws in readText.
    return parseStoredInt(*text).value_or(fallback);
}

bool SettingsStore::read_bool(std::string_view sectionName, std::string_view name,
                              bool fallback) const {
    // Any non-zero integer is true, so "2" and "0x10" read as true.
    return read_int(sectionName, name, fallback ? 1 : 0) != 0;
}

void SettingsStore::writeText(std::string_view sectionName, std::string_view name,
                              std::string_view text) {
    if (!key_) {
        throw SettingsError("Failed to set data for '" + std::string(name) + "'");
    }
    // The section is created on every write when missing. Without an open key, the write throws
    // the same message the hive uses.
    const KeyId target = hive().createKey(*key_, sectionName);
    hive().writeValue(target, name, kRegString, text);
}

void SettingsStore::write_string(std::string_view sectionName, std::string_view name,
                                 std::string_view text) {
    writeText(sectionName, name, text);
}

void SettingsStore::write_int(std::string_view sectionName, std::string_view name, int value) {
    writeText(sectionName, name, std::to_string(value));
}

void SettingsStore::write_bool(std::string_view sectionName, std::string_view name, bool value) {
    writeText(sectionName, name, value ? "1" : "0");
}

void SettingsStore::write_bools(std::string_view sectionName, const std::vector<std::string>& names,
                                bool value) {
    // Nothing to write makes no key, as no write would.
    if (names.empty()) {
        return;
    }
    if (!key_) {
        throw SettingsError("Failed to set data for '" + names[0] + "'");
    }
    // The outer transaction makes the section's creation and writeValues' nested transaction
    // commit as one.
    hive().transaction([&] {
        hive().writeValues(hive().createKey(*key_, sectionName), names, kRegString,
                           value ? "1" : "0");
    });
}

void SettingsStore::list_subkeys(std::vector<std::string>& list) const {
    // With no open key, the list is emptied rather than left as it was.
    list = key_ ? hive().subkeyNames(*key_) : std::vector<std::string>{};
}

void SettingsStore::list_values(std::string_view sectionName,
                                std::vector<std::string>& list) const {
    list.clear();
    append_values(sectionName, list);
}

void SettingsStore::append_values(std::string_view sectionName,
                                  std::vector<std::string>& list) const {
    // Straight into `list`, with room made once: a million names through a second vector, or
    // moved each time the list grows, cost a third more.
    if (auto key = section(sectionName)) {
        list.reserve(list.size() + hive().valueCount(*key));
        hive().eachValueName(*key, [&](std::string_view name) { list.emplace_back(name); });
    }
}

void SettingsStore::each_value(std::string_view sectionName,
                               const std::function<void(std::string_view)>& take) const {
    if (auto key = section(sectionName)) {
        hive().eachValueName(*key, take);
    }
}

bool SettingsStore::delete_value(std::string_view sectionName, std::string_view name) {
    // A missing section gives false without touching the hive.
    const auto key = section(sectionName);
    return key && hive().deleteValue(*key, name);
}

std::optional<std::int64_t> SettingsStore::value_order(std::string_view sectionName,
                                                       std::string_view name) const {
    const auto key = section(sectionName);
    return key ? hive().valueOrder(*key, name) : std::nullopt;
}

bool SettingsStore::rename_value(std::string_view sectionName, std::string_view name,
                                 std::string_view new_name) {
    const auto key = section(sectionName);
    return key && hive().renameValue(*key, name, new_name);
}

bool SettingsStore::move_value_after(std::string_view sectionName, std::string_view name,
                                     std::string_view after) {
    const auto key = section(sectionName);
    return key && hive().moveValueAfter(*key, name, after);
}

std::optional<std::string> SettingsStore::section_stamp(std::string_view sectionName) const {
    if (!key_) {
        return std::nullopt;
    }
    // A missing section passes none, so it still gets a stamp, that of a missing key. It changes
    // once the section appears.
    return hive().changeStamp(section(sectionName));
}

void SettingsStore::erase_section(std::string_view sectionName) {
    if (key_) {
        // The result is ignored: erasing a missing section does nothing.
        hive().deleteKey(*key_, sectionName);
    }
}

std::string SettingsStore::update_string(
    std::string_view sectionName, std::string_view name,
    const std::function<std::string(std::optional<std::string>)>& change) {
    if (!key_) {
        throw SettingsError("Failed to set data for '" + std::string(name) + "'");
    }
    // The section is created outside the update's transaction, so it stays even when `change`
    // throws.
    const KeyId target = hive().createKey(*key_, sectionName);
    return hive().updateValue(target, name, kRegString, [&](const std::optional<HiveValue>& value) {
        // The type check runs inside the transaction. When it throws, the transaction writes
        // nothing.
        if (value && value->type != kRegString) {
            throw SettingsError("Invalid data type for '" + std::string(name) + "'");
        }
        return change(value ? std::optional(value->data) : std::nullopt);
    });
}

void SettingsStore::in_transaction(const std::function<void()>& body) {
    // The transaction belongs to the current store. Once open_key picks another store, writes go
    // outside it.
    hive().transaction(body);
}

}  // namespace tarn
