// What the collision and motion tests share: sprites drawn as text, objects
// with code events, instances placed in a room of a given size, and a probe
// function that logs which instance ran which event with which other.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "code/Code_Function.h"
#include "lang_util.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Room_Main.h"
#include "resources/Sprite_Main.h"
#include "run/Event_Main.h"
#include "run/Instance_Class.h"
#include "run/Room_Instances.h"
#include "run/Run_Global.h"

namespace motion_test {

// One call of test_log(tag): the running instance, its other and the tag.
struct LogEntry {
  int32_t self;
  int32_t other;
  double tag;
  bool operator==(const LogEntry&) const = default;
};
inline std::vector<LogEntry>& Log() {
  static std::vector<LogEntry> log;
  return log;
}
inline void F_TestLog(CInstance* self, CInstance* other, int32_t, RValue&, RValue* args) {
  Log().push_back({self ? self->id : 0, other ? other->id : 0, args[0].real});
}
// test_request_room(): makes a room change pending, as room_goto would.
inline void F_TestRequestRoom(CInstance*, CInstance*, int32_t, RValue&, RValue*) { g_PendingChange = 0; }

class MotionTest : public lang_test::LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    static bool registered = false;
    if (!registered) {
      RegisterFunction("test_log", F_TestLog, 1);
      RegisterFunction("test_request_room", F_TestRequestRoom, 0);
    }
    registered = true;
    Clear();
    room_.width = 640;
    room_.height = 480;
    g_CurrentRoom = &room_;
  }
  void TearDown() override {
    g_CurrentRoom = nullptr;
    g_Room->Clear();
    Clear();
    LanguageTest::TearDown();
  }
  static void Clear() {
    g_Sprites.Clear();
    g_Objects.Clear();
    g_Paths.Clear();
    BuildEventLists();
    Log().clear();
  }

  // A one-frame sprite drawn as rows of text: '#' opaque, anything else
  // transparent. The box is that of the opaque pixels; masks are built
  // when `precise`.
  static int32_t AddSprite(const std::vector<std::string>& rows, bool precise, int32_t ox = 0, int32_t oy = 0) {
    auto s = std::make_unique<CSprite>();
    s->height = static_cast<int32_t>(rows.size());
    s->width = static_cast<int32_t>(rows.front().size());
    CBitmap32 frame(s->width, s->height);
    s->bboxLeft = s->width - 1;
    s->bboxTop = s->height - 1;
    s->bboxRight = s->bboxBottom = 0;
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x)
        if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') {
          frame.At(x, y) = 0xFF000000u;
          s->bboxLeft = std::min(s->bboxLeft, x);
          s->bboxTop = std::min(s->bboxTop, y);
          s->bboxRight = std::max(s->bboxRight, x);
          s->bboxBottom = std::max(s->bboxBottom, y);
        }
    s->frames.push_back(std::move(frame));
    s->precise = precise;
    s->xOrigin = ox;
    s->yOrigin = oy;
    s->BuildMasks();
    return g_Sprites.Append(std::move(s), "spr");
  }
  // A filled w x h sprite with the box covering it.
  static int32_t AddBlock(int32_t w, int32_t h, bool precise = false, int32_t ox = 0, int32_t oy = 0) {
    return AddSprite(std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '#')),
                     precise, ox, oy);
  }
  static int32_t AddObject(int32_t sprite, bool solid = false, int32_t parent = -1) {
    auto o = std::make_unique<CObject>();
    o->sprite = sprite;
    o->solid = solid;
    o->parent = parent;
    return g_Objects.Append(std::move(o), "obj" + std::to_string(g_Objects.Count()));
  }
  // Adds a code action to an object's event; BuildEventLists makes the
  // lists see it.
  static void On(int32_t object, int32_t type, int32_t number, const std::string& code) {
    ASSERT_TRUE(g_Objects.Get(object)->Event(type, number)->AddCodeAction(code)) << code;
    BuildEventLists();
  }
  // An instance of the object at (x, y) appended to the room, its previous
  // position where it stands.
  CInstance* Place(int32_t object, double x, double y) {
    return g_Room->Append(std::make_unique<CInstance>(nextId_++, object, x, y));
  }
  // The instance's box as left, top, right, bottom.
  static std::array<int32_t, 4> Box(const CInstance& i) { return {i.bbox_left, i.bbox_top, i.bbox_right, i.bbox_bottom}; }

  CRoom room_;
  int32_t nextId_ = 100101;
};

}  // namespace motion_test
