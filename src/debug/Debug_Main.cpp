/*
 * Keeps the debug window's state in one TDebugForm: the watches and their last values, the
 * selected grid row, the open panes, the local-variable windows, the messages and a debug script's
 * lines. Every command goes through Perform, whether it comes from the window, which Service draws
 * from View and then reads requests from, or from a script line run by AfterStep or WhilePaused.
 * Pane texts are rebuilt on each call from the running game's rooms, instances and variables.
 * Start comes first: before it Message drops text, and without a window Refresh and Service do
 * nothing.
 */
#include "debug/Debug_Main.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "code/Code_Error.h"
#include "code/Code_Exec.h"
#include "code/Variable_Main.h"
#include "debug/Debug_Info.h"
#include "motion/Motion_Collision.h"
#include "platform/Platform_Dialogs.h"
#include "platform/Platform_File.h"
#include "platform/Platform_UI.h"
#include "resources/Object_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Input_State.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"
#include "run/Run_Global.h"
#include "run/Run_Main.h"

// The single form the main loop and show_debug_message talk to.
TDebugForm g_DebugForm;

namespace {

// Caption, hint and shortcut of one command; View and Print index kCommands by the command's
// number, so the entries must stay in the order of DebugCommand.
struct RCommandInfo {
  const char* caption;
  const char* hint;
  const char* shortcut;
};

constexpr std::array<RCommandInfo, platform::kDebugCommands> kCommands = {{
    {"&Run", "Run or resume the game", "Ctrl+Alt+R"},
    {"&Pause", "Pause the game", "Ctrl+Alt+P"},
    {"&Step", "Take a single step", "Ctrl+Alt+S"},
    {"R&estart", "Restart the game", "Ctrl+Alt+N"},
    {"Stop", "Ends the game", "Alt+F4"},
    {"&Add", "Add an expression to watch", "Ctrl+A"},
    {"&Delete", "Delete the selected watch expression", "Delete"},
    {"C&hange", "Change the selected watch expression", "Ctrl+H"},
    {"&Clear", "Clear all watch expressions", "Ctrl+C"},
    {"&Load ...", "Load the watch expressions from a file", "Ctrl+L"},
    {"Sa&ve ...", "Save the watched expressions to a file", "Ctrl+S"},
    {"&Execute Code ...", "Execute a piece of code", "Ctrl+E"},
    {"&Set Speed ...", "Set the speed of the game", ""},
    {"Show &Global Variables", "Show the most important global variables", ""},
    {"Show &Local Variables", "Show the variables local to an instance", ""},
    {"Show &Instances", "Shows all the instances", ""},
    {"Show &Messages", "", ""},
}};

// OpenLocals adds no window once this many slots exist and all are open.
constexpr size_t kMaxLocalWindows = 100;
// Stored as the name when the typed text is a number, so Followed goes by the id; LocalsText
// passes it the same way.
constexpr const char* kNoName = "##########";
// The pane numbers of the window; local-variable windows follow from 10.
constexpr int kGlobalsPane = 1, kInstancesPane = 2, kMessagesPane = 3, kFirstLocalsPane = 10;

// "name:" padded to 20, the value, no NULs, CR LF.
std::string VariableLine(const std::string& name, const RValue& value) {
  // For "x" and the value 3 the line is "x:" padded with spaces to 20 characters, then "3", then
  // CR LF; a name of 19 characters or more gets no padding and the value follows the colon
  // directly.
  std::string line = name + ":";
  if (line.size() < 20) line.resize(20, ' ');
  line += ValueText(value);
  // NUL characters are removed from the whole line, the value's text included.
  std::erase(line, '\0');
  return line + "\r\n";
}
const std::string kSeparator = std::string(32, '_') + "\r\n";

// A built-in variable of `instance` by name; the real 0 for a name the
// table does not have.
RValue Builtin(CInstance* instance, const char* name) {
  // Starts as the real 0 and stays so when the name is unknown or its entry has no getter.
  RValue out(0.0);
  const int32_t id = FindBuiltinVariable(name);
  if (const RBuiltinVariable* v = BuiltinVariable(id); v && v->get) v->get(instance, 0, out);
  return out;
}

void AppendBuiltins(std::string& text, CInstance* instance, std::initializer_list<const char*> names) {
  for (const char* n : names) text += VariableLine(n, Builtin(instance, n));
}

void AppendVariables(std::string& text, const CVariableList& list) {
  for (const RVariable& v : list.items()) text += VariableLine(VariableName(v.id), v.value);
}

// Reads an optional sign and then decimal digits only: "+7" gives 7 and "-42" gives -42, while "",
// "-", "12a" and " 5" give nothing. Callers that accept spaces trim first.
std::optional<int64_t> WholeNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    // The bound is checked before each digit is added, so the value never goes past about 1e12 and
    // the multiplication cannot overflow int64; longer numbers are rejected.
    if (text[i] < '0' || text[i] > '9' || v > 100000000000LL) return std::nullopt;
    v = v * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -v : v;
}

