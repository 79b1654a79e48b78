// The dialogs drawn with Dear ImGui. Each opens a window of its own with its
// own OpenGL context and ImGui context, runs its own loop until the player
// has chosen, and then gives the thread's context back to whoever had it
// (the game's device).
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/Platform_Dialogs.h"
#include "platform/Platform_File.h"
#include "platform/Platform_ImGuiShared.h"
#include "platform/Platform_SDLRoute.h"
#include "platform/Platform_UI.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

// ---------------------------------------------------------------- filters

bool MatchesFilter(const FileFilter& filter, std::string_view name) {
  if (filter.masks.empty()) return true;
  for (const std::string& mask : filter.masks) {
    if (MatchesWildcard(name, mask)) return true;
  }
  return false;
}

// ---------------------------------------------------------------- windows

namespace {

// A window of our own with an OpenGL 3.3 context and an ImGui context on
// it. Made hidden; the dialog sizes and shows it. Destroying it gives the
// previous OpenGL and ImGui contexts back.
class CDialogWindow {
public:
  CDialogWindow()
      : prevWindow_(SDL_GL_GetCurrentWindow()),
        prevContext_(SDL_GL_GetCurrentContext()),
        prevCursor_(SDL_GetCursor()),
        prevCursorShown_(SDL_ShowCursor(SDL_QUERY)) {
    prevImGui_ = ImGui::GetCurrentContext();
  }

  ~CDialogWindow() {
    if (imgui_) {
      SDL_GL_MakeCurrent(window_, context_);
      if (glBackend_) ImGui_ImplOpenGL3_Shutdown();
      if (sdlBackend_) ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext(imgui_);
    }
    // The SDL back-end lets a click that focuses a window also act on it;
    // the game's own window keeps its former behaviour.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, clickThrough_.empty() ? "0" : clickThrough_.c_str());
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (prevWindow_ && prevContext_)
      SDL_GL_MakeCurrent(prevWindow_, prevContext_);
    else
      SDL_GL_MakeCurrent(nullptr, nullptr);
    ImGui::SetCurrentContext(prevImGui_);
    // ImGui sets the mouse cursor as its widgets ask; the game's comes back.
    if (prevCursor_) SDL_SetCursor(prevCursor_);
    if (prevCursorShown_ >= 0) SDL_ShowCursor(prevCursorShown_);
    // A request to end the program belongs to the game: it sees it once
    // the dialog has closed.
    if (quit_) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
  }

  CDialogWindow(const CDialogWindow&) = delete;
  CDialogWindow& operator=(const CDialogWindow&) = delete;

  // `navigation`: ImGui moves between the widgets with the keyboard.
  bool Open(const std::string& title, Uint32 flags, int width, int height, bool navigation = true) {
    // The SDL back-end lets a click that focuses a window also act on it;
    // what the game had is kept to give back.
    if (const char* hint = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH)) clickThrough_ = hint;
    RImGuiWindow w;
    const bool ok = OpenImGuiWindow(w, title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    flags | SDL_WINDOW_HIDDEN, navigation);
    window_ = w.window;
    context_ = w.context;
    imgui_ = w.imgui;
    sdlBackend_ = w.sdlBackend;
    glBackend_ = w.glBackend;
    return ok;
  }

  SDL_Window* Window() const { return window_; }

