#include "settings/hive_store.h"

namespace tarn {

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

std::string HiveStore::updateValue(KeyId key, std::string_view name, int type,
                                   const Change& change) {
    std::string written;
    transaction([&] {
        written = change(readValue(key, name));
        writeValue(key, name, type, written);
    });
    return written;
}

}  // namespace tarn