std::string Trimmed(const std::string& s) {
  // Spaces, tabs, CR and LF are trimmed from both ends; text made only of these gives "".
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The instance a local-variable window follows.
CInstance* Followed(int64_t id, const std::string& name) {
  // Nothing while there is no current room. Otherwise the first active instance not marked deleted
  // whose id equals `id` or whose object's name equals `name`, in the order of the active list;
  // callers pass -1 as the id for a name.
  if (!g_CurrentRoom) return nullptr;
  for (CInstance* i : g_Room->active)
    if (!i->marked_deleted && (i->id == id || g_Objects.Name(i->object_index) == name)) return i;
  return nullptr;
}

}  // namespace

TDebugForm::TDebugForm() = default;
TDebugForm::~TDebugForm() = default;
TDebugForm::TDebugForm(TDebugForm&&) noexcept = default;
TDebugForm& TDebugForm::operator=(TDebugForm&&) noexcept = default;

// Move-assigns a fresh form, which drops the window, the watches, the panes and the script.
void TDebugForm::Reset() {
  *this = TDebugForm();
}

bool TDebugForm::Start(const std::string& scriptFile) {
  // Set before the script is read, so a script that fails still leaves messages collected.
  started_ = true;
  if (!scriptFile.empty()) {
    std::ifstream in(scriptFile);
    if (!in) return false;
    scripted_ = true;
    std::string line;
    // Blank lines and lines starting with '#' are skipped but still counted, so `number` matches
    // the file. "30 print globals" gives step 30 and command "print globals".
    for (int number = 1; std::getline(in, line); ++number) {
      line = Trimmed(line);
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      RScriptLine s;
      s.number = number;
      // A missing or negative step stops the whole start, before any window opens.
      if (!(words >> s.step) || s.step < 0) {
        std::fprintf(stderr, "korvane: %s, line %d: a debug command starts with its step\n", scriptFile.c_str(), number);
        return false;
      }
      std::getline(words, s.command);
      s.command = Trimmed(s.command);
      script_.push_back(std::move(s));
    }
  }
  // Without a screen window_ stays null; Refresh and Service then return at once and WhilePaused
  // may end a finished script.
  if (!platform::UI().IsHeadless()) window_ = platform::CreateDebugWindow();
  return true;
}

// ---------------------------------------------------------------- commands

bool TDebugForm::Enabled(DebugCommand c) const {
  // Run and Step need a paused running game, Pause an unpaused one, Restart and Stop any running
  // game; watch and show commands are always available.
  switch (c) {
    case DebugCommand::Run:
    case DebugCommand::Step: return g_Running && g_Paused;
    case DebugCommand::Pause: return g_Running && !g_Paused;
    case DebugCommand::Restart:
    case DebugCommand::Stop: return g_Running;
    default: return true;
  }
}