  // Hands the events that came in (waiting up to `milliseconds` for the
  // first) to ImGui. Events of the runner's other windows are dropped: the
  // game is stopped while its dialog is open.
  void Pump(int milliseconds) {
    escape_ = enter_ = false;
    keys_.clear();
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, milliseconds)) return;
    do Handle(e);
    while (SDL_PollEvent(&e));
  }

  // The closing requests seen by the last Pump (or since the window opened,
  // for the ones that stay).
  bool Escape() const { return escape_; }
  bool Enter() const { return enter_; }
  // The keys pressed (SDL key codes) in the last Pump, in order.
  const std::vector<SDL_Keycode>& Keys() const { return keys_; }
  bool FocusLost() const { return focusLost_; }
  bool CloseRequested() const { return closeRequested_ || quit_; }

  // Starts a frame. `mouse`, when given, places ImGui's mouse there instead
  // of where the system's is (for pictures of a dialog).
  void BeginFrame(const ImVec2* mouse = nullptr) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (mouse) {
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = *mouse;
      io.DisplayFramebufferScale = ImVec2(1, 1);
    }
    ImGui::NewFrame();
  }

  // Draws the frame into the window's back buffer, or into `framebuffer`.
  void Render(GLuint framebuffer = 0) { RenderImGuiFrame(framebuffer); }

  void Present() {
    Render();
    SDL_GL_SwapWindow(window_);
  }

  // Sizes the window to the ImGui window `size` at `x`, `y` (kept on the
  // display that holds that point), and shows it with the keyboard.
  void Show(ImVec2 size, const int* x = nullptr, const int* y = nullptr) {
    const int w = std::max(1, static_cast<int>(std::ceil(size.x)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.y)));
    SDL_SetWindowSize(window_, w, h);
    if (x && y) {
      SDL_Rect bounds{0, 0, 0, 0};
      SDL_Point p{*x, *y};
      const int displays = SDL_GetNumVideoDisplays();
      for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0 && (i == 0 || SDL_PointInRect(&p, &r))) bounds = r;
      }
      int left = *x, top = *y;
      if (bounds.w > 0) {
        left = std::clamp(left, bounds.x, std::max(bounds.x, bounds.x + bounds.w - w));
        top = std::clamp(top, bounds.y, std::max(bounds.y, bounds.y + bounds.h - h));
      }
      SDL_SetWindowPosition(window_, left, top);
    } else {
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }

  // The size of what `draw` lays out, found in frames nobody sees (ImGui
  // sizes a window to its content in the frame after the first).
  template <class Draw>
  ImVec2 Measure(const Draw& draw) {
    ImVec2 size(0, 0);
    for (int i = 0; i < 2; ++i) {
      BeginFrame();
      size = draw();
      ImGui::EndFrame();
    }
    return size;
  }

private:
  void Handle(SDL_Event& e) {
    if (e.type == SDL_QUIT) {
      quit_ = true;
      return;
    }
    const Uint32 id = EventWindowId(e);
    if (id != 0 && id != SDL_GetWindowID(window_)) return;
    if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focusLost_ = true;
    } else if (e.type == SDL_KEYDOWN) {
      keys_.push_back(e.key.keysym.sym);
      if (e.key.keysym.sym == SDLK_ESCAPE) escape_ = true;
      if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) enter_ = true;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
  }

  SDL_Window* prevWindow_;
  SDL_GLContext prevContext_;
  SDL_Cursor* prevCursor_;
  int prevCursorShown_;
  ImGuiContext* prevImGui_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  bool sdlBackend_ = false, glBackend_ = false;
  std::string clickThrough_;
  bool escape_ = false, enter_ = false, focusLost_ = false, closeRequested_ = false, quit_ = false;
  std::vector<SDL_Keycode> keys_;
};

// The flags of the one full-window ImGui window each dialog draws in.
constexpr ImGuiWindowFlags kPageFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;

// Begins the page of a dialog: at the window's top-left, sized to its
// content when `autoSize`, else filling the window.
void BeginPage(const char* id, bool autoSize) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  if (!autoSize) ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin(id, nullptr, kPageFlags | (autoSize ? ImGuiWindowFlags_AlwaysAutoResize : ImGuiWindowFlags_NoResize));
}

// Text drawn as it is: ImGui's labels would hide what follows a "##".
void TextAt(ImVec2 pos, const std::string& utf8) {
  ImGui::GetWindowDrawList()->AddText(pos, ImGui::GetColorU32(ImGuiCol_Text), utf8.data(), utf8.data() + utf8.size());
}

// ---------------------------------------------------------------- menu

