/*
 * Carries out the tarnreg commands over the key lookup of hive_tree: query, set, delete, export
 * and import. Reads go through requireKey, so a missing key or value throws RegError naming the
 * key in full. Set encodes the text by its type first, then creates the key path in the store
 * hiveFor picks and writes inside that store's transaction, so bad data fails before any store is
 * touched. Export writes readTree's entries to a file; import parses a file and hands every entry
 * to applyEntries at once.
 */
#include "tarnreg/commands.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "settings/settings_store.h"
#include "tarnreg/hive_tree.h"
#include "tarnreg/reg_error.h"
#include "tarnreg/reg_reader.h"
#include "tarnreg/reg_writer.h"
#include "tarnreg/value_data.h"

namespace tarn::reg {
namespace {

// An empty name is the key's default value, shown as (Default); any other is quoted, as
// 'sPassword'.
std::string valueLabel(std::string_view name) {
    return name.empty() ? "(Default)" : "'" + std::string(name) + "'";
}

// Data as one line of a listing.
std::string displayData(const HiveValue& value) {
    // A string is shown as it is only when it fits on one line; otherwise, and for any value
    // dwordOf does not read as a number, its bytes are shown as hex.
    if (value.type == kRegString && isSingleLineText(value.data)) {
        return value.data;
    }
    if (const auto number = dwordOf(value.type, value.data)) {
        return std::to_string(*number);
    }
    return formatHexBytes(value.data);
}

std::string readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw RegError("can not read " + file.string() + ": " + std::strerror(errno));
    }
    // Reads to the end of the file; only bad() marks a read error, since reaching the end is the
    // normal stop.
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        throw RegError("can not read " + file.string());
    }
    return bytes;
}

void writeWholeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        throw RegError("can not write " + file.string() + ": " + std::strerror(errno));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, and a write error may show only then, so the stream is checked
    // after close.
    out.close();
    if (!out) {
        throw RegError("can not write " + file.string());
    }
}

// Turns command-line text into stored bytes: a dword from decimal or 0x-hex through dwordBytes,
// binary from comma-separated hex, and any other type as the text's bytes unchanged.
std::string encodeData(int type, std::string_view data) {
    if (type == kRegDword) {
        const auto number = parseDword(data);
        if (!number) {
            throw RegError("bad dword data '" + std::string(data) +
                           "': expected a number from 0 to 4294967295, decimal or 0x-hex");
        }
        return dwordBytes(*number);
    }
    if (type == kRegBinary) {
        const auto bytes = parseHexBytes(data);
        if (!bytes) {
            throw RegError("bad binary data '" + std::string(data) +
                           "': expected hexadecimal bytes separated by commas, such as 01,02,ff");
        }
        return *bytes;
    }
    return std::string(data);
}

}  // namespace

void queryValue(const KeyPath& key, std::string_view name, std::ostream& out) {
    const FoundKey found = requireKey(key);
    const auto value = found.hive->readValue(found.id, name);
    if (!value) {
        throw RegError("value " + valueLabel(name) + " not found in " + fullName(found.key));
    }
    // Unlike the listing, a string value is printed raw even when it spans lines; a dword prints
    // as decimal, as "60".
    out << (value->type == kRegString ? value->data : displayData(*value)) << '\n';
}

// Prints the key's full name, one line per value with name, type and data, then the full name of
// each subkey; the blank line comes only when there are subkeys.
void queryKey(const KeyPath& key, std::ostream& out) {
    const FoundKey found = requireKey(key);
    out << fullName(found.key) << '\n';
    for (const HiveValue& value : found.hive->values(found.id)) {
        out << "    " << (value.name.empty() ? "(Default)" : value.name) << "    "
            << typeName(value.type) << "    " << displayData(value) << '\n';
    }
    const std::vector<FoundKey> children = subkeys(found);
    if (!children.empty()) {
        out << '\n';
    }
    for (const FoundKey& child : children) {
        out << fullName(child.key) << '\n';
    }
}

void setValue(const KeyPath& key, std::string_view name, int type, std::string_view data) {
    const std::string bytes = encodeData(type, data);
    // The path goes to hiveFor as well as the hive, so the chosen store can depend on where below
    // the hive the key lies.
    auto hive = hiveFor(key.hive, key.path);
    // Set does not go through requireKey: the key need not exist beforehand.
    hive->transaction(
        [&] { hive->writeValue(hive->createKey(kRootKey, key.path), name, type, bytes); });
}

void deleteValue(const KeyPath& key, std::string_view name) {
    const FoundKey found = requireKey(key);
    if (!found.hive->deleteValue(found.id, name)) {
        throw RegError("value " + valueLabel(name) + " not found in " + fullName(found.key));
    }
}

void deleteKey(const KeyPath& key) {
    // An empty path is the hive's root.
    if (key.path.empty()) {
        throw RegError("the root key " + fullName(key) + " can not be deleted");
    }
    const FoundKey found = requireKey(key);
    // Deletes by the path as found, spelled as its names were created, not as typed.
    found.hive->deleteKey(kRootKey, found.key.path);
}

void exportKey(const KeyPath& key, RegFormat format, const std::filesystem::path& file) {
    writeWholeFile(file, writeRegFile(format, readTree(key)));
}

void importFile(const std::filesystem::path& file) {
    const std::string bytes = readWholeFile(file);
    std::vector<RegKeyEntry> entries;
    // Only parse errors get the file name put in front; other errors pass unchanged.
    try {
        entries = readRegFile(bytes);
    } catch (const RegParseError& error) {
        throw RegError(file.string() + ", " + error.what());
    }
    // Every entry of the file is applied, or none is.
    applyEntries(entries);
}

}  // namespace tarn::reg