// Rows 1 to n are the watches and n + 1 the empty row; with no watches every row becomes 1, the
// empty row.
void TDebugForm::Select(int row) { selected_ = std::clamp(row, 1, static_cast<int>(watches_.size()) + 1); }

void TDebugForm::AddWatch(const std::string& text) {
  // Empty text adds nothing, so blank lines of a loaded file are skipped.
  if (text.empty()) return;
  watches_.push_back(text);
}

void TDebugForm::Perform(DebugCommand c, const std::optional<std::string>& text) {
  // Taken from the selection before the command runs.
  const bool emptyRow = selected_ > static_cast<int>(watches_.size());
  switch (c) {
    case DebugCommand::Run:
      // Run only raises resume_; WhilePaused turns it into PausedTurn::Resume. Pause instead sets
      // g_Paused directly.
      if (Enabled(c)) resume_ = true;
      break;
    case DebugCommand::Pause:
      if (Enabled(c)) g_Paused = true;
      break;
    case DebugCommand::Step:
      if (Enabled(c)) step_ = true;
      break;
    case DebugCommand::Restart:
      if (!Enabled(c)) break;
      // The restart is left pending; while paused, resume_ also makes WhilePaused return Resume so
      // the game leaves the pause.
      g_PendingChange = kPendingRestart;
      if (g_Paused) resume_ = true;
      break;
    case DebugCommand::Stop:
      if (Enabled(c)) StopGame();
      break;
    case DebugCommand::WatchAdd:
      if (text) AddWatch(*text);
      break;
    case DebugCommand::WatchChange:
      // Changing the empty row adds a new watch; no text, as from a cancelled prompt, leaves every
      // watch as it was.
      if (emptyRow) {
        if (text) AddWatch(*text);
      } else if (text) {
        watches_[static_cast<size_t>(selected_ - 1)] = *text;
      }
      break;
    case DebugCommand::WatchDelete:
      // Deleting the empty row does nothing.
      if (!emptyRow) watches_.erase(watches_.begin() + (selected_ - 1));
      break;
    case DebugCommand::WatchClear:
      watches_.clear();
      break;
    case DebugCommand::WatchLoad: {
      // Text given, as from a script, names the file and skips the dialog; a cancelled dialog ends
      // the command.
      std::optional<std::string> file = text;
      if (!file) {
        platform::FileRequest r;
        r.filters = {{"Text Files", {"*.txt"}}, {"All Files", {"*.*"}}};
        file = platform::UI().Dialogs().PickFile(r);
      }
      if (!file) break;
      // A file that cannot be opened adds nothing, since getline fails at once.
      std::ifstream in(platform::ResolveGamePath(*file));
      for (std::string line; std::getline(in, line);) {
        // A trailing CR is dropped, so files written by WatchSave with CR LF load back unchanged.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        AddWatch(line);
      }
      break;
    }
    case DebugCommand::WatchSave: {
      std::optional<std::string> file = text;
      if (!file) {
        platform::FileRequest r;
        r.save = true;
        r.filters = {{"Text Files", {"*.txt"}}, {"All Files", {"*.*"}}};
        file = platform::UI().Dialogs().PickFile(r);
      }
      if (!file) break;
      std::string content;
      // Each watch is followed by CR LF, the form WatchLoad reads.
      for (const std::string& w : watches_) content += w + "\r\n";
      const std::vector<uint8_t> bytes(content.begin(), content.end());
      platform::WriteFileAtomic(platform::ResolveGamePath(*file), bytes);
      break;
    }
    case DebugCommand::Execute: {
      if (!text) break;
      // Kept even when empty, as the preset the next Execute prompt shows.
      lastCode_ = *text;
      if (text->empty()) break;
      CCode code(*text, false);
      if (!code.Compile()) {
        platform::UI().ShowMessage("COMPILE ERROR");
        break;
      }
      // The code runs with a fresh temporary instance as both self and other; the result is not
      // shown.
      CInstance temporary(0, 0, 0.0, 0.0);
      RValue result;
      ExecuteAndReport(&temporary, &temporary, code, result);
      break;
    }
    case DebugCommand::SetSpeed:
      // The text is trimmed and must be a whole number, which is clamped to the int32 range: " 60
      // " sets speed 60, "fast" or no room changes nothing.
      if (text && g_CurrentRoom)
        if (const std::optional<int64_t> speed = WholeNumber(Trimmed(*text)))
          g_CurrentRoom->speed = static_cast<int32_t>(std::clamp<int64_t>(*speed, INT32_MIN, INT32_MAX));
      break;
    case DebugCommand::ShowGlobals:
      globalsOpen_ = true;
      break;
    case DebugCommand::ShowInstances:
      instancesOpen_ = true;
      break;
    case DebugCommand::ShowMessages:
      messagesOpen_ = true;
      break;
    case DebugCommand::ShowLocals:
      if (text) OpenLocals(*text);
      break;
    case DebugCommand::Count:
      break;
  }
  // Deleting or clearing can leave the selection past the end, so it is clamped again after every
  // command, and the watch values are then recomputed.
  Select(selected_);
  Refresh();
}