constexpr float kMenuItemMargin = 10;  // left and right of an item's text

struct MenuLayout {
  std::vector<std::string> texts;  // UTF-8, one per line (empty for separators)
  float width = 0;                 // of the widest item, margins included
};

MenuLayout LayOutMenu(const MenuRequest& menu) {
  MenuLayout layout;
  for (const MenuLine& line : menu.lines) layout.texts.push_back(line.separator ? std::string() : AnsiToUtf8(line.text));
  return layout;
}

// One frame of the menu with item `highlight` lit (-1: none), which
// follows the mouse as it moves. Returns the item clicked; `size` receives
// the menu's size and `rects` each item's screen rectangle.
std::optional<int> DrawMenu(const MenuRequest& menu, MenuLayout& layout, int& highlight, ImVec2& size,
                            std::vector<std::pair<ImVec2, ImVec2>>* rects = nullptr) {
  if (layout.width == 0) {
    float widest = 0;
    for (const std::string& t : layout.texts) widest = std::max(widest, ImGui::CalcTextSize(t.c_str()).x);
    layout.width = widest + 2 * kMenuItemMargin;
  }
  std::optional<int> chosen;
  BeginPage("##menu", true);
  int number = 0;
  for (size_t i = 0; i < menu.lines.size(); ++i) {
    if (menu.lines[i].separator) {
      ImGui::Separator();
      continue;
    }
    ImGui::PushID(number);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::Selectable("##item", highlight == number, ImGuiSelectableFlags_None, ImVec2(layout.width, 0)))
      chosen = number;
    const ImVec2 moved = ImGui::GetIO().MouseDelta;
    if (ImGui::IsItemHovered() && (moved.x != 0 || moved.y != 0)) highlight = number;
    TextAt(ImVec2(at.x + kMenuItemMargin, at.y), layout.texts[i]);
    if (rects) rects->emplace_back(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    ImGui::PopID();
    ++number;
  }
  size = ImGui::GetWindowSize();
  ImGui::End();
  return chosen;
}

std::optional<int> RunMenu(const MenuRequest& menu) {
  int x = menu.x, y = menu.y;
  if (menu.atMouse) SDL_GetGlobalMouseState(&x, &y);
  CDialogWindow window;
  if (!window.Open("Menu", SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR, 1024, 768,
                   false))
    return std::nullopt;
  MenuLayout layout = LayOutMenu(menu);
  window.Show(window.Measure([&] {
    ImVec2 size;
    int none = -1;
    DrawMenu(menu, layout, none, size);
    return size;
  }),
              &x, &y);
  // A press outside the menu closes it. The window system tells only the
  // window under the mouse, so the buttons are watched on the whole desktop;
  // a button held when the menu opened counts once it has been let go.
  Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
  const int items = static_cast<int>(std::count_if(menu.lines.begin(), menu.lines.end(),
                                                   [](const MenuLine& l) { return !l.separator; }));
  int highlight = -1;
  for (;;) {
    window.BeginFrame();
    ImVec2 size;
    std::optional<int> chosen = DrawMenu(menu, layout, highlight, size);
    window.Present();
    if (chosen) return chosen;
    window.Pump(15);
    if (window.Escape() || window.FocusLost() || window.CloseRequested()) return std::nullopt;
    // The keys of a menu: nothing is lit at first; Down lights the first
    // item, Up the last, both wrap around; Enter or Space takes the lit one.
    for (SDL_Keycode key : window.Keys()) {
      if (items == 0) break;
      if (key == SDLK_DOWN) highlight = (highlight + 1) % items;
      if (key == SDLK_UP) highlight = highlight <= 0 ? items - 1 : highlight - 1;
      if ((key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE) && highlight >= 0) return highlight;
    }
    int mx = 0, my = 0;
    const Uint32 now = SDL_GetGlobalMouseState(&mx, &my);
    const Uint32 pressed = now & ~buttons;
    buttons = now;
    if (pressed) {
      int wx = 0, wy = 0, ww = 0, wh = 0;
      SDL_GetWindowPosition(window.Window(), &wx, &wy);
      SDL_GetWindowSize(window.Window(), &ww, &wh);
      if (mx < wx || my < wy || mx >= wx + ww || my >= wy + wh) return std::nullopt;
    }
  }
}

