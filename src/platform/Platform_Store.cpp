// The per-user store in one SQLite file, store.db, with two tables: the keys
// and the values under them. Both compare their names with NOCASE, which
// folds A to Z only, as the store promises.
#include "platform/Platform_Store.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// IF NOT EXISTS makes running the schema on every writable open harmless. The (path, name) key
// lets INSERT OR REPLACE keep one row per value, and text is a BLOB so string bytes are stored
// unchanged.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS store_keys ("
    "  path TEXT NOT NULL PRIMARY KEY COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS store_values ("
    "  path TEXT NOT NULL COLLATE NOCASE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  kind INTEGER NOT NULL,"
    "  text BLOB,"
    "  number INTEGER,"
    "  PRIMARY KEY (path, name));";

// A prepared statement that finalizes itself.
class CStatement {
public:
  // When prepare fails, or db is null, stmt_ stays null: Ok is false, Step returns SQLITE_ERROR,
  // and finalizing null does nothing.
  CStatement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~CStatement() { sqlite3_finalize(stmt_); }
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as NormalizeStoreKey's result
  // may end right after binding.
  void Text(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Blob(int index, std::string_view bytes) {
    // A zero-length blob, not NULL, for the empty string.
    sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
  }
  void Int(int index, int64_t v) { sqlite3_bind_int64(stmt_, index, v); }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  sqlite3_stmt* Get() const { return stmt_; }

private:
  sqlite3_stmt* stmt_ = nullptr;
};

class CSQLiteStore final : public IUserStore {
public:
  explicit CSQLiteStore(const std::string& folder) { Open(folder); }
  ~CSQLiteStore() override { sqlite3_close(db_); }

  bool IsOpen() const override { return db_ != nullptr; }

  // The kind column decides the reading: integers come from number, everything else from text. A
  // NULL blob reads as empty, and a kind other than Integer or Binary reads as a string.
  std::optional<StoreValue> Read(std::string_view key, std::string_view name) override {
    CStatement s(db_, "SELECT kind, text, number FROM store_values WHERE path = ?1 AND name = ?2");
    if (!s.Ok()) return std::nullopt;
    s.Text(1, NormalizeStoreKey(key));
    s.Text(2, name);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    const int kind = sqlite3_column_int(s.Get(), 0);
    if (kind == static_cast<int>(StoreKind::Integer)) return StoreValue::Integer(sqlite3_column_int64(s.Get(), 2));
    const void* bytes = sqlite3_column_blob(s.Get(), 1);
    int size = sqlite3_column_bytes(s.Get(), 1);
    std::string data = bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
    return kind == static_cast<int>(StoreKind::Binary) ? StoreValue::Binary(std::move(data))
                                                        : StoreValue::String(std::move(data));
  }