// Reuses the first closed slot before adding one, so pane numbers (10 plus the slot index) stay
// low; when all 100 slots are open the request is ignored.
void TDebugForm::OpenLocals(const std::string& typed) {
  RLocals* slot = nullptr;
  for (RLocals& l : locals_)
    if (!l.open) {
      slot = &l;
      break;
    }
  if (!slot) {
    if (locals_.size() >= kMaxLocalWindows) return;
    slot = &locals_.emplace_back();
  }
  slot->open = true;
  slot->typed = typed;
  // A number follows that instance id; any other text is taken as an object name with id -1.
  if (const std::optional<int64_t> id = WholeNumber(typed)) {
    slot->id = *id;
    slot->name = kNoName;
  } else {
    slot->id = -1;
    slot->name = typed;
  }
}

void TDebugForm::Message(const std::string& text) {
  // Ignored before Start; each message is followed by an empty line.
  if (!started_) return;
  messages_ += text + "\r\n\r\n";
}

// ---------------------------------------------------------------- texts

std::string TDebugForm::WatchValue(size_t i) const {
  // An index past the end gives "", a failed compile "COMPILE ERROR"; otherwise the expression is
  // evaluated with a temporary instance as self and other and written by ValueText.
  if (i >= watches_.size()) return "";
  CCode code(watches_[i], true);
  if (!code.Compile()) return "COMPILE ERROR";
  CInstance temporary(0, 0, 0.0, 0.0);
  RValue result;
  ExecuteAndReport(&temporary, &temporary, code, result);
  return ValueText(result);
}

std::string TDebugForm::GlobalsText() const {
  // Three fixed groups of built-in variables, read through a temporary instance and each closed by
  // a separator, then all global variables.
  CInstance temporary(0, 0, 0.0, 0.0);
  std::string text;
  AppendBuiltins(text, &temporary,
                 {"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key", "keyboard_lastkey",
                  "keyboard_lastchar", "keyboard_string"});
  text += kSeparator;
  AppendBuiltins(text, &temporary,
                 {"score", "lives", "health", "room", "room_width", "room_height", "room_speed", "room_persistent",
                  "cursor_sprite"});
  text += kSeparator;
  AppendBuiltins(text, &temporary,
                 {"working_directory", "temp_directory", "secure_mode", "error_occurred", "error_last"});
  text += kSeparator;
  AppendVariables(text, g_GlobalVariables);
  return text;
}