// ---------------------------------------------------------------- colour

// One frame of the colour dialog; true once OK or Cancel decided it.
// The side shows the new colour above the preset one.
bool DrawColor(float rgb[4], const float preset[4], bool enter, std::optional<uint32_t>& result, ImVec2& size) {
  bool done = false;
  BeginPage("##color", true);
  ImGui::SetNextItemWidth(260);
  ImGui::ColorPicker4("##picker", rgb, ImGuiColorEditFlags_NoAlpha | ImGuiColorEditFlags_PickerHueBar, preset);
  const float buttonWidth = 80;
  ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 2 * buttonWidth - ImGui::GetStyle().ItemSpacing.x);
  if (ImGui::Button("OK", ImVec2(buttonWidth, 0)) || (enter && !ImGui::GetIO().WantTextInput)) {
    uint32_t color = 0;
    for (int i = 0; i < 3; ++i)
      color |= static_cast<uint32_t>(std::lround(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f)) << (8 * i);
    result = color;
    done = true;
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(buttonWidth, 0))) done = true;
  size = ImGui::GetWindowSize();
  ImGui::End();
  return done;
}

std::optional<uint32_t> RunColor(uint32_t preset) {
  CDialogWindow window;
  if (!window.Open("Color", SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR, 1024, 768)) return std::nullopt;
  float rgb[4] = {0, 0, 0, 1};
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<float>((preset >> (8 * i)) & 0xFF) / 255.0f;
  const float original[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
  std::optional<uint32_t> result;
  window.Show(window.Measure([&] {
    ImVec2 size;
    std::optional<uint32_t> ignored;
    float copy[4] = {rgb[0], rgb[1], rgb[2], 1};
    DrawColor(copy, original, false, ignored, size);
    return size;
  }));
  for (;;) {
    window.BeginFrame();
    ImVec2 size;
    const bool done = DrawColor(rgb, original, window.Enter(), result, size);
    window.Present();
    if (done) return result;
    window.Pump(50);
    if (window.Escape() || window.CloseRequested()) return std::nullopt;
  }
}

// ---------------------------------------------------------------- files

// Gives the process's current directory back when it goes.
class CKeepCurrentDirectory {
public:
  CKeepCurrentDirectory() { saved_ = fs::current_path(ec_); }
  ~CKeepCurrentDirectory() {
    if (!ec_) fs::current_path(saved_, ec_);
  }
  CKeepCurrentDirectory(const CKeepCurrentDirectory&) = delete;
  CKeepCurrentDirectory& operator=(const CKeepCurrentDirectory&) = delete;
  const fs::path& Path() const { return saved_; }

private:
  std::error_code ec_;
  fs::path saved_;
};

fs::path Absolute(const fs::path& p, const fs::path& base) {
  return (p.is_absolute() ? p : base / p).lexically_normal();
}

// Without the trailing separator a normalised directory may keep, except
// for the root itself.
std::string DirectoryText(const fs::path& p) {
  std::string s = p.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Fold(x) < Fold(y); });
}

// The browser the file and directory dialogs share: one directory listed,
// folders first, hidden names left out; it never goes above its root.
class CBrowser {
public:
  struct Entry {
    std::string name;
    bool directory = false;
  };

  CBrowser(fs::path start, fs::path root, bool directoriesOnly)
      : root_(DirectoryText(root)), directoriesOnly_(directoriesOnly) {
    Enter(start);
  }

  void SetFilter(const FileFilter* filter) {
    filter_ = filter;
    Enter(dir_);
  }

