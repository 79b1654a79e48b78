// The debug window drawn with Dear ImGui in a window of its own, with its
// own OpenGL and ImGui contexts. It is drawn from the game's thread between
// steps; each frame makes its contexts current and gives the game's back.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <deque>

#include "platform/Platform_DebugWindow.h"
#include "platform/Platform_ImGuiShared.h"
#include "platform/Platform_Input.h"
#include "platform/Platform_SDLRoute.h"
#include "platform/Platform_UI.h"

namespace platform {

namespace {

// The least size the window can be dragged to; Open gives it to SDL once the window exists.
constexpr int kMinWidth = 260, kMinHeight = 400;

// The caption as ImGui shows it: without the "&" of the shortcut letter.
std::string Shown(const std::string& caption) {
  // Each "&" is dropped unless another "&" follows it, so "Sa&ve" becomes "Save" and "A&&B"
  // becomes "A&B". The result is converted to UTF-8 because ImGui draws UTF-8.
  std::string s;
  for (size_t i = 0; i < caption.size(); ++i)
    if (caption[i] != '&' || (i + 1 < caption.size() && caption[i + 1] == '&')) s += caption[i];
  return AnsiToUtf8(s);
}

// The prompt being answered, if any.
struct RAsking {
  // The command whose prompt is shown. When the player confirms, its request carries the typed
  // text.
  DebugCommand command = DebugCommand::WatchAdd;
  // Held as UTF-8 while ImGui edits it. Prompt converts it back to ANSI when it sends the request.
  std::string text;
  bool open = false;
  // True only until the popup's first frame. That frame opens the popup and puts the keyboard
  // focus in the text field.
  bool justOpened = false;
};

// One frame of the window's contents, sized `size`. Returns the requests.
class CDebugDrawer {
public:
  // The helpers read the view and the request list through view_ and out_. They must therefore run
  // only inside Draw, because the pointers are not updated anywhere else.
  void Draw(const DebugView& view, ImVec2 size, std::vector<DebugRequest>& out) {
    view_ = &view;
    out_ = &out;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("##debug", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_MenuBar |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
    Menus();
    ToolBar();
    const float statusHeight = ImGui::GetFrameHeightWithSpacing();
    // Panes take 55% of what the menus and tool bar leave, less the status line. For example, 400
    // px left with a 27 px status line gives the panes (400 - 27) * 0.55 ≈ 205 px and the grid the
    // remaining ≈ 168 px.
    const float panesHeight = view.panes.empty() ? 0 : (ImGui::GetContentRegionAvail().y - statusHeight) * 0.55f;
    Grid(ImGui::GetContentRegionAvail().y - statusHeight - panesHeight);
    Panes(panesHeight);
    StatusBar();
    // Drawn last so the modal prompt lies over everything drawn before it in the frame.
    Prompt();
    ImGui::End();
  }

  // Keys pressed in the window: the shortcuts of the commands.
  void Shortcut(const SDL_KeyboardEvent& key, std::vector<DebugRequest>& out, const DebugView& view) {
    // Called outside Draw, so it takes the view as a parameter instead of view_. Ctrl+Alt is
    // tested before Ctrl alone, so Ctrl+Alt+S means Step, not WatchSave.
    const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0, alt = (key.keysym.mod & KMOD_ALT) != 0;
    const SDL_Keycode k = key.keysym.sym;
    // Count stands for "no shortcut matched".
    DebugCommand c = DebugCommand::Count;
    if (ctrl && alt) {
      if (k == SDLK_r) c = DebugCommand::Run;
      if (k == SDLK_p) c = DebugCommand::Pause;
      if (k == SDLK_s) c = DebugCommand::Step;
      if (k == SDLK_n) c = DebugCommand::Restart;
    } else if (ctrl) {
      if (k == SDLK_a) c = DebugCommand::WatchAdd;
      if (k == SDLK_h) c = DebugCommand::WatchChange;
      if (k == SDLK_c) c = DebugCommand::WatchClear;
      if (k == SDLK_l) c = DebugCommand::WatchLoad;
      if (k == SDLK_s) c = DebugCommand::WatchSave;
      if (k == SDLK_e) c = DebugCommand::Execute;
    } else if (alt && k == SDLK_F4) {
      c = DebugCommand::Stop;
    } else if (k == SDLK_DELETE && !asking_.open) {
      c = DebugCommand::WatchDelete;
    }
    if (c != DebugCommand::Count) Choose(c, view, out);
  }

private:
  // Indexes the commands by enumerator value. This is valid only while view_ is set by Draw.
  const DebugCommandView& Info(DebugCommand c) const { return view_->commands[static_cast<size_t>(c)]; }

  // A command chosen: one that asks for a text opens its prompt first.
  void Choose(DebugCommand c, const DebugView& view, std::vector<DebugRequest>& out) {
    const DebugCommandView& info = view.commands[static_cast<size_t>(c)];
    // Disabled commands are dropped here, so neither shortcuts nor clicks can issue them.
    if (!info.enabled) return;
    if (!info.askPrompt.empty()) {
      // A new RAsking replaces any prompt already open. No request is sent now; Prompt sends it
      // once the text is confirmed.
      asking_ = RAsking{c, AnsiToUtf8(info.askPreset), true, true};
      return;
    }
    DebugRequest r;
    r.command = c;
    out.push_back(r);
  }

  void Item(DebugCommand c) {
    const DebugCommandView& info = Info(c);
    // The shortcut text is only displayed here. The keys themselves are handled by Shortcut.
    if (ImGui::MenuItem(Shown(info.caption).c_str(), info.shortcut.c_str(), false, info.enabled))
      Choose(c, *view_, *out_);
    if (!info.hint.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", AnsiToUtf8(info.hint).c_str());
  }

  void Menus() {
    if (!ImGui::BeginMenuBar()) return;
    if (ImGui::BeginMenu("Run")) {
      for (DebugCommand c : {DebugCommand::Run, DebugCommand::Pause, DebugCommand::Step, DebugCommand::Restart,
                             DebugCommand::Stop})
        Item(c);
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Watch")) {
      for (DebugCommand c : {DebugCommand::WatchAdd, DebugCommand::WatchDelete, DebugCommand::WatchChange,
                             DebugCommand::WatchClear, DebugCommand::WatchLoad, DebugCommand::WatchSave})
        Item(c);
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Tools")) {
      for (DebugCommand c : {DebugCommand::Execute, DebugCommand::SetSpeed, DebugCommand::ShowGlobals,
                             DebugCommand::ShowLocals, DebugCommand::ShowInstances, DebugCommand::ShowMessages})
        Item(c);
      ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
  }

  void ToolBar() {
    const std::pair<DebugCommand, const char*> buttons[] = {
        {DebugCommand::Run, ">"},        {DebugCommand::Pause, "||"},     {DebugCommand::Step, ">|"},
        {DebugCommand::Restart, "<<"},   {DebugCommand::Stop, "[]"},      {DebugCommand::WatchAdd, "+"},
        {DebugCommand::WatchDelete, "-"}, {DebugCommand::WatchChange, "~"}, {DebugCommand::WatchClear, "x"},
    };
    bool first = true;
    for (const auto& [c, label] : buttons) {
      if (!first) ImGui::SameLine();
      first = false;
      const DebugCommandView& info = Info(c);
      // BeginDisabled and EndDisabled must pair, so both are guarded by the same enabled flag.
      if (!info.enabled) ImGui::BeginDisabled();
      // The command's value is pushed as the ID scope for each button.
      ImGui::PushID(static_cast<int>(c));
      if (ImGui::Button(label, ImVec2(24, 0))) Choose(c, *view_, *out_);
      ImGui::PopID();
      if (!info.enabled) ImGui::EndDisabled();
      // AllowWhenDisabled lets greyed-out buttons still show their hint.
      if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", AnsiToUtf8(info.hint).c_str());
    }
  }

  void Grid(float height) {
    const ImGuiTableFlags flags =
        ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Resizable;
    // Given at least 40 px so the table stays usable when the panes take most of the height.
    // EndTable is reached only when BeginTable returned true, as ImGui requires.
    if (!ImGui::BeginTable("watches", 2, flags, ImVec2(0, std::max(height, 40.0f)))) return;
    // Freezes the header row so the column titles stay visible while the rows scroll.
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Expression");
    ImGui::TableSetupColumn("Value");
    ImGui::TableHeadersRow();
    // Rows are numbered from 1, with one extra empty row after the watches, matching selectedRow.
    // Two watches give rows 1, 2 and 3, and row 3 shows nothing.
    const int rows = static_cast<int>(view_->watches.size()) + 1;
    for (int row = 1; row <= rows; ++row) {
      ImGui::TableNextRow();
      ImGui::TableSetColumnIndex(0);
      const bool filled = row <= static_cast<int>(view_->watches.size());
      const std::string expression = filled ? AnsiToUtf8(view_->watches[static_cast<size_t>(row - 1)].first) : "";
      // The expression text cannot serve as the ID, since the empty row and repeated expressions
      // would collide, so the row number is pushed instead.
      ImGui::PushID(row);
      // The highlight comes from view.selectedRow, so a click shows only after the engine answers
      // the SelectRow request. A double-click also goes through Choose, which may open the change
      // prompt.
      if (ImGui::Selectable(expression.c_str(), view_->selectedRow == row,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick)) {
        DebugRequest r;
        r.kind = DebugRequest::Kind::SelectRow;
        r.row = row;
        out_->push_back(r);
        if (ImGui::IsMouseDoubleClicked(0)) Choose(DebugCommand::WatchChange, *view_, *out_);
      }
      ImGui::PopID();
      ImGui::TableSetColumnIndex(1);
      if (filled) ImGui::TextUnformatted(AnsiToUtf8(view_->watches[static_cast<size_t>(row - 1)].second).c_str());
    }
    ImGui::EndTable();
  }

  void Panes(float height) {
    if (view_->panes.empty()) return;
    if (!ImGui::BeginTabBar("panes", ImGuiTabBarFlags_AutoSelectNewTabs | ImGuiTabBarFlags_FittingPolicyScroll))
      return;
    for (const DebugPane& pane : view_->panes) {
      bool open = true;
      // The part after "###" is the ImGui ID. It depends only on the pane's id, so a tab keeps its
      // identity when its caption changes.
      const std::string label = AnsiToUtf8(pane.caption) + "###pane" + std::to_string(pane.id);
      // Passing &open gives the tab a close button. Closing it only sends ClosePane; the tab
      // remains until the engine drops the pane from the view.
      if (ImGui::BeginTabItem(label.c_str(), &open)) {
        std::string text = AnsiToUtf8(pane.text);
        // Pane lines end in CR LF, and only the CRs are removed.
        std::erase(text, '\r');
        // The tab row's height is subtracted, but the text area is never smaller than 30 px.
        ImGui::BeginChild("text", ImVec2(0, std::max(height - ImGui::GetFrameHeightWithSpacing(), 30.0f)), true);
        ImGui::TextUnformatted(text.c_str());
        ImGui::EndChild();
        ImGui::EndTabItem();
      }
      if (!open) {
        DebugRequest r;
        r.kind = DebugRequest::Kind::ClosePane;
        r.pane = pane.id;
        out_->push_back(r);
      }
    }
    ImGui::EndTabBar();
  }

  void StatusBar() {
    ImGui::Separator();
    // Fields start 60 px apart. The third field starts at x0 + 120, and its width of 200 is never
    // used as an offset.
    const float widths[3] = {60, 60, 200};
    float x = ImGui::GetCursorPosX();
    for (int i = 0; i < 3; ++i) {
      if (i > 0) ImGui::SameLine(x);
      ImGui::TextUnformatted(AnsiToUtf8(view_->status[static_cast<size_t>(i)]).c_str());
      x += widths[i];
    }
  }

  void Prompt() {
    if (!asking_.open) return;
    const DebugCommandView& info = Info(asking_.command);
    // The "###ask" ID keeps the popup the same whatever caption the command has.
    const std::string title = Shown(info.askCaption) + "###ask";
    if (asking_.justOpened) {
      ImGui::OpenPopup(title.c_str());
    }
    ImGui::SetNextWindowSize(ImVec2(240, 0));
    // If ImGui reports the popup closed, the prompt is dropped and nothing is sent.
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      asking_.open = false;
      return;
    }
    ImGui::TextWrapped("%s", AnsiToUtf8(info.askPrompt).c_str());
    if (asking_.justOpened) ImGui::SetKeyboardFocusHere();
    asking_.justOpened = false;
    // EnterReturnsTrue makes Enter in the field count as OK.
    const bool entered = ImGui::InputText("##text", &asking_.text, ImGuiInputTextFlags_EnterReturnsTrue);
    bool done = false, confirmed = false;
    if (ImGui::Button("OK", ImVec2(60, 0)) || entered) done = confirmed = true;
    ImGui::SameLine();
    // Escape and Cancel close the prompt without sending a request.
    if (ImGui::Button("Cancel", ImVec2(60, 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) done = true;
    if (done) {
      if (confirmed) {
        DebugRequest r;
        r.command = asking_.command;
        r.hasText = true;
        r.text = TextToAnsi(asking_.text);
        out_->push_back(r);
      }
      asking_.open = false;
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }

  const DebugView* view_ = nullptr;
  std::vector<DebugRequest>* out_ = nullptr;
  RAsking asking_;
};

// The window and its contexts; each use makes them current and puts back
// whatever was current before.
class CDebugSurface {
public:
  // CKeep puts back the game's contexts after OpenImGuiWindow. Handles are stored even when
  // opening fails, so that the destructor frees whatever was made.
  bool Open(int width, int height, bool shown) {
    CKeep keep;
    RImGuiWindow w;
    const bool ok = OpenImGuiWindow(w, "Debug Information", 10, 10, width, height,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALWAYS_ON_TOP |
                                        (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN),
                                    false);
    window_ = w.window;
    context_ = w.context;
    imgui_ = w.imgui;
    sdl_ = w.sdlBackend;
    gl_ = w.glBackend;
    if (window_) SDL_SetWindowMinimumSize(window_, kMinWidth, kMinHeight);
    return ok;
  }

  // The window's own GL context is made current before the OpenGL back-end shuts down. ForgetImGui
  // then stops CKeep from restoring the destroyed ImGui context.
  ~CDebugSurface() {
    CKeep keep;
    if (imgui_) {
      if (window_ && context_) SDL_GL_MakeCurrent(window_, context_);
      ImGui::SetCurrentContext(imgui_);
      if (gl_) ImGui_ImplOpenGL3_Shutdown();
      if (sdl_) ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext(imgui_);
      keep.ForgetImGui(imgui_);
    }
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
  }

  SDL_Window* Window() const { return window_; }

  // Draws one frame with `draw` into the back buffer (or `framebuffer`);
  // `events` go to ImGui first.
  // A key or button that goes down and up between two frames would never
  // be seen down: a frame is drawn before each release.
  template <class Draw>
  void Frame(const std::vector<SDL_Event>& events, Draw draw) {
    // Events are split before each release. Given [key A down, key A up, mouse move], a frame is
    // drawn with [A down] but not swapped, and then a frame with [A up, move] is swapped. Only the
    // last frame of a call reaches the screen. With no events, one frame is still drawn.
    std::vector<SDL_Event> batch;
    for (const SDL_Event& e : events) {
      const bool release = e.type == SDL_KEYUP || e.type == SDL_MOUSEBUTTONUP;
      if (release && !batch.empty()) {
        OneFrame(batch, draw, false);
        batch.clear();
      }
      batch.push_back(e);
    }
    OneFrame(batch, draw, true);
  }

private:
  template <class Draw>
  void OneFrame(const std::vector<SDL_Event>& events, Draw draw, bool swap) {
    CKeep keep;
    SDL_GL_MakeCurrent(window_, context_);
    ImGui::SetCurrentContext(imgui_);
    for (const SDL_Event& e : events) ImGui_ImplSDL2_ProcessEvent(&e);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The drawer fills ImGui's display size, which the SDL back-end takes from the window.
    draw(ImGui::GetIO().DisplaySize);
    RenderImGuiFrame(0);
    if (swap) SDL_GL_SwapWindow(window_);
  }

public:
  // Draws `draw` at exactly width x height, the mouse away, into pixels
  // (0xAARRGGBB, rows top first).
  template <class Draw>
  bool Picture(int width, int height, Draw draw, std::vector<uint32_t>& pixels) {
    CKeep keep;
    SDL_GL_MakeCurrent(window_, context_);
    ImGui::SetCurrentContext(imgui_);
    // Frames render into this offscreen target instead of the window. Pixels are read only if the
    // target and every frame succeeded.
    COffscreenTarget target(width, height);
    bool ok = target.Complete();
    // ImGui lays a window out in the frames after it first sees it.
    for (int i = 0; ok && i < 3; ++i) {
      ImGui_ImplOpenGL3_NewFrame();
      ImGui_ImplSDL2_NewFrame();
      ImGuiIO& io = ImGui::GetIO();
      io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
      // A scale of 1 makes the framebuffer match width × height exactly.
      io.DisplayFramebufferScale = ImVec2(1, 1);
      // The mouse is placed at -FLT_MAX so no item is drawn hovered.
      io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
      ImGui::NewFrame();
      draw(io.DisplaySize);
      RenderImGuiFrame(target.Framebuffer());
    }
    if (ok) ok = target.Read(pixels);
    return ok;
  }

private:
  // Puts back the OpenGL and ImGui contexts that were current.
  class CKeep {
  public:
    // Captures whatever was current when constructed. The destructor restores it, or makes no GL
    // context current if there was none.
    CKeep() : window_(SDL_GL_GetCurrentWindow()), context_(SDL_GL_GetCurrentContext()), imgui_(ImGui::GetCurrentContext()) {}
    ~CKeep() {
      if (window_ && context_)
        SDL_GL_MakeCurrent(window_, context_);
      else
        SDL_GL_MakeCurrent(nullptr, nullptr);
      ImGui::SetCurrentContext(imgui_);
    }
    void ForgetImGui(ImGuiContext* gone) {
      if (imgui_ == gone) imgui_ = nullptr;
    }
    // Not copyable, so the restore happens only once.
    CKeep(const CKeep&) = delete;
    CKeep& operator=(const CKeep&) = delete;

  private:
    SDL_Window* window_;
    SDL_GLContext context_;
    ImGuiContext* imgui_;
  };

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  // These record which ImGui back-ends started, so the destructor shuts down only those.
  bool sdl_ = false, gl_ = false;
};

class CDebugWindow final : public IDebugWindow {
public:
  bool Open() {
    if (!surface_.Open(320, 480, true)) return false;
    id_ = SDL_GetWindowID(surface_.Window());
    // Routed events for this window's ID are queued in events_ and drained by Frame. The lambda
    // captures this, so the route must go before the object does.
    AddRoutedWindow(id_, [this](const SDL_Event& e) { events_.push_back(e); });
    return true;
  }
  ~CDebugWindow() override {
    // The destructor body runs before the members are destroyed, so the route is removed while
    // surface_'s window still exists. An id_ of 0 means the route was never added.
    if (id_) RemoveRoutedWindow(id_);
  }

  void Frame(const DebugView& view, std::vector<DebugRequest>& out) override {
    // The window's own events arrive while the game pumps its messages.
    SDL_PumpEvents();
    // The queue is copied and then cleared, so each event is handled once.
    std::vector<SDL_Event> events(events_.begin(), events_.end());
    events_.clear();
    for (const SDL_Event& e : events) {
      // A close request becomes a CloseWindow request; the window itself stays open.
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        DebugRequest r;
        r.kind = DebugRequest::Kind::CloseWindow;
        out.push_back(r);
      }
      // Shortcuts are handled before drawing, and the same events still reach ImGui when the frame
      // is drawn.
      if (e.type == SDL_KEYDOWN) drawer_.Shortcut(e.key, out, view);
    }
    // Drawn when something happened, and at least every 50 ms.
    const auto now = std::chrono::steady_clock::now();
    // lastDrawn_ starts at the clock's epoch, so the first call always draws.
    if (events.empty() && now - lastDrawn_ < std::chrono::milliseconds(50)) return;
    lastDrawn_ = now;
    // Requests from drawing are appended after any shortcut requests of this call.
    surface_.Frame(events, [&](ImVec2 size) { drawer_.Draw(view, size, out); });
  }

private:
  CDebugSurface surface_;
  CDebugDrawer drawer_;
  Uint32 id_ = 0;
  std::deque<SDL_Event> events_;
  std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace

std::unique_ptr<IDebugWindow> CreateDebugWindow() {
  auto w = std::make_unique<CDebugWindow>();
  // On failure the object is destroyed, which frees whatever Open had made.
  if (!w->Open()) return nullptr;
  return w;
}

bool RenderDebugPicture(const DebugView& view, int width, int height, std::vector<uint32_t>& pixels) {
  // The video subsystem is initialised here and quit at the end.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool ok = false;
  {
    // The inner scope destroys the surface, with its window and contexts, before the video
    // subsystem is quit.
    CDebugSurface surface;
    if (surface.Open(width, height, false)) {
      // A fresh drawer starts with no prompt open. The picture's requests are discarded.
      CDebugDrawer drawer;
      std::vector<DebugRequest> ignored;
      ok = surface.Picture(width, height, [&](ImVec2 size) { drawer.Draw(view, size, ignored); }, pixels);
    }
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

}  // namespace platform