std::string TDebugForm::LocalsText(const std::string& typed) const {
  // The typed text is resolved again on every call, so the pane follows whichever instance matches
  // now.
  const std::optional<int64_t> id = WholeNumber(typed);
  CInstance* i = Followed(id ? *id : -1, id ? kNoName : typed);
  if (!i) return "NO SUCH INSTANCE EXISTS";
  std::string text;
  AppendBuiltins(text, i, {"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity",
                           "gravity_direction"});
  text += kSeparator;
  AppendBuiltins(text, i, {"id", "object_index", "sprite_index", "image_index", "image_single", "image_speed",
                           "image_scale", "mask_index", "solid", "visible", "persistent", "depth"});
  text += kSeparator;
  AppendBuiltins(text, i, {"path_index", "path_position", "path_orientation", "path_scale"});
  text += kSeparator;
  AppendVariables(text, i->variables);
  return text;
}

std::string TDebugForm::InstancesText() const {
  // Header and rule line come even without a room; each active instance not marked deleted then
  // gets its id right-aligned in 6 characters and its object and sprite names in 14 each, the
  // 64-byte buffer cutting longer text.
  std::string text = "   Id     Object Name    Sprite Name\r\n" + std::string(36, '_') + "\r\n";
  if (!g_CurrentRoom) return text;
  for (const CInstance* i : g_Room->active) {
    if (i->marked_deleted) continue;
    char line[64];
    const std::string object = g_Objects.Name(i->object_index), sprite = g_Sprites.Name(i->sprite_index);
    std::snprintf(line, sizeof line, "%6d %14s ", i->id, object.c_str());
    text += line;
    std::snprintf(line, sizeof line, "%14s", sprite.c_str());
    text += line;
    text += "\r\n";
  }
  return text;
}

std::array<std::string, 3> TDebugForm::StatusTexts() const {
  std::array<std::string, 3> s;
  // Frames per second, the size of the active list (marked-deleted instances included) and the id
  // of an instance under the mouse.
  s[0] = std::to_string(g_Fps) + " fps";
  s[1] = std::to_string(g_CurrentRoom ? g_Room->active.size() : 0) + " inst";
  s[2] = "mouse id: ";
  if (g_CurrentRoom) {
    double mx = 0, my = 0;
    MouseRoomPosition(mx, my);
    // Searched from the end of the active list, so the last instance in it that contains the
    // mouse's room point is named; none leaves "mouse id: " bare.
    for (auto it = g_Room->active.rbegin(); it != g_Room->active.rend(); ++it)
      if (!(*it)->marked_deleted && CollidesPoint(**it, mx, my, true)) {
        s[2] += std::to_string((*it)->id);
        break;
      }
  }
  return s;
}

// ---------------------------------------------------------------- the window

platform::DebugView TDebugForm::View() const {
  // A new snapshot on every call: each command's texts and whether it is enabled, then prompt
  // texts for the commands that ask for input.
  platform::DebugView v;
  for (int c = 0; c < platform::kDebugCommands; ++c) {
    platform::DebugCommandView& cv = v.commands[static_cast<size_t>(c)];
    cv.caption = kCommands[static_cast<size_t>(c)].caption;
    cv.hint = kCommands[static_cast<size_t>(c)].hint;
    cv.shortcut = kCommands[static_cast<size_t>(c)].shortcut;
    cv.enabled = Enabled(static_cast<DebugCommand>(c));
  }
  auto ask = [&](DebugCommand c, const char* caption, const char* prompt, std::string preset) {
    platform::DebugCommandView& cv = v.commands[static_cast<size_t>(c)];
    cv.askCaption = caption;
    cv.askPrompt = prompt;
    cv.askPreset = std::move(preset);
  };
  // The Change prompt is preset with the selected watch, or empty on the empty row; the speed
  // prompt with the room's speed, or 0 without a room.
  const bool emptyRow = selected_ > static_cast<int>(watches_.size());
  ask(DebugCommand::WatchAdd, "Provide an expression.", "Please type in the expression", "");
  ask(DebugCommand::WatchChange, "Provide an expression.", "Please type in the expression",
      emptyRow ? "" : watches_[static_cast<size_t>(selected_ - 1)]);
  ask(DebugCommand::Execute, "Execute some code.", "Please type in the code", lastCode_);
  ask(DebugCommand::SetSpeed, "Changing Game Speed.", "Please provide the new speed",
      std::to_string(g_CurrentRoom ? g_CurrentRoom->speed : 0));
  ask(DebugCommand::ShowLocals, "Showing Local Variables.", "Please provide the instance id or object name.", "");
  for (size_t i = 0; i < watches_.size(); ++i)
    v.watches.emplace_back(watches_[i], i < values_.size() ? values_[i] : std::string());
  v.selectedRow = selected_;
  v.status = StatusTexts();
  if (globalsOpen_) v.panes.push_back({kGlobalsPane, "Global Variables", GlobalsText()});
  if (instancesOpen_) v.panes.push_back({kInstancesPane, "All Instances", InstancesText()});
  if (messagesOpen_) v.panes.push_back({kMessagesPane, "Messages", messages_});
  // Local panes are numbered 10 plus their slot index, which Service maps back when one is closed.
  for (size_t i = 0; i < locals_.size(); ++i)
    if (locals_[i].open)
      v.panes.push_back({kFirstLocalsPane + static_cast<int>(i), "Local Variables for " + locals_[i].typed,
                         LocalsText(locals_[i].typed)});
  return v;
}