  void Enter(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    dir_ = DirectoryText(dir.lexically_normal());
    if (!Below(dir_)) dir_ = root_;
    selected_ = -1;
    entries_.clear();
    for (fs::directory_iterator it(dir_, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      std::error_code kindError;
      const bool directory = it->is_directory(kindError);
      if (!directory && (directoriesOnly_ || (filter_ && !MatchesFilter(*filter_, name)))) continue;
      entries_.push_back({std::move(name), directory});
    }
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      if (a.directory != b.directory) return a.directory;
      return LessIgnoringCase(a.name, b.name);
    });
  }

  bool AtRoot() const { return dir_ == root_; }
  void Up() {
    if (!AtRoot()) Enter(dir_.parent_path());
  }
  const fs::path& Dir() const { return dir_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  void Select(int i) { selected_ = i; }

private:
  bool Below(const fs::path& p) const {
    return std::mismatch(root_.begin(), root_.end(), p.begin(), p.end()).first == root_.end();
  }

  fs::path dir_, root_;
  bool directoriesOnly_;
  const FileFilter* filter_ = nullptr;
  std::vector<Entry> entries_;
  int selected_ = -1;
};

// What a frame of a browsing dialog decided.
enum class Decision { None, Accept, Cancel };

// What the player did in the list this frame.
struct ListAction {
  std::optional<int> clicked;  // selected with a click (or Space)
  std::optional<int> opened;   // double-clicked
};

// The top line (Up and the directory) and the list.
ListAction DrawBrowserList(CBrowser& browser, float reserveBelow) {
  ImGui::BeginDisabled(browser.AtRoot());
  const bool up = ImGui::Button("Up");
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(DirectoryText(browser.Dir()).c_str());
  if (up) browser.Up();
  ListAction action;
  ImGui::BeginChild("##list", ImVec2(0, -reserveBelow), true);
  const auto& entries = browser.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    if (ImGui::Selectable("##entry", browser.Selected() == static_cast<int>(i), ImGuiSelectableFlags_AllowDoubleClick)) {
      browser.Select(static_cast<int>(i));
      action.clicked = static_cast<int>(i);
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) action.opened = static_cast<int>(i);
    }
    TextAt(at, entries[i].directory ? "[" + entries[i].name + "]" : entries[i].name);
    ImGui::PopID();
  }
  ImGui::EndChild();
  return action;
}

// The OK and Cancel buttons at the right end of the current line.
Decision DrawButtons() {
  const float w = 80;
  ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - 2 * w - ImGui::GetStyle().ItemSpacing.x);
  Decision d = Decision::None;
  if (ImGui::Button("OK", ImVec2(w, 0))) d = Decision::Accept;
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(w, 0))) d = Decision::Cancel;
  return d;
}

struct FileDialogState {
  CBrowser browser;
  std::string name;
  int filter = 0;
  std::vector<std::string> descriptions;  // UTF-8
};

