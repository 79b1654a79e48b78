// Reading a game: the container in the executable (or game file), the
// included files, the game block header, the settings block and the
// resource sections in their fixed order.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CStream;
class TLoadForm;
namespace platform {
class IPlatformUI;
}

// The messages of the load, as the player sees them.
namespace msg {
constexpr const char* kCannotRead = "Error: Cannot read the file.";
constexpr const char* kNotValid = "Error: Not a valid Korvane 6 file.";
constexpr const char* kWrongVersion = "Error: Wrong version number.";
constexpr const char* kLibraryFailed = "Failed to initialize D3DX.";
constexpr const char* kResourceData = "Error: Error in resource data.";
constexpr const char* kCorrupted = "Failed to load the game data. File seems corrupted.";
constexpr const char* kTempDirFailed = "Failed to create temp dir. This can create serious problems with sounds, etc.";
}  // namespace msg

// A file of the game could not be written.
class EFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct CLoadContext {
  platform::IPlatformUI& ui;
  TLoadForm& form;
  // Only the game's code is checked: included files go to the temporary
  // directory whatever the game says, never among the player's files.
  bool checkOnly = false;
};

// Reads the game out of the file at `path`. Shows the load's messages and
// returns false on the failures it names; a stream that ends early, a
// corrupt block or an unwritable file raises instead, for the caller to
// report as a corrupted game.
bool ReadGameFile(const std::string& path, CLoadContext& ctx);
// The same for a file already in memory.
bool ReadGameBytes(std::vector<uint8_t> file, CLoadContext& ctx);
// Reads the settings block and every section that follows the header.
bool ReadGameData(CStream& s, CLoadContext& ctx);