void TDebugForm::Refresh() {
  // Only the window shows these values; a script evaluates its watches when it prints them.
  if (!window_) return;
  values_.clear();
  for (size_t i = 0; i < watches_.size(); ++i) values_.push_back(WatchValue(i));
}

void TDebugForm::Service() {
  if (!window_) return;
  std::vector<platform::DebugRequest> requests;
  // The window draws the view and collects requests; they are handled after the frame, in the
  // order given.
  window_->Frame(View(), requests);
  for (const platform::DebugRequest& r : requests) {
    switch (r.kind) {
      case platform::DebugRequest::Kind::Command:
        Perform(r.command, r.hasText ? std::optional<std::string>(r.text) : std::nullopt);
        break;
      case platform::DebugRequest::Kind::SelectRow: Select(r.row); break;
      case platform::DebugRequest::Kind::ClosePane:
        if (r.pane == kGlobalsPane) globalsOpen_ = false;
        if (r.pane == kInstancesPane) instancesOpen_ = false;
        if (r.pane == kMessagesPane) messagesOpen_ = false;
        // Pane numbers that match no slot are ignored.
        if (r.pane >= kFirstLocalsPane && static_cast<size_t>(r.pane - kFirstLocalsPane) < locals_.size())
          locals_[static_cast<size_t>(r.pane - kFirstLocalsPane)].open = false;
        break;
      // Closing the window acts as Stop, which does nothing once the game has ended.
      case platform::DebugRequest::Kind::CloseWindow: Perform(DebugCommand::Stop); break;
    }
  }
}

// ---------------------------------------------------------------- the script

void TDebugForm::AfterStep(int64_t stepsRun) {
  stepsRun_ = stepsRun;
  // Lines are taken in file order: a line whose step is not reached yet holds back every line
  // after it, even one with a smaller step. The game stopping also ends the loop.
  while (nextLine_ < script_.size() && script_[nextLine_].step <= stepsRun_ && g_Running) {
    const RScriptLine& line = script_[nextLine_++];
    RunScriptLine(line);
    // A pause hands the rest of the script to the paused game.
    if (g_Paused) break;
  }
}

TDebugForm::PausedTurn TDebugForm::WhilePaused() {
  // Serviced first, so a Run or Step chosen in the window this turn counts.
  Service();
  // While paused no step can come: the lines that follow run one after the
  // other, whatever their steps, until one lets the game go on.
  while (!resume_ && !step_ && g_Running && nextLine_ < script_.size()) RunScriptLine(script_[nextLine_++]);
  // When both are raised, Resume wins and step_ stays set for the next turn.
  if (resume_) {
    resume_ = false;
    return PausedTurn::Resume;
  }
  if (step_) {
    step_ = false;
    return PausedTurn::Step;
  }
  // Nobody is left to let it go on: a script without a screen has ended.
  if (scripted_ && !window_ && nextLine_ >= script_.size() && g_Running) StopGame();
  return PausedTurn::Wait;
}

