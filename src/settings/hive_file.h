#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/hive_store.h"

namespace tarn {

// A hive kept in a SQLite database file on this machine.
class HiveFile : public HiveStore {
  public:
    // The process-wide connection to the hive that the environment currently names. Connections
    // stay open for the life of the process: opening a database costs far more than a read.
    // Throws HiveDamagedError when the file is not a usable hive.
    static std::shared_ptr<HiveFile> open(Hive hive);
    static std::shared_ptr<HiveFile> openFile(const std::filesystem::path& file, Hive role);

    ~HiveFile() override;
    HiveFile(const HiveFile&) = delete;
    HiveFile& operator=(const HiveFile&) = delete;

    const std::filesystem::path& file() const { return file_; }
    std::string where() const override { return file_.string(); }
    bool writable() const override { return db_ != nullptr && writable_; }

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

    void transaction(const std::function<void()>& body) override;

  private:
    HiveFile(std::filesystem::path file, Hive role);
    void connect();
    void createSchema();
    void addOrderIndex();
    sqlite3_stmt* statement(const char* sql);
    void execute(const char* sql);
    bool inTransaction() const { return transactionDepth_ > 0; }

    std::filesystem::path file_;
    Hive role_;
    sqlite3* db_ = nullptr;
    bool writable_ = false;
    int transactionDepth_ = 0;
    std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace tarn