// One frame of the file dialog; the chosen path goes to `result`.
Decision DrawFileDialog(const FileRequest& request, FileDialogState& state, bool enter, std::string& result) {
  BeginPage("##file", false);
  const float line = ImGui::GetFrameHeightWithSpacing();
  const ListAction action = DrawBrowserList(state.browser, 2 * line);
  std::optional<int> opened = action.opened;
  // Enter outside the name field opens the selected folder, or accepts.
  if (enter && !opened && !ImGui::GetIO().WantTextInput) {
    if (int i = state.browser.Selected(); i >= 0 && state.browser.Entries()[static_cast<size_t>(i)].directory)
      opened = i;
  }
  bool accept = false;
  if (opened) {
    const CBrowser::Entry entry = state.browser.Entries()[static_cast<size_t>(*opened)];
    if (entry.directory) {
      state.browser.Enter(state.browser.Dir() / entry.name);
    } else {
      state.name = entry.name;
      accept = true;
    }
  } else if (action.clicked && !state.browser.Entries()[static_cast<size_t>(*action.clicked)].directory) {
    state.name = state.browser.Entries()[static_cast<size_t>(*action.clicked)].name;
  }
  const float labelWidth = ImGui::CalcTextSize("Files of type:").x + ImGui::GetStyle().ItemSpacing.x;
  const float fieldWidth = ImGui::GetContentRegionAvail().x - labelWidth - 80 - 2 * ImGui::GetStyle().ItemSpacing.x;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("File name:");
  ImGui::SameLine(labelWidth + ImGui::GetStyle().WindowPadding.x);
  ImGui::SetNextItemWidth(fieldWidth);
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  const bool typedEnter = ImGui::InputText("##name", &state.name, ImGuiInputTextFlags_EnterReturnsTrue);
  ImGui::SameLine();
  if (ImGui::Button(request.save ? "Save" : "Open", ImVec2(80, 0)) || typedEnter) accept = true;
  if (enter && !opened && !ImGui::GetIO().WantTextInput) accept = true;
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted("Files of type:");
  ImGui::SameLine(labelWidth + ImGui::GetStyle().WindowPadding.x);
  ImGui::SetNextItemWidth(fieldWidth);
  if (!state.descriptions.empty()) {
    if (ImGui::BeginCombo("##type", state.descriptions[static_cast<size_t>(state.filter)].c_str())) {
      for (size_t i = 0; i < state.descriptions.size(); ++i) {
        if (ImGui::Selectable(state.descriptions[i].c_str(), static_cast<int>(i) == state.filter)) {
          state.filter = static_cast<int>(i);
          state.browser.SetFilter(&request.filters[i]);
        }
      }
      ImGui::EndCombo();
    }
  } else {
    ImGui::Dummy(ImVec2(fieldWidth, ImGui::GetFrameHeight()));
  }
  ImGui::SameLine();
  const bool cancel = ImGui::Button("Cancel", ImVec2(80, 0));
  ImGui::End();
  if (cancel) return Decision::Cancel;
  if (!accept || state.name.empty()) return Decision::None;
  const fs::path chosen = Absolute(state.name, state.browser.Dir());
  std::error_code ec;
  if (fs::is_directory(chosen, ec)) {
    state.browser.Enter(chosen);
    state.name.clear();
    return Decision::None;
  }
  result = chosen.string();
  return Decision::Accept;
}

std::optional<std::string> RunFileDialog(const FileRequest& request) {
  CKeepCurrentDirectory keep;
  CDialogWindow window;
  if (!window.Open(request.save ? "Save As" : "Open", SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR, 600, 420))
    return std::nullopt;
  FileDialogState state{CBrowser(keep.Path(), keep.Path().root_path(), false), request.name, 0, {}};
  for (const FileFilter& f : request.filters) state.descriptions.push_back(AnsiToUtf8(f.description));
  if (!request.filters.empty()) state.browser.SetFilter(&request.filters[0]);
  window.Show(ImVec2(600, 420));
  std::string result;
  for (;;) {
    window.BeginFrame();
    const Decision d = DrawFileDialog(request, state, window.Enter(), result);
    window.Present();
    if (d == Decision::Cancel) return std::nullopt;
    if (d == Decision::Accept) return result;
    window.Pump(50);
    if (window.Escape() || window.CloseRequested()) return std::nullopt;
  }
}

// One frame of a directory dialog: `caption` above the list, the folder
// that OK would give below it.
Decision DrawDirectoryDialog(const std::string& caption, CBrowser& browser, bool enter, std::string& result) {
  BeginPage("##directory", false);
  if (!caption.empty()) ImGui::TextWrapped("%s", caption.c_str());
  const std::optional<int> opened = DrawBrowserList(browser, ImGui::GetFrameHeightWithSpacing()).opened;
  if (opened) browser.Enter(browser.Dir() / browser.Entries()[static_cast<size_t>(*opened)].name);
  fs::path chosen = browser.Dir();
  if (int i = browser.Selected(); i >= 0) chosen /= browser.Entries()[static_cast<size_t>(i)].name;
  result = DirectoryText(chosen);
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(result.c_str());
  Decision d = DrawButtons();
  ImGui::End();
  if (d == Decision::None && enter && !opened && !ImGui::GetIO().WantTextInput) d = Decision::Accept;
  return d;
}