void TDebugForm::RunScriptLine(const RScriptLine& line) {
  // The first word picks the command; performText passes the trimmed rest of the line as its text,
  // which may be empty.
  std::istringstream words(line.command);
  std::string verb, what;
  words >> verb;
  auto rest = [&] {
    std::string r;
    std::getline(words, r);
    return Trimmed(r);
  };
  auto performText = [&](DebugCommand c) { Perform(c, rest()); };
  if (verb == "run") return Perform(DebugCommand::Run);
  if (verb == "pause") return Perform(DebugCommand::Pause);
  if (verb == "step") return Perform(DebugCommand::Step);
  if (verb == "restart") return Perform(DebugCommand::Restart);
  if (verb == "stop") return Perform(DebugCommand::Stop);
  if (verb == "execute") return performText(DebugCommand::Execute);
  if (verb == "speed") return performText(DebugCommand::SetSpeed);
  if (verb == "watch") {
    words >> what;
    if (what == "add") return performText(DebugCommand::WatchAdd);
    if (what == "clear") return Perform(DebugCommand::WatchClear);
    if (what == "load") return performText(DebugCommand::WatchLoad);
    if (what == "save") return performText(DebugCommand::WatchSave);
    // "watch change 2 x + 1" selects row 2 and then changes it to "x + 1"; change or delete
    // without a row number falls through to the unknown-command message.
    int row = 0;
    if ((what == "change" || what == "delete") && (words >> row)) {
      Select(row);
      return performText(what == "change" ? DebugCommand::WatchChange : DebugCommand::WatchDelete);
    }
  }
  if (verb == "show") {
    words >> what;
    if (what == "globals") return Perform(DebugCommand::ShowGlobals);
    if (what == "instances") return Perform(DebugCommand::ShowInstances);
    if (what == "messages") return Perform(DebugCommand::ShowMessages);
    if (what == "locals") return performText(DebugCommand::ShowLocals);
  }
  if (verb == "print") {
    words >> what;
    // The word after "print" names the text; the rest of the line is the argument, used only by
    // "locals".
    return Print(what, rest());
  }
  // Unknown verbs, and known verbs with an unknown second word, end here.
  std::fprintf(stderr, "korvane: debug script line %d: unknown command \"%s\"\n", line.number, line.command.c_str());
}

void TDebugForm::Print(const std::string& what, const std::string& argument) {
  // Every known text is written to standard output under a header with the steps run so far; an
  // unknown name goes to standard error and prints nothing.
  std::string text;
  if (what == "watches") {
    text = "Expression\tValue\r\n";
    for (size_t i = 0; i < watches_.size(); ++i) text += watches_[i] + "\t" + WatchValue(i) + "\r\n";
  } else if (what == "globals") {
    text = GlobalsText();
  } else if (what == "instances") {
    text = InstancesText();
  } else if (what == "messages") {
    text = messages_;
  } else if (what == "locals") {
    text = LocalsText(argument);
  } else if (what == "status") {
    const std::array<std::string, 3> s = StatusTexts();
    text = s[0] + "\t" + s[1] + "\t" + s[2] + "\r\n";
  } else if (what == "commands") {
    for (int c = 0; c < platform::kDebugCommands; ++c)
      text += std::string(kCommands[static_cast<size_t>(c)].caption) + "\t" +
              (Enabled(static_cast<DebugCommand>(c)) ? "enabled" : "disabled") + "\r\n";
  } else {
    std::fprintf(stderr, "korvane: debug script: nothing called \"%s\" to print\n", what.c_str());
    return;
  }
  // Ends the text with a newline so the next header starts on its own line; an empty text prints
  // as an empty line.
  if (text.empty() || text.back() != '\n') text += "\r\n";
  std::printf("== %s after step %lld\n", what.c_str(), static_cast<long long>(stepsRun_));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
