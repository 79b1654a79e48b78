// The per-user store: keys and the named values under them, kept for the
// user across runs and games, as a registry keeps them. Used by the
// high-score table and meant for the registry functions of the language.
//
// The store promises:
// - A key is a path of names separated by "\"; leading and trailing
//   separators do not count, and keys and value names compare without
//   regard to the case of A to Z.
// - A value is a string (8-bit text kept byte for byte), an integer, or
//   binary data (bytes kept as they are, such as a real's 8 bytes).
// - Every write is one transaction: it happens whole or not at all.
// - A store that cannot be opened, or whose file is damaged, never stops
//   the game: reads find nothing and writes report failure. A damaged file
//   is left as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The numbers are what the file keeps: they never change.
enum class StoreKind { String = 0, Integer = 1, Binary = 2 };

struct StoreValue {
  StoreKind kind = StoreKind::String;
  std::string text;    // for strings and binary data
  int64_t number = 0;  // for integers

  static StoreValue String(std::string text) { return {StoreKind::String, std::move(text), 0}; }
  static StoreValue Integer(int64_t number) { return {StoreKind::Integer, {}, number}; }
  static StoreValue Binary(std::string bytes) { return {StoreKind::Binary, std::move(bytes), 0}; }
  bool operator==(const StoreValue&) const = default;
};

// One named value to write.
struct StoreEntry {
  std::string name;
  StoreValue value;
};

class IUserStore {
public:
  virtual ~IUserStore() = default;
  // False when the store could not be opened; it then finds nothing and
  // refuses every write.
  virtual bool IsOpen() const = 0;
  // The value `name` under `key`, or nothing.
  virtual std::optional<StoreValue> Read(std::string_view key, std::string_view name) = 0;
  // Writes all the entries under `key` (creating the key and the keys
  // above it) in one transaction; no entries only creates the key. False
  // when nothing was written.
  virtual bool Write(std::string_view key, const std::vector<StoreEntry>& entries) = 0;
  // Whether the key exists (a key exists once a value was written under it).
  virtual bool KeyExists(std::string_view key) = 0;
  // Removes one value; false when the store refused (a missing value is no
  // failure).
  virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;
  // Removes the key with its values and the keys below it.
  virtual bool DeleteKey(std::string_view key) = 0;
};

// The folder of the store: $XDG_DATA_HOME/korvane, or
// ~/.local/share/korvane when XDG_DATA_HOME is unset or empty.
std::string UserStoreFolder();

// Opens (creating when needed) the store file in `folder`, creating the
// folder too. Always returns a store; see IsOpen.
std::unique_ptr<IUserStore> OpenUserStore(const std::string& folder);

// Whether the store file exists in UserStoreFolder(), without creating it.
bool UserStoreExists();

// The store of this run, opened in UserStoreFolder() on first use.
IUserStore& UserStore();
// Closes the store of this run; the next use opens it again (tests change
// the folder between runs).
void CloseUserStore();

// The key path as the store keeps it: separators at the ends removed and
// runs of separators made one.
std::string NormalizeStoreKey(std::string_view key);

}  // namespace platform