std::optional<std::string> RunDirectoryDialog(const char* title, const std::string& caption, const fs::path& start,
                                              const fs::path& root) {
  CKeepCurrentDirectory keep;
  CDialogWindow window;
  if (!window.Open(title, SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR, 480, 400)) return std::nullopt;
  CBrowser browser(start, root, true);
  window.Show(ImVec2(480, 400));
  std::string result;
  for (;;) {
    window.BeginFrame();
    const Decision d = DrawDirectoryDialog(caption, browser, window.Enter(), result);
    window.Present();
    if (d == Decision::Cancel) return std::nullopt;
    if (d == Decision::Accept) return result;
    window.Pump(50);
    if (window.Escape() || window.CloseRequested()) return std::nullopt;
  }
}

class CWindowedDialogs final : public IDialogs {
public:
  std::optional<int> ShowMenu(const MenuRequest& menu) override { return RunMenu(menu); }
  std::optional<uint32_t> PickColor(uint32_t preset) override { return RunColor(preset & 0xFFFFFF); }
  std::optional<std::string> PickFile(const FileRequest& request) override { return RunFileDialog(request); }

  std::optional<std::string> PickDirectory(const std::string& preset) override {
    const fs::path cwd = CurrentPath();
    fs::path start = cwd;
    std::error_code ec;
    if (!preset.empty() && fs::is_directory(Absolute(preset, cwd), ec)) start = Absolute(preset, cwd);
    return RunDirectoryDialog("Select Directory", "", start, start.root_path());
  }

  std::optional<std::string> BrowseFolder(const std::string& caption, const std::string& root) override {
    const fs::path cwd = CurrentPath();
    fs::path top = cwd.root_path();
    std::error_code ec;
    if (!root.empty() && fs::is_directory(Absolute(root, cwd), ec)) top = Absolute(root, cwd);
    return RunDirectoryDialog("Browse for Folder", AnsiToUtf8(caption), top, top);
  }

private:
  static fs::path CurrentPath() {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? fs::path("/") : p;
  }
};

}  // namespace

std::unique_ptr<IDialogs> CreateWindowedDialogs() { return std::make_unique<CWindowedDialogs>(); }

// ---------------------------------------------------------------- pictures

bool RenderMenuPicture(const MenuRequest& menu, int hovered, std::vector<uint32_t>& pixels, int& width, int& height) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = false;
  {
    CDialogWindow window;
    if (window.Open("Menu", SDL_WINDOW_BORDERLESS, 1024, 768, false)) {
      MenuLayout layout = LayOutMenu(menu);
      const ImVec2 away(-FLT_MAX, -FLT_MAX);
      std::vector<std::pair<ImVec2, ImVec2>> rects;
      ImVec2 size;
      for (int i = 0; i < 2; ++i) {
        window.BeginFrame(&away);
        rects.clear();
        int none = -1;
        DrawMenu(menu, layout, none, size, &rects);
        ImGui::EndFrame();
      }
      width = std::max(1, static_cast<int>(std::ceil(size.x)));
      height = std::max(1, static_cast<int>(std::ceil(size.y)));
      SDL_SetWindowSize(window.Window(), width, height);
      ImVec2 mouse = away;
      if (hovered >= 0 && hovered < static_cast<int>(rects.size())) {
        const auto& r = rects[static_cast<size_t>(hovered)];
        mouse = ImVec2((r.first.x + r.second.x) / 2, (r.first.y + r.second.y) / 2);
      }
      COffscreenTarget target(width, height);
      if (target.Complete()) {
        window.BeginFrame(&mouse);
        int lit = hovered;
        DrawMenu(menu, layout, lit, size);
        window.Render(target.Framebuffer());
        ok = target.Read(pixels);
      }
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

}  // namespace platform
