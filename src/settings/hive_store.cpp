/*
 * Supplies the shared behaviour of HiveStore on top of its pure virtual operations. It splits key
 * paths, collects value names into a vector, and wraps updateValue and writeValues in
 * transaction(). It also numbers the outermost HiveReadScope of each thread from a counter shared
 * by the whole process.
 */
#include "settings/hive_store.h"

#include <atomic>

namespace tarn {

// The parts are views into `path`, so they live only as long as its text. For "\a\\b", the empty
// pieces at 0 and 3 are skipped and "a" and "b" remain. The loop stops once start passes size, at
// 6.
std::vector<std::string_view> splitKeyPath(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> HiveStore::valueNames(KeyId key) {
    std::vector<std::string> names;
    eachValueName(key, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

namespace {

// These are per thread, so nesting is counted separately on each thread.
thread_local int scopeDepth = 0;
thread_local std::uint64_t outermostScope = 0;
std::atomic<std::uint64_t> scopesBegun{0};

}  // namespace

HiveReadScope::HiveReadScope() {
    // Only the outermost scope takes a number. Pre-incrementing the shared atomic makes each
    // number distinct across threads, and never 0.
    if (scopeDepth++ == 0) {
        outermostScope = ++scopesBegun;
    }
}

HiveReadScope::~HiveReadScope() {
    // Numbering ends only when the last nested scope on this thread is destroyed.
    if (--scopeDepth == 0) {
        outermostScope = 0;
    }
}

std::uint64_t HiveReadScope::current() {
    return outermostScope;
}

std::optional<std::string> HiveStore::changeStamp(std::optional<KeyId>) {
    return std::nullopt;
}

std::string HiveStore::updateValue(KeyId key, std::string_view name, int type,
                                   const Change& change) {
    std::string written;
    // The read and the write share one transaction, so no other writer comes between them.
    transaction([&] {
        written = change(readValue(key, name));
        writeValue(key, name, type, written);
    });
    return written;
}

void HiveStore::writeValues(KeyId key, const std::vector<std::string>& names, int type,
                            std::string_view data) {
    transaction([&] {
        for (const std::string& name : names) {
            writeValue(key, name, type, data);
        }
    });
}

}  // namespace tarn