  // The key and its parents are entered first, then each entry replaces any value of the same
  // name. A failure at any step rolls back everything. An integer stores an empty blob; strings
  // and binary data store number 0.
  bool Write(std::string_view key, const std::vector<StoreEntry>& entries) override {
    std::string path = NormalizeStoreKey(key);
    return Transaction([&] {
      if (!AddKeyWithParents(path)) return false;
      for (const StoreEntry& e : entries) {
        CStatement s(db_,
                     "INSERT OR REPLACE INTO store_values (path, name, kind, text, number) "
                     "VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!s.Ok()) return false;
        s.Text(1, path);
        s.Text(2, e.name);
        s.Int(3, static_cast<int>(e.value.kind));
        s.Blob(4, e.value.kind != StoreKind::Integer ? std::string_view(e.value.text) : std::string_view());
        s.Int(5, e.value.kind == StoreKind::Integer ? e.value.number : 0);
        if (s.Step() != SQLITE_DONE) return false;
      }
      return true;
    });
  }

  // Looks only at store_keys, so a parent entered by AddKeyWithParents exists without values:
  // after writing under "a\b", "a" exists as well.
  bool KeyExists(std::string_view key) override {
    CStatement s(db_, "SELECT 1 FROM store_keys WHERE path = ?1");
    if (!s.Ok()) return false;
    s.Text(1, NormalizeStoreKey(key));
    return s.Step() == SQLITE_ROW;
  }

  // Deleting a missing row still ends with SQLITE_DONE, so it counts as success.
  bool DeleteValue(std::string_view key, std::string_view name) override {
    return Transaction([&] {
      CStatement s(db_, "DELETE FROM store_values WHERE path = ?1 AND name = ?2");
      if (!s.Ok()) return false;
      s.Text(1, NormalizeStoreKey(key));
      s.Text(2, name);
      return s.Step() == SQLITE_DONE;
    });
  }

  bool DeleteKey(std::string_view key) override {
    std::string path = NormalizeStoreKey(key);
    return Transaction([&] {
      // The key itself and every path that continues it after a separator.
      for (const char* sql : {"DELETE FROM store_values WHERE path = ?1 OR "
                              "lower(substr(path, 1, length(?1) + 1)) = lower(?1 || '\\')",
                              "DELETE FROM store_keys WHERE path = ?1 OR "
                              "lower(substr(path, 1, length(?1) + 1)) = lower(?1 || '\\')"}) {
        CStatement s(db_, sql);
        if (!s.Ok()) return false;
        s.Text(1, path);
        if (s.Step() != SQLITE_DONE) return false;
      }
      return true;
    });
  }

private:
  void Open(const std::string& folder) {
    std::error_code ec;
    // The error is ignored: a missing folder shows up as a failed open below.
    std::filesystem::create_directories(folder, ec);
    std::string file = (std::filesystem::path(folder) / "store.db").string();
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      // A folder we may not write to can still hold a store to read.
      if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
      }
    }
    // Another runner of the same user may be writing: wait for it a while.
    sqlite3_busy_timeout(db_, 5000);
    // The schema check reads the file: a damaged one fails here and the
    // store stays closed, leaving the file untouched.
    bool readOnly = sqlite3_db_readonly(db_, "main") == 1;
    // A read-only file cannot take the schema, so a count over sqlite_master is used only to read
    // the file.
    const char* check = readOnly ? "SELECT count(*) FROM sqlite_master" : kSchema;
    if (sqlite3_exec(db_, check, nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }

  template <class Body>
  bool Transaction(Body body) {
    if (!db_) return false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    if (body() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }

  // Enters the key and every key above it.
  bool AddKeyWithParents(const std::string& path) {
    // For "a\b\c", the searches from 1, 2 and then 4 give 1, 3 and npos, entering "a", "a\b" and
    // "a\b\c". The path must already be normalised.
    for (size_t end = 0; end != std::string::npos;) {
      end = path.find('\\', end + 1);
      CStatement s(db_, "INSERT OR IGNORE INTO store_keys (path) VALUES (?1)");
      if (!s.Ok()) return false;
      s.Text(1, std::string_view(path).substr(0, end));
      if (s.Step() != SQLITE_DONE) return false;
    }
    return true;
  }

  sqlite3* db_ = nullptr;
};

// The store of this run, opened by UserStore and dropped by CloseUserStore.
std::unique_ptr<IUserStore> g_store;

}  // namespace

// Separators are skipped while out is empty or already ends in one, and a trailing one is dropped:
// "\\a\\\\b\\" becomes "a\b".
std::string NormalizeStoreKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string UserStoreFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (data && *data) {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    // Without HOME, the folder is relative to the current directory.
    base = std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
  }
  return (base / "korvane").string();
}

std::unique_ptr<IUserStore> OpenUserStore(const std::string& folder) {
  return std::make_unique<CSQLiteStore>(folder);
}

bool UserStoreExists() {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(UserStoreFolder()) / "store.db", ec);
}

IUserStore& UserStore() {
  if (!g_store) g_store = OpenUserStore(UserStoreFolder());
  return *g_store;
}

void CloseUserStore() { g_store.reset(); }

}  // namespace platform
