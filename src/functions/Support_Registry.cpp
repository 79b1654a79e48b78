/*
 * Maps the language's roots onto key paths of the per-user store and passes reads and writes
 * through to it. Strings are kept as string values and reals as 8 little-endian binary bytes, and
 * each reader accepts only its own kind. The secure-mode check returns false before touching a
 * store that does not exist.
 */
#include "functions/Support_Registry.h"

#include <bit>
#include <cstring>

#include "platform/Platform_Store.h"

namespace registry {

namespace {

// CurrentUser falls out of the switch, as would any value outside the enum, and keeps the key
// unchanged.
std::string StoreKey(Root root, std::string_view key) {
  switch (root) {
    case Root::LocalMachine: return "HKEY_LOCAL_MACHINE\\" + std::string(key);
    case Root::ClassesRoot: return "HKEY_CLASSES_ROOT\\" + std::string(key);
    case Root::Users: return "HKEY_USERS\\" + std::string(key);
    case Root::CurrentUser: break;
  }
  return std::string(key);
}

std::optional<platform::StoreValue> Read(Root root, std::string_view key, std::string_view name) {
  return platform::UserStore().Read(StoreKey(root, key), name);
}

bool Write(Root root, std::string_view key, std::string_view name, platform::StoreValue value) {
  return platform::UserStore().Write(StoreKey(root, key), {{std::string(name), std::move(value)}});
}

// A real's bytes as the game's machine keeps them in memory: little-endian
// IEEE 754 double precision.
std::string RealBytes(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  std::string bytes(8, '\0');
  // Byte i holds bits 8i to 8i+7, so the lowest byte comes first whatever the host's own byte
  // order.
  for (size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return bytes;
}

double RealFromBytes(const std::string& bytes) {
  uint64_t bits = 0;
  // Reads exactly the first 8 bytes, so callers must pass at least 8; ReadReal ensures it by
  // rejecting any other size.
  for (size_t i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i);
  return std::bit_cast<double>(bits);
}

bool IsSetFlag(const std::optional<platform::StoreValue>& v) {
  // Only a non-zero integer counts; a string or binary value never sets the flag.
  return v && v->kind == platform::StoreKind::Integer && v->number != 0;
}

}  // namespace

Root RootFromCode(int64_t code) {
  switch (code) {
    case 1: return Root::LocalMachine;
    case 2: return Root::ClassesRoot;
    case 3: return Root::Users;
    default: return Root::CurrentUser;
  }
}

std::string GameKey(int32_t gameId) { return "\\Software\\Korvane\\" + std::to_string(gameId); }

std::optional<std::string> ReadString(Root root, std::string_view key, std::string_view name) {
  std::optional<platform::StoreValue> v = Read(root, key, name);
  if (!v || v->kind != platform::StoreKind::String) return std::nullopt;
  return v->text;
}

std::optional<double> ReadReal(Root root, std::string_view key, std::string_view name) {
  std::optional<platform::StoreValue> v = Read(root, key, name);
  if (!v || v->kind != platform::StoreKind::Binary || v->text.size() != 8) return std::nullopt;
  return RealFromBytes(v->text);
}

bool Exists(Root root, std::string_view key, std::string_view name) {
  platform::IUserStore& store = platform::UserStore();
  const std::string path = StoreKey(root, key);
  // Writing an empty set of values creates the key, so asking about a value also makes its key.
  if (!store.KeyExists(path)) store.Write(path, {});
  return store.Read(path, name).has_value();
}

bool WriteString(Root root, std::string_view key, std::string_view name, std::string_view text) {
  return Write(root, key, name, platform::StoreValue::String(std::string(text)));
}

bool WriteReal(Root root, std::string_view key, std::string_view name, double value) {
  return Write(root, key, name, platform::StoreValue::Binary(RealBytes(value)));
}

bool SecureModeFromStore() {
  if (!platform::UserStoreExists()) return false;
  platform::IUserStore& store = platform::UserStore();
  if (!IsSetFlag(store.Read(kPreferencesKey, "Warning"))) return false;
  std::optional<platform::StoreValue> running = store.Read(kPreferencesKey, "KorvaneRunning");
  // A missing KorvaneRunning leaves the answer to Warning; an existing one of another kind, or 0,
  // turns secure mode off.
  return !running || IsSetFlag(running);
}

}  // namespace registry
