// The start-up sequence: load, compile and prepare, hand over to the main
// loop, and shut down.
#pragma once

#include <string>

class TLoadForm;
namespace platform {
class IPlatformUI;
}

namespace msg {
constexpr const char* kConstantsFailed = "Failed to define the constants.";
constexpr const char* kTimeLinesFailed = "Failed to compile the actions in the time lines.";
constexpr const char* kScriptsFailed = "Failed to compile the scripts.";
constexpr const char* kObjectsFailed = "Failed to compile the actions in the objects.";
constexpr const char* kSoundsFailed = "Failed to prepare the sounds.";
constexpr const char* kUnexpected = "Unexpected error occured when running the game.";
}  // namespace msg

// Applies the process priority of the settings.
void SetPriority();
// Defines the constants, compiles the code, prepares sound and graphics.
// Shows the message of the step that fails and returns false.
bool CompileAndPrepare(platform::IPlatformUI& ui, TLoadForm& form);
// Releases the device and the sound system and deletes the extracted files
// when the container asked for it.
void ShutDown();

// The whole run of a game file (`path`, or the runner's own executable when
// empty): the exit status of the program.
int RunGame(const std::string& path, platform::IPlatformUI& ui, bool verbose);
// Compiles the program in `codePath` and runs it with a temporary instance,
// after loading the game at `gamePath` when one is given; prints the value
// the run leaves. The exit status of the program.
// Loads the game and compiles all of its code without running any, listing
// every error; 1 when there was one (or the game did not load), else 0.
int CheckGame(const std::string& path, platform::IPlatformUI& ui, bool verbose);
int RunCodeFile(const std::string& codePath, const std::string& gamePath, platform::IPlatformUI& ui, bool verbose);
