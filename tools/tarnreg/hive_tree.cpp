/*
 * Walks registry keys across stores: on a machine that names a site database, its Tarnview\Admin
 * key is served from the site's store while the rest of the machine hive stays in its own file.
 * requireKey resolves a path part by part, ignoring case, and swaps in siteAdminKey when the part
 * is Admin below the Tarnview key; subkeys makes the same swap when listing. readTree builds
 * export entries from these lookups, and applyEntries writes import entries to each entry's store
 * under nested transactions.
 */
#include "tarnreg/hive_tree.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "settings/hive_file.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"
#include "settings/settings_store.h"
#include "tarnreg/reg_error.h"

namespace tarn::reg {
namespace {

// A child of the root is just its name; otherwise names are joined by a backslash.
std::string childPath(const KeyPath& parent, std::string_view name) {
    return parent.path.empty() ? std::string(name) : parent.path + '\\' + std::string(name);
}

// Whether the Admin key below `key` is the site database's: `key` is the machine's Tarnview key
// and the machine names a site.
bool adminKeyInSite(const KeyPath& key) {
    // siteDatabase() is consulted last, only once the key is the machine's Tarnview key.
    return key.hive == Hive::LocalMachine && equalsIgnoringCase(key.path, kTarnviewRoot) &&
           siteDatabase();
}

// The machine's administrative key in the site database its machine hive names; none when the
// site has none. Whatever the machine's own file still holds there is not in force.
std::optional<FoundKey> siteAdminKey() {
    const auto site = hiveFor(Hive::LocalMachine, kAdminKey);
    const auto admin = site->findKey(kRootKey, kAdminKey);
    if (!admin) {
        return std::nullopt;
    }
    // Takes the case the site stored Admin with, so listings and exports show it as kept;
    // kAdminKey's spelling stays when no match is found.
    std::string spelled = kAdminKey;
    if (const auto root = site->findKey(kRootKey, kTarnviewRoot)) {
        for (const std::string& name : site->subkeyNames(*root)) {
            if (equalsIgnoringCase(name, "Admin")) {
                spelled = std::string(kTarnviewRoot) + '\\' + name;
            }
        }
    }
    return FoundKey{site, *admin, {Hive::LocalMachine, spelled}};
}

void appendTree(const FoundKey& found, std::vector<RegKeyEntry>& out) {
    // Entries read from a store never mark removals.
    RegKeyEntry entry{found.key, false, {}};
    for (HiveValue& value : found.hive->values(found.id)) {
        entry.values.push_back({std::move(value.name), false, value.type, std::move(value.data)});
    }
    out.push_back(std::move(entry));
    // Depth first, so a key comes before everything below it.
    for (const FoundKey& child : subkeys(found)) {
        appendTree(child, out);
    }
}

std::shared_ptr<HiveStore> writableStore(Hive which, std::string_view path) {
    auto store = hiveFor(which, path);
    // Only file stores are checked; a file that can not be written fails here, before any
    // transaction starts.
    if (const auto* file = dynamic_cast<const HiveFile*>(store.get()); file && !file->writable()) {
        throw SettingsError("The settings file " + file->file().string() + " can not be written");
    }
    return store;
}

}  // namespace

std::vector<FoundKey> subkeys(const FoundKey& parent) {
    std::vector<FoundKey> children;
    // When sited, the machine file's own Admin is skipped and the site's is appended last; a site
    // with no Admin leaves the key with none, whatever the file holds.
    const bool sited = adminKeyInSite(parent.key);
    for (const std::string& name : parent.hive->subkeyNames(parent.id)) {
        if (sited && equalsIgnoringCase(name, "Admin")) {
            continue;
        }
        if (const auto child = parent.hive->findKey(parent.id, name)) {
            children.push_back(
                {parent.hive, *child, {parent.key.hive, childPath(parent.key, name)}});
        }
    }
    if (sited) {
        if (auto admin = siteAdminKey()) {
            children.push_back(std::move(*admin));
        }
    }
    return children;
}

FoundKey requireKey(const KeyPath& key) {
    FoundKey found{hiveFor(key.hive, ""), kRootKey, {key.hive, ""}};
    size_t start = 0;
    while (start < key.path.size()) {
        // find gives npos for the last part; min clamps it to the size. For "Admin\Groups" the
        // parts are "Admin" then "Groups".
        const size_t end = std::min(key.path.find('\\', start), key.path.size());
        const std::string_view part = std::string_view(key.path).substr(start, end - start);
        std::optional<FoundKey> child;
        // Case is ignored, so "admin" and "kids" find Admin and Kids.
        if (equalsIgnoringCase(part, "Admin") && adminKeyInSite(found.key)) {
            child = siteAdminKey();
        } else {
            for (const std::string& name : found.hive->subkeyNames(found.id)) {
                if (equalsIgnoringCase(name, part)) {
                    if (const auto id = found.hive->findKey(found.id, name)) {
                        child = FoundKey{found.hive, *id, {key.hive, childPath(found.key, name)}};
                    }
                    // Stops at the first case-insensitive match; if findKey then fails, the key
                    // counts as not found.
                    break;
                }
            }
        }
        if (!child) {
            throw RegError("key not found: " + fullName(key));
        }
        found = std::move(*child);
        // Skips the separator; after the last part start passes the size and the loop ends.
        start = end + 1;
    }
    return found;
}

std::vector<RegKeyEntry> readTree(const KeyPath& key) {
    std::vector<RegKeyEntry> entries;
    appendTree(requireKey(key), entries);
    return entries;
}

// A first pass resolves and checks every entry's store before any change, so an unwritable store
// aborts with nothing written; storeOf[i] is entry i's store.
void applyEntries(const std::vector<RegKeyEntry>& entries) {
    std::vector<std::shared_ptr<HiveStore>> stores;
    std::vector<HiveStore*> storeOf;
    for (const RegKeyEntry& entry : entries) {
        auto store = writableStore(entry.key.hive, entry.key.path);
        // Pointers are compared, so each distinct store appears once and opens one transaction.
        if (std::find(stores.begin(), stores.end(), store) == stores.end()) {
            stores.push_back(store);
        }
        storeOf.push_back(store.get());
    }
    auto applyAll = [&] {
        for (size_t i = 0; i < entries.size(); ++i) {
            const RegKeyEntry& entry = entries[i];
            HiveStore& hive = *storeOf[i];
            if (entry.remove) {
                hive.deleteKey(kRootKey, entry.key.path);
                continue;
            }
            const KeyId id = hive.createKey(kRootKey, entry.key.path);
            for (const RegValueEntry& value : entry.values) {
                if (value.remove) {
                    hive.deleteValue(id, value.name);
                } else {
                    hive.writeValue(id, value.name, value.type, value.data);
                }
            }
        }
    };
    // Each store's transaction holds the next, so the inner ones commit just before the outer
    // one and a failure anywhere in the body leaves every store as it was.
    std::function<void(size_t)> within = [&](size_t index) {
        // With two stores, stores[0]'s transaction runs stores[1]'s, which runs applyAll; with no
        // entries there are no stores and applyAll does nothing.
        if (index == stores.size()) {
            applyAll();
        } else {
            stores[index]->transaction([&] { within(index + 1); });
        }
    };
    within(0);
}

}  // namespace tarn::reg
