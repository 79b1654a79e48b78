// The debug window of games made in debug mode: it runs, pauses,
// single-steps, restarts and stops the game, watches expressions, executes
// code, sets the room speed, and keeps information panes with the global
// variables, the variables of an instance, all instances and the messages
// of show_debug_message. The panes' texts are built here, the same for the
// window on the screen and for a debug script (--debug-script), which
// drives the same commands without a screen and prints the texts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform_DebugWindow.h"

using platform::DebugCommand;

class TDebugForm {
public:
  TDebugForm();
  ~TDebugForm();
  TDebugForm(TDebugForm&&) noexcept;
  TDebugForm& operator=(TDebugForm&&) noexcept;

  // Opens the window (with a screen) and reads the debug script, if any;
  // at start-up of a game in debug mode. False when the script cannot be
  // read.
  bool Start(const std::string& scriptFile);
  bool Started() const { return started_; }
  // Forgets everything (a new game, the tests).
  void Reset();

  // -- the commands; `text` is what the player typed where one asks
  bool Enabled(DebugCommand c) const;
  void Perform(DebugCommand c, const std::optional<std::string>& text = std::nullopt);
  // The selected row of the watch grid: 1 to n the watches, n + 1 the empty
  // row at the end.
  void Select(int row);
  int Selected() const { return selected_; }

  // -- the main loop's calls
  // The end of every step: the window's contents follow the game.
  void Refresh();
  // Window events and drawing, now and then; the commands chosen.
  void Service();
  // The script's lines for the steps run so far.
  void AfterStep(int64_t stepsRun);
  // While paused: what should happen next. Resume or step when asked;
  // Stop when a script has no more lines and nobody can ask otherwise.
  enum class PausedTurn { Wait, Resume, Step };
  PausedTurn WhilePaused();
  // show_debug_message: a line and an empty line in the Messages pane.
  void Message(const std::string& text);

  // -- the texts, as the panes show them
  const std::vector<std::string>& Watches() const { return watches_; }
  std::string WatchValue(size_t i) const;
  std::string GlobalsText() const;
  std::string InstancesText() const;
  // The pane of a local-variable window that follows `typed` (an instance
  // id or an object name).
  std::string LocalsText(const std::string& typed) const;
  const std::string& MessagesText() const { return messages_; }
  std::array<std::string, 3> StatusTexts() const;
  // Everything the window shows now.
  platform::DebugView View() const;

private:
  struct RLocals {
    bool open = false;
    int64_t id = -1;
    std::string name;  // the object name asked for, or "##########" for an id
    std::string typed;
  };
  struct RScriptLine {
    int64_t step = 0;
    std::string command;
    int number = 0;  // the line's number in the file, for messages
  };

  void OpenLocals(const std::string& typed);
  void RunScriptLine(const RScriptLine& line);
  void Print(const std::string& what, const std::string& argument);
  void AddWatch(const std::string& text);

  bool started_ = false;
  std::unique_ptr<platform::IDebugWindow> window_;
  std::vector<std::string> watches_;
  std::vector<std::string> values_;
  int selected_ = 1;
  bool globalsOpen_ = false, instancesOpen_ = false, messagesOpen_ = false;
  std::vector<RLocals> locals_;
  std::string messages_;
  std::string lastCode_;
  bool resume_ = false, step_ = false;
  std::vector<RScriptLine> script_;
  size_t nextLine_ = 0;
  bool scripted_ = false;
  int64_t stepsRun_ = 0;
};

extern TDebugForm g_DebugForm;
