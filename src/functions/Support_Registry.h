// The registry of the game's language over the per-user store: keys under
// four roots, values that are strings or reals (a real is kept as its 8
// bytes of binary data, so a string never reads as a real nor a real as a
// string), and the secure mode decided from the preferences kept there.
//
// The keys of the current user's root are the store's keys as they are
// (the high-score table lives there too); the three other roots are kept
// per user as well, each under a top-level key named after the root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace registry {

enum class Root { CurrentUser, LocalMachine, ClassesRoot, Users };

// The root the language's number names: 1 the local machine, 2 the classes
// root, 3 the users, any other number the current user.
Root RootFromCode(int64_t code);

// The key of a game's own values: "\Software\Korvane\" and the game id.
std::string GameKey(int32_t gameId);

// The string value `name` of `key`; nothing when the key or the value is
// missing or the value is not a string.
std::optional<std::string> ReadString(Root root, std::string_view key, std::string_view name);
// The real value; nothing unless the value is exactly 8 bytes of binary.
std::optional<double> ReadReal(Root root, std::string_view key, std::string_view name);
// Whether the value exists, of whatever kind. The key is created when it
// is missing, as opening a key for its values does.
bool Exists(Root root, std::string_view key, std::string_view name);
// Writes the value, creating the key; false when the store refused.
bool WriteString(Root root, std::string_view key, std::string_view name, std::string_view text);
bool WriteReal(Root root, std::string_view key, std::string_view name, double value);

// The key of the preferences that decide the secure mode.
inline constexpr const char* kPreferencesKey = "\\Software\\Korvane\\Version 6\\Preferences";
// Whether the preferences ask for secure mode: the integer value "Warning"
// is not 0 and, when the value "KorvaneRunning" exists, it is an integer
// that is not 0 either. A missing store is never created for the question.
bool SecureModeFromStore();

}  // namespace registry
