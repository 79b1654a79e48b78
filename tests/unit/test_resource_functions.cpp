// The language's functions on sounds, paths, scripts, time lines, objects
// and rooms: their getters on existing and missing resources, their
// setters, what making, copying and deleting resources gives, the
// messages, and resources deleted or emptied while their own code runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lang_util.h"
#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Path_Main.h"
#include "resources/Resource_Retired.h"
#include "resources/Room_Main.h"
#include "resources/Sound_Main.h"
#include "resources/TimeLine_Main.h"
#include "run/Event_Main.h"
#include "run/Room_Instances.h"
#include "sound/Sound_System.h"
#include "sound_util.h"

namespace {

using namespace lang_test;

// Each test starts and ends with every resource table empty. Without this, first-made resources
// would not get index 0 or names like __newsound0, which the tests rely on. Errors are shown so
// the tests can check the messages.
class ResourceFunctionTest : public LanguageTest {
protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ClearTables();
    g_Settings.DisplayErrors = true;
  }
  void TearDown() override {
    ClearTables();
    LanguageTest::TearDown();
  }
  static void ClearTables() {
    g_Sounds.Clear();
    g_Paths.Clear();
    g_TimeLines.Clear();
    g_Objects.Clear();
    g_Rooms.Clear();
    g_Backgrounds.Clear();
    // The per-event object lists are rebuilt after the object table is emptied, so they name no
    // object from an earlier test.
    BuildEventLists();
    // Resources retired by an earlier test are released here as well.
    FreeRetiredResources();
  }

  struct Case {
    const char* program;
    Expected value;
  };
  // Only the values are checked; any message shown is left unchecked.
  void ExpectValues(std::initializer_list<Case> cases) {
    for (const Case& c : cases) EXPECT_VALUE(c.program, c.value);
  }
  // Each program gives its value and shows exactly the message given
  // (none when it is empty).
  struct ReportedCase {
    const char* program;
    Expected value;
    const char* message;
  };
  void ExpectReported(std::initializer_list<ReportedCase> cases) {
    for (const ReportedCase& c : cases) {
      EXPECT_VALUE(c.program, c.value);
      const std::vector<std::string> expected =
          *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{};
      EXPECT_EQ(ShownMessages(), expected) << c.program;
    }
  }

  // The defined points of a path as (x, y, speed) triples.
  static std::vector<double> Points(int32_t path) {
    std::vector<double> out;
    // The points are flattened so whole paths can be compared with one list of numbers.
    for (const records::PathPoint& p : g_Paths.Get(path)->points) out.insert(out.end(), {p.x, p.y, p.speed});
    return out;
  }
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, const char* what) {
  // A size mismatch stops this helper, so no element outside either list is read. Elements are
  // compared within 1e-9 because rotating and scaling give floating results.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << what << " at " << i;
}

// ---------------------------------------------------------------------------
// Sounds

TEST_F(ResourceFunctionTest, SoundsAreQueriedAddedReplacedAndDeleted) {
  // The file holds only a short text, and adding it still gives sound 0. A missing file gives -1
  // and shows no message.
  test_util::WriteTextFile("beep.wav", "RIFF....WAVE");
  ExpectReported({
      {"return sound_add('beep.wav', 1, 1)", Real(0), ""},
      {"return sound_add('missing.wav', 0, 0)", Real(-1), ""},
  });
  ExpectValues({
      {"return sound_exists(0)", Real(1)},
      {"return sound_exists(1)", Real(0)},
      {"return sound_exists(-1)", Real(0)},
      {"return sound_exists(1000000000000000)", Real(0)},
      {"return sound_get_name(0)", Str("__newsound0")},
      {"return sound_name(0)", Str("__newsound0")},
      {"return sound_get_name(3)", Str("<undefined>")},
      {"return sound_get_kind(0)", Real(1)},
      {"return sound_get_preload(0)", Real(1)},
      {"return sound_get_kind(3)", Real(-1)},
      {"return sound_get_preload(3)", Real(-1)},
      // Releasing and restoring a missing sound does nothing.
      {"sound_discard(3); sound_restore(3); return sound_exists(3)", Real(0)},
  });
  ExpectReported({
      {"return sound_replace(0, 'beep.wav', 3, 0.4)", Real(1), ""},
      {"return sound_get_kind(0) * 10 + sound_get_preload(0)", Real(30), ""},
      // A file that cannot be read leaves a reset sound in the slot.
      {"return sound_replace(0, 'missing.wav', 0, 0)", Real(0), ""},
      {"return sound_exists(0)", Real(1), ""},
      {"return sound_replace(3, 'beep.wav', 0, 0)", Real(0), "Trying to replace non-existing sound."},
      {"return sound_delete(0)", Real(1), ""},
      {"return sound_delete(0)", Real(0), "Trying to delete non-existing sound."},
      {"return sound_get_kind(0)", Real(-1), ""},
  });
}

// The path in the program differs from the file on disk by letter case, by backslashes and, in the
// second call, by a C: prefix, and both calls still find Sounds/Beep.wav.
TEST_F(ResourceFunctionTest, SoundFilesAreNamedTheWindowsWay) {
  std::filesystem::create_directories("Sounds");
  test_util::WriteTextFile("Sounds/Beep.wav", "RIFF....WAVE");
  ExpectReported({{"return sound_add('sounds\\BEEP.WAV', 1, 1)", Real(0), ""}});
  ExpectReported({{"return sound_replace(0, 'C:SOUNDS/beep.wav', 1, 1)", Real(1), ""}});
}

TEST_F(ResourceFunctionTest, SoundSamplesAreReleasedRestoredAndDeletedWhilePlaying) {
  sound::StartSoundSystem(true);
  const std::vector<uint8_t> wav = sound_util::Wav(sound_util::Click(4410));
  test_util::WriteTextFile("click.wav", std::string(wav.begin(), wav.end()));
  // A preload flag of 0.5 counts: the sound is loaded at once.
  EXPECT_VALUE("s = sound_add('click.wav', 0, 0.5); return s", Real(0));
  // The reference is read only while the sound still exists, up to the restore.
  const CSound& sound = *g_Sounds.Get(0);
  EXPECT_GE(sound.handle, 0);
  Run("sound_discard(s);");
  EXPECT_EQ(sound.handle, -1);
  Run("sound_restore(s);");
  EXPECT_GE(sound.handle, 0);
  // The sound is looped and then deleted while playing. 0 means it neither exists nor counts as
  // playing afterwards.
  EXPECT_VALUE("sound_loop(s); sound_delete(s); return sound_exists(s) * 10 + sound_isplaying(s)", Real(0));
  // Mixing goes on after the deletion before the sound system is shut down.
  sound::RenderFrames(441);
  sound::ShutDownSoundSystem();
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(ResourceFunctionTest, PathGettersOnAnExistingAndAMissingPath) {
  // The path runs 200 along x and then 200 along y, open, so its length is 400.
  Run("p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 200, 0, 50);"
      "path_add_point(p, 200, 200, 100); path_set_closed(p, 0);");
  // At fraction 0.25, 0.25 × 400 = 100 along the first leg gives x 100 and speed halfway from 100
  // to 50, which is 75. At 0.75, 300 along, 100 into the second leg, gives y 100.
  ExpectValues({
      {"return p", Real(0)},
      {"return path_exists(p)", Real(1)},
      {"return path_get_name(p)", Str("__newpath0")},
      {"return path_name(p)", Str("__newpath0")},
      {"return path_get_length(p)", Real(400)},
      {"return path_get_kind(p)", Real(0)},
      {"return path_get_closed(p)", Real(0)},
      {"return path_get_precision(p)", Real(4)},
      {"return path_get_number(p)", Real(3)},
      {"return path_get_point_x(p, 1)", Real(200)},
      {"return path_get_point_y(p, 2)", Real(200)},
      {"return path_get_point_speed(p, 1)", Real(50)},
      // Outside the points: (0, 0) with speed 1.
      {"return path_get_point_x(p, 10)", Real(0)},
      {"return path_get_point_y(p, -1)", Real(0)},
      {"return path_get_point_speed(p, 10)", Real(1)},
      // Halfway along the first leg; fractions beyond the ends are the ends.
      {"return path_get_x(p, 0.25)", Real(100)},
      {"return path_get_speed(p, 0.25)", Real(75)},
      {"return path_get_y(p, 0.75)", Real(100)},
      {"return path_get_x(p, -2)", Real(0)},
      {"return path_get_y(p, 7)", Real(200)},

      {"return path_exists(5)", Real(0)},
      {"return path_get_name(5)", Str("<undefined>")},
      {"return path_get_length(5)", Real(-1)},
      {"return path_get_kind(5)", Real(-1)},
      {"return path_get_closed(5)", Real(-1)},
      {"return path_get_precision(5)", Real(-1)},
      {"return path_get_number(5)", Real(-1)},
      {"return path_get_point_x(5, 0)", Real(-1)},
      {"return path_get_point_speed(5, 0)", Real(-1)},
      {"return path_get_x(5, 0.5)", Real(-1)},
      {"return path_get_speed(5, 0.5)", Real(-1)},
  });
}

TEST_F(ResourceFunctionTest, PathSettersAndEdits) {
  // Kind 2 is ignored and the kind stays 0. Precision is held within 0 to 8. Closed is on from
  // 0.5.
  ExpectValues({
      {"p = path_add(); path_set_kind(p, 2); return path_get_kind(p)", Real(0)},
      {"path_set_kind(p, 1); return path_get_kind(p)", Real(1)},
      {"path_set_precision(p, 12); return path_get_precision(p)", Real(8)},
      {"path_set_precision(p, -3); return path_get_precision(p)", Real(0)},
      {"path_set_closed(p, 0.5); return path_get_closed(p)", Real(1)},
      {"path_set_closed(p, 0.4); return path_get_closed(p)", Real(0)},
  });

  // Each edit on the path (0, 0), (100, 0), (100, 50), all at speed 100;
  // the centre of its points is (50, 25).
  struct Edit {
    const char* program;
    std::vector<double> points;
  };
  // Mirror flips x and flip flips y about the centre (50, 25). For the rotation, (0, 0) lies at
  // (-50, -25) from the centre and turns to (-25, 50), giving (25, 75). Scaling by 2 and 0.5 about
  // the centre takes (0, 0) to (50 - 100, 25 - 12.5). Inserting at 3 appends, and inserting at 4
  // is ignored. Index 1.5 changes point 2, index 3 changes nothing, and deleting -1 does nothing.
  const Edit edits[] = {
      {"path_reverse(p)", {100, 50, 100, 100, 0, 100, 0, 0, 100}},
      {"path_mirror(p)", {100, 0, 100, 0, 0, 100, 0, 50, 100}},
      {"path_flip(p)", {0, 50, 100, 100, 50, 100, 100, 0, 100}},
      // A quarter turn counter-clockwise on the screen, about the centre.
      {"path_rotate(p, 90)", {25, 75, 100, 25, -25, 100, 75, -25, 100}},
      {"path_scale(p, 2, 0.5)", {-50, 12.5, 100, 150, 12.5, 100, 150, 37.5, 100}},
      {"path_shift(p, 10, -5)", {10, -5, 100, 110, -5, 100, 110, 45, 100}},
      {"path_add_point(p, 7, 8, 9)", {0, 0, 100, 100, 0, 100, 100, 50, 100, 7, 8, 9}},
      {"path_insert_point(p, 0, 7, 8, 9)", {7, 8, 9, 0, 0, 100, 100, 0, 100, 100, 50, 100}},
      {"path_insert_point(p, 3, 7, 8, 9)", {0, 0, 100, 100, 0, 100, 100, 50, 100, 7, 8, 9}},
      {"path_insert_point(p, 4, 7, 8, 9)", {0, 0, 100, 100, 0, 100, 100, 50, 100}},
      {"path_change_point(p, 1.5, 7, 8, 9)", {0, 0, 100, 100, 0, 100, 7, 8, 9}},
      {"path_change_point(p, 3, 7, 8, 9)", {0, 0, 100, 100, 0, 100, 100, 50, 100}},
      {"path_delete_point(p, 0)", {100, 0, 100, 100, 50, 100}},
      {"path_delete_point(p, -1)", {0, 0, 100, 100, 0, 100, 100, 50, 100}},
      {"path_clear_points(p)", {}},
      {"path_append(p, p)", {0, 0, 100, 100, 0, 100, 100, 50, 100, 0, 0, 100, 100, 0, 100, 100, 50, 100}},
  };
  // The tables are not cleared between edits, so each fresh path gets a higher index, and the
  // index is read back from p.
  for (const Edit& e : edits) {
    Run("p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 100, 0, 100);"
        "path_add_point(p, 100, 50, 100);");
    Run(e.program);
    const int32_t path = static_cast<int32_t>(Value("return p").real);
    ExpectNear(Points(path), e.points, e.program);
  }
  // The polyline follows every edit.
  EXPECT_VALUE("path_clear_points(p); path_add_point(p, 0, 0, 100); path_add_point(p, 0, 30, 100); "
               "path_set_closed(p, false); return path_get_length(p)",
               Real(30));

  // Edits of a missing path do nothing and report nothing.
  const int32_t before = g_Paths.Count();
  // Every editing function is called on an index that names no path.
  Run("path_set_kind(99, 1); path_set_closed(99, 1); path_set_precision(99, 1); path_add_point(99, 1, 2, 3);"
      "path_insert_point(99, 0, 1, 2, 3); path_change_point(99, 0, 1, 2, 3); path_delete_point(99, 0);"
      "path_clear_points(99); path_reverse(99); path_mirror(99); path_flip(99); path_rotate(99, 9);"
      "path_scale(99, 2, 2); path_shift(99, 1, 1);");
  EXPECT_EQ(g_Paths.Count(), before);
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
}

TEST_F(ResourceFunctionTest, PathsAreMadeCopiedAndDeleted) {
  // Path 0 has two points and kind 1; the duplicate becomes path 1 under a new name.
  Run("p = path_add(); path_add_point(p, 0, 0, 100); path_add_point(p, 10, 0, 100); path_set_kind(p, 1);");
  // Assigning copies the points and the kind, 2 * 10 + 1 = 21, but path r keeps its own name.
  // Appending p's 2 points to q's 2 gives 4.
  ExpectReported({
      {"q = path_duplicate(p); return q", Real(1), ""},
      {"return path_get_name(q) + ' ' + string(path_get_number(q)) + ' ' + string(path_get_kind(q))",
       Str("__newpath1 2 1"), ""},
      {"return path_duplicate(7)", Real(0), "Trying to duplicate non-existing path."},
      {"r = path_add(); path_assign(r, p); return path_get_number(r) * 10 + path_get_kind(r)", Real(21), ""},
      {"return path_get_name(r)", Str("__newpath2"), ""},
      {"return path_assign(r, 7)", Real(0), "Error assigning a path."},
      {"return path_assign(7, p)", Real(0), "Error assigning a path."},
      {"path_append(q, p); return path_get_number(q)", Real(4), ""},
      {"return path_append(7, p)", Real(0), "Appending to non-existing path."},
      {"return path_append(p, 7)", Real(0), "Appending a non-existing path."},
      {"return path_delete(p)", Real(1), ""},
      {"return path_delete(p)", Real(0), "Trying to delete non-existing path."},
      {"return path_get_number(p)", Real(-1), ""},
  });
  // The copies are deep: deleting the original left them whole.
  EXPECT_EQ(g_Paths.Get(2)->PointCount(), 2);
}

TEST_F(ResourceFunctionTest, APathRefusesMorePointsThanItCanHold) {
  Run("p = path_add(); q = path_add(); path_add_point(q, 1, 2, 3);");
  CPath& full = *g_Paths.Get(0);
  // The path is filled directly to its limit, skipping the functions that check it.
  full.points.assign(static_cast<size_t>(kMaxPathPoints), records::PathPoint{1, 1, 100});
  full.Recompute();
  const char* kMessage = "A path cannot hold that many points.";
  // Each call that would grow the full path is refused with the message, and the count stays at
  // the limit. After one point is deleted, appending q's single point fits exactly, with no
  // message.
  ExpectReported({
      {"path_add_point(p, 5, 5, 100); return path_get_number(p)", Real(kMaxPathPoints), kMessage},
      {"path_insert_point(p, 0, 5, 5, 100); return path_get_number(p)", Real(kMaxPathPoints), kMessage},
      {"path_append(p, q); return path_get_number(p)", Real(kMaxPathPoints), kMessage},
      {"path_delete_point(p, 0); path_append(p, q); return path_get_number(p)", Real(kMaxPathPoints), ""},
  });

  // A smooth curve whose every piece would split into 255 points is
  // computed one level coarser, where it fits the polyline's limit: the
  // first point, 127 points for each of the 9998 pieces, the last point.
  full.points.clear();
  // The points alternate between x 0 and x 1e9 while y grows by 1e6. Smoothing at precision 8
  // therefore splits each piece finely.
  for (int32_t i = 0; i < 10000; ++i) full.points.push_back({i % 2 ? 1e9 : 0.0, i * 1e6, 100});
  full.kind = 1;
  full.closed = false;
  full.precision = 8;
  full.Recompute();
  // 1 + 9998 × 127 + 1 = 1269748 computed points.
  EXPECT_EQ(full.ComputedPoints().size(), 1u + 9998u * 127u + 1u);
  EXPECT_LE(full.ComputedPoints().size(), kMaxComputedPathPoints);
}

// ---------------------------------------------------------------------------
// Scripts

TEST_F(ResourceFunctionTest, ScriptQueries) {
  AddScript("scr_double", "return argument0 * 2;");
  // Scripts are compiled before any program calls them.
  CompileAllScripts();
  // A missing script gives an empty text without a message, but executing it shows one and gives
  // 0.
  ExpectReported({
      {"return script_exists(0)", Real(1), ""},
      {"return script_exists(1)", Real(0), ""},
      {"return script_get_name(0)", Str("scr_double"), ""},
      {"return script_name(1)", Str("<undefined>"), ""},
      {"return script_get_text(0)", Str("return argument0 * 2;"), ""},
      {"return script_get_text(-1)", Str(""), ""},
      {"return script_execute(0, 21)", Real(42), ""},
      {"return script_execute(1, 21)", Real(0), "Trying to execute non-existing script."},
  });
}

// ---------------------------------------------------------------------------
// Time lines

TEST_F(ResourceFunctionTest, TimeLinesAreMadeFilledClearedAndDeleted) {
  ExpectReported({
      {"t = timeline_add(); return t", Real(0), ""},
      {"return timeline_exists(t) * 10 + timeline_exists(1)", Real(10), ""},
      {"return timeline_get_name(t)", Str("__newtimeline0"), ""},
      {"return timeline_name(1)", Str("<undefined>"), ""},
      {"return timeline_moment_add(t, 5, 'global.hits += 1;')", Real(1), ""},
      {"return timeline_moment_add(t, 2.5, 'global.hits += 10;')", Real(1), ""},
      {"return timeline_moment_add(t, 5, 'global.hits *= 2;')", Real(1), ""},
      {"return timeline_moment_add(9, 5, 'global.hits = 0;')", Real(0), ""},
      {"timeline_moment_clear(9, 5); timeline_moment_clear(t, 4); return timeline_exists(t)", Real(1), ""},
  });
  const CTimeLine& t = *g_TimeLines.Get(0);
  // Moments are kept in time order, so moment 2 comes before moment 5.
  ASSERT_EQ(t.Count(), 2);
  EXPECT_EQ(t.Time(0), 2);
  EXPECT_EQ(t.Time(1), 5);
  EXPECT_EQ(t.Event(1)->Count(), 2);
  Run("global.hits = 1;");
  // Starting from 1, the first action adds 1 and the second doubles the result: (1 + 1) × 2 = 4,
  // so they run in the order added.
  RunActionList(*t.Event(1), &self_, &self_);
  EXPECT_VALUE("return global.hits", Real(4));

  Run("timeline_moment_clear(t, 5);");
  EXPECT_EQ(t.Count(), 1);
  ExpectReported({
      {"return timeline_delete(t)", Real(1), ""},
      {"return timeline_delete(t)", Real(0), "Trying to delete non-existing timeline."},
  });
}

// The failed compile shows one dialog and gives 0, yet the moment itself is still made.
TEST_F(ResourceFunctionTest, CodeThatDoesNotCompileIsNotAddedToAMoment) {
  Run("t = timeline_add();");
  EXPECT_VALUE("return timeline_moment_add(t, 3, 'x = = 1;')", Real(0));
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_NE(ui_.dialogs[0].text.find("COMPILATION ERROR in code action"), std::string::npos)
      << Visible(ui_.dialogs[0].text);
  // The moment was made; it holds no action that would fail each time.
  const CTimeLine& t = *g_TimeLines.Get(0);
  ASSERT_EQ(t.Count(), 1);
  EXPECT_EQ(t.Event(0)->Count(), 0);
}

// ---------------------------------------------------------------------------
// Objects

TEST_F(ResourceFunctionTest, ObjectGettersSettersAndAncestry) {
  Run("o = object_add(); c = object_add(); g = object_add(); object_set_parent(c, o); object_set_parent(g, c);");
  // o, c and g are 0, 1 and 2, so o * 100 + c * 10 + g = 12. Rounding gives 2.5 → 2 and -3.5 → -4,
  // so halves go to the even neighbour, as these cases show. -1, which ends every parent chain,
  // counts as an ancestor of every object, but -2 does not; a missing object gives -1.
  ExpectValues({
      {"return o * 100 + c * 10 + g", Real(12)},
      {"return object_exists(o)", Real(1)},
      {"return object_exists(3)", Real(0)},
      {"return object_get_name(c)", Str("__newobject1")},
      {"return object_name(3)", Str("<undefined>")},
      // The defaults of a new object.
      {"return object_get_sprite(o)", Real(-1)},
      {"return object_get_solid(o)", Real(0)},
      {"return object_get_visible(o)", Real(1)},
      {"return object_get_depth(o)", Real(0)},
      {"return object_get_persistent(o)", Real(0)},
      {"return object_get_mask(o)", Real(-1)},
      {"return object_get_parent(o)", Real(-1)},
      {"return object_get_parent(g)", Real(1)},
      // A missing object.
      {"return object_get_sprite(3)", Real(-1)},
      {"return object_get_solid(3)", Real(-1)},
      {"return object_get_visible(-1)", Real(-1)},
      {"return object_get_depth(3)", Real(-1)},
      {"return object_get_persistent(3)", Real(-1)},
      {"return object_get_mask(3)", Real(-1)},
      {"return object_get_parent(3)", Real(-1)},
      // Setters round and take flags from 0.5 on.
      {"object_set_sprite(o, 2.5); return object_get_sprite(o)", Real(2)},
      {"object_set_solid(o, 0.5); return object_get_solid(o)", Real(1)},
      {"object_set_visible(o, 0.4); return object_get_visible(o)", Real(0)},
      {"object_set_depth(o, -3.5); return object_get_depth(o)", Real(-4)},
      {"object_set_persistent(o, 1); return object_get_persistent(o)", Real(1)},
      {"object_set_mask(o, 7); return object_get_mask(o)", Real(7)},
      {"object_set_sprite(3, 1); object_set_parent(3, 1); return object_exists(3)", Real(0)},
      // Ancestry: every chain ends at an index that names no object.
      {"return object_is_ancestor(c, o)", Real(1)},
      {"return object_is_ancestor(o, c)", Real(0)},
      {"return object_is_ancestor(g, o)", Real(1)},
      {"return object_is_ancestor(c, c)", Real(0)},
      {"return object_is_ancestor(o, -1)", Real(1)},
      {"return object_is_ancestor(g, -1)", Real(1)},
      {"return object_is_ancestor(o, -2)", Real(0)},
      {"return object_is_ancestor(3, o)", Real(-1)},
  });
  // A parent cycle ends the walk instead of hanging it.
  EXPECT_VALUE("object_set_parent(o, g); return object_is_ancestor(o, -1)", Real(0));
}

TEST_F(ResourceFunctionTest, ObjectsAreMadeAndDeleted) {
  // After object 0 is deleted, the next object gets index 1, so indexes of deleted objects are not
  // handed out again.
  ExpectReported({
      {"o = object_add(); return o", Real(0), ""},
      {"return object_delete(o)", Real(1), ""},
      {"return object_exists(o)", Real(0), ""},
      {"return object_delete(o)", Real(0), "Trying to delete non-existing object."},
      {"return object_add()", Real(1), ""},
  });
}

TEST_F(ResourceFunctionTest, EventCodeIsAddedAndClearedAndTheListsFollow) {
  Run("o = object_add(); c = object_add(); object_set_parent(c, o);");
  EXPECT_TRUE(EventObjects(EV_STEP, 0).empty());

  // Adding code gives 0 whether it succeeded or not; only the message differs. Type 11 and
  // subtypes 1000000000 and -1 are refused with a message, and a missing object is refused
  // silently.
  ExpectReported({
      {"return object_event_add(o, ev_step, ev_step_normal, 'global.steps += 1;')", Real(0), ""},
      {"return object_event_add(o, ev_step, ev_step_normal, 'global.steps *= 10;')", Real(0), ""},
      {"return object_event_add(o, 11, 0, 'a = 1;')", Real(0), "Trying to add code to a non-existing event."},
      {"return object_event_add(o, ev_step, 1000000000, 'a = 1;')", Real(0), "Trying to add code to a non-existing event."},
      {"return object_event_add(o, ev_step, -1, 'a = 1;')", Real(0), "Trying to add code to a non-existing event."},
      {"return object_event_add(7, ev_step, 0, 'a = 1;')", Real(0), ""},
  });
  // The child inherits the event; both are in the step list at once.
  EXPECT_EQ(EventObjects(EV_STEP, 0), (std::vector<int32_t>{0, 1}));
  const CEvent* step = g_Objects.Get(0)->DefinedEvent(EV_STEP, 0);
  ASSERT_NE(step, nullptr);
  Run("global.steps = 1;");
  RunActionList(*step, &self_, &self_);
  // 1 + 1 = 2, then 2 × 10 = 20, so both pieces of code sit in the one event in the order added.
  EXPECT_VALUE("return global.steps", Real(20));

  // Clearing an event that is not defined changes nothing.
  Run("object_event_clear(o, ev_step, 2); object_event_clear(7, ev_step, 0);");
  EXPECT_EQ(EventObjects(EV_STEP, 0), (std::vector<int32_t>{0, 1}));
  // Clearing the parent's event drops both parent and child from the list.
  Run("object_event_clear(o, ev_step, ev_step_normal);");
  EXPECT_TRUE(EventObjects(EV_STEP, 0).empty());
  EXPECT_EQ(g_Objects.Get(0)->DefinedEvent(EV_STEP, 0), nullptr);

  // Code that does not compile is reported and not kept.
  Run("object_event_add(o, ev_draw, 0, 'x = = 1;');");
  ASSERT_EQ(ui_.dialogs.size(), 1u);
  EXPECT_NE(ui_.dialogs[0].text.find("COMPILATION ERROR in code action"), std::string::npos);
  EXPECT_EQ(g_Objects.Get(0)->DefinedEvent(EV_DRAW, 0), nullptr);
  EXPECT_TRUE(EventObjects(EV_DRAW, 0).empty());
}

// The list for alarm 3 follows each change of parent: adding the parent adds the child, and -1
// removes it again.
TEST_F(ResourceFunctionTest, ChangingAParentRebuildsTheLists) {
  Run("o = object_add(); c = object_add(); object_event_add(o, ev_alarm, 3, 'a = 1;');");
  EXPECT_EQ(EventObjects(EV_ALARM, 3), (std::vector<int32_t>{0}));
  Run("object_set_parent(c, o);");
  EXPECT_EQ(EventObjects(EV_ALARM, 3), (std::vector<int32_t>{0, 1}));
  Run("object_set_parent(c, -1);");
  EXPECT_EQ(EventObjects(EV_ALARM, 3), (std::vector<int32_t>{0}));
}

// ---------------------------------------------------------------------------
// Resources deleted or emptied by their own running code

TEST_F(ResourceFunctionTest, AnObjectDeletedByItsOwnEventFinishesTheEvent) {
  // Object 0's step code deletes its own object and then records whether object 0 still exists.
  Run("o = object_add(); other_object = object_add();"
      "object_event_add(o, ev_step, ev_step_normal, 'object_delete(object_index); global.after = object_exists(0);');"
      "object_event_add(other_object, ev_step, ev_step_normal, 'global.others += 1;');");
  CInstance a{100010, 0, 0.0, 0.0}, b{100011, 1, 0.0, 0.0};
  RoomOf({&a, &b}, 2);
  Run("global.after = -1; global.others = 0;");
  // Instance a belongs to object 0 and instance b to object 1.
  DispatchEvent(EV_STEP, 0);
  // The event went on after the deletion, and the dispatch went on to the
  // next object.
  EXPECT_VALUE("return global.after", Real(0));
  EXPECT_VALUE("return global.others", Real(1));
  // The deleted object is released only now, after the dispatch that used it has returned.
  FreeRetiredResources();
  // The instance lives on without events.
  Run("global.after = 5;");
  DispatchEvent(EV_STEP, 0);
  // after keeps 5 and others reaches 2, giving 52: a's deleted object runs nothing, while b's
  // object still runs.
  EXPECT_VALUE("return global.after * 10 + global.others", Real(52));
  EXPECT_EQ(a.object_index, 0);
  EXPECT_EQ(a.ObjectRef(), nullptr);
}

TEST_F(ResourceFunctionTest, AnEventClearedByItsOwnCodeStops) {
  Run("o = object_add(); p = object_add();"
      "object_event_add(o, ev_step, ev_step_normal, 'global.count += 1; object_event_clear(object_index, ev_step, 0);');"
      "object_event_add(o, ev_step, ev_step_normal, 'global.count += 100;');"
      "object_event_add(p, ev_step, ev_step_normal, 'global.others += 1;');");
  CInstance a{100010, 0, 0.0, 0.0}, b{100011, 1, 0.0, 0.0};
  RoomOf({&a, &b}, 2);
  Run("global.count = 0; global.others = 0;");
  DispatchEvent(EV_STEP, 0);
  FreeRetiredResources();
  // The first step runs the first action, which clears its own event, so the second action (+100)
  // is never run. The next step finds no event for o.
  DispatchEvent(EV_STEP, 0);
  // The cleared event ended where it stood; the dispatch that was under way
  // went on with the lists it began with.
  EXPECT_VALUE("return global.count", Real(1));
  EXPECT_VALUE("return global.others", Real(2));
}

// Moment 0 runs and deletes its own time line. With speed 10, moment 5 lies within reach of the
// same advance, but it does not run.
TEST_F(ResourceFunctionTest, ATimeLineDeletedByItsOwnMomentStopsRunning) {
  Run("t = timeline_add(); timeline_moment_add(t, 0, 'global.ran += 1; timeline_delete(timeline_index);');"
      "timeline_moment_add(t, 5, 'global.ran += 10;'); global.ran = 0;");
  CInstance a{100010, 0, 0.0, 0.0};
  a.timeline_index = 0;
  a.timeline_speed = 10;
  RoomOf({&a}, 1);
  AdvanceTimeLines();
  FreeRetiredResources();
  AdvanceTimeLines();
  EXPECT_VALUE("return global.ran", Real(1));
  EXPECT_FALSE(g_TimeLines.Exists(0));
}

// With speed 2, one advance reaches moments 0 and 1. Moment 0's first action clears moment 0, yet
// its second action still runs, and moment 1 follows: 1 + 10 + 100 = 111. Only moment 1 is left
// afterwards.
TEST_F(ResourceFunctionTest, AMomentClearedByItsOwnCodeFinishes) {
  Run("t = timeline_add(); timeline_moment_add(t, 0, 'global.ran += 1; timeline_moment_clear(timeline_index, 0);');"
      "timeline_moment_add(t, 0, 'global.ran += 10;'); timeline_moment_add(t, 1, 'global.ran += 100;');"
      "global.ran = 0;");
  CInstance a{100010, 0, 0.0, 0.0};
  a.timeline_index = 0;
  a.timeline_speed = 2;
  RoomOf({&a}, 1);
  AdvanceTimeLines();
  FreeRetiredResources();
  EXPECT_VALUE("return global.ran", Real(111));
  EXPECT_EQ(g_TimeLines.Get(0)->Count(), 1);
}

// ---------------------------------------------------------------------------
// Rooms

TEST_F(ResourceFunctionTest, RoomDefinitionsAreChanged) {
  Run("r = room_add();");
  CRoom& room = *g_Rooms.Get(0);
  // These fields are set directly so the test can show which of them the setters below leave
  // alone.
  room.layers[2].blendColor = 123;
  room.layers[2].xscale = 3;
  room.views[1].angle = 45;
  ExpectValues({
      {"return r", Real(0)},
      {"return room_exists(r) * 10 + room_exists(1)", Real(10)},
      {"return room_get_name(r)", Str("__newroom0")},
      {"return room_name(1)", Str("<undefined>")},
  });
  // Width 300.5 is kept as 300, and persistent 0.5 counts as on.
  Run("room_set_width(r, 300.5); room_set_height(r, 200); room_set_caption(r, 'Hall');"
      "room_set_persistent(r, 0.5); room_set_code(r, 'global.built = 1;');"
      "room_set_background_color(r, c_red, 0); room_set_view_enabled(r, 1);"
      "room_set_background(r, 2, 1, 0, 5, 10, 20, 0, 1, 1.5, -2, 0.5);"
      "room_set_view(r, 1, 1, 10, 20, 300, 200, 0, 0, 600, 400, 16, 8, 4, -1, 3);");
  EXPECT_EQ(room.width, 300);
  EXPECT_EQ(room.height, 200);
  EXPECT_EQ(room.caption, "Hall");
  EXPECT_TRUE(room.persistent);
  EXPECT_EQ(room.creationCode, "global.built = 1;");
  // c_red is stored as 255, and drawing the colour is off because the flag given was 0.
  EXPECT_EQ(room.backgroundColor, 255);
  EXPECT_FALSE(room.drawBackgroundColor);
  EXPECT_TRUE(room.viewsEnabled);
  CBack layer;
  layer.visible = true;
  layer.background = 5;
  layer.x = 10;
  layer.y = 20;
  layer.tileHorizontally = false;
  layer.hspeed = 1.5;
  layer.vspeed = -2;
  layer.alpha = 0.5;
  layer.blendColor = 123;  // kept; the scales become 1
  EXPECT_EQ(room.layers[2], layer);
  // The angle 45 set directly earlier is kept; the other fields come from the call.
  const CView view{true, 10, 20, 300, 200, 0, 0, 600, 400, 45, 16, 8, 4, -1, 3};
  EXPECT_EQ(room.views[1], view);

  // Layers and views outside 0 to 7, and missing rooms, change nothing.
  const auto layers = room.layers;
  const auto views = room.views;
  // Layer 8, view -1 and room 1 are all outside what exists, and none of the calls shows a
  // message.
  Run("room_set_background(r, 8, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);"
      "room_set_view(r, -1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);"
      "room_set_width(1, 5); room_set_caption(1, 'x'); room_set_view_enabled(1, 0);"
      "room_set_background(1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);");
  EXPECT_EQ(room.layers, layers);
  EXPECT_EQ(room.views, views);
  EXPECT_EQ(room.width, 300);
  EXPECT_EQ(ShownMessages(), std::vector<std::string>{});
}

TEST_F(ResourceFunctionTest, InstancesAndTilesArePlacedInARoomDefinition) {
  g_Backgrounds.Append(std::make_unique<CBackground>(), "bg_wall");
  // The id counters are global; they are set to known values so the ids can be checked, and put
  // back at the end.
  const int32_t savedInstanceId = g_LastInstanceId, savedTileId = g_LastTileId;
  g_LastInstanceId = 100500;
  g_LastTileId = 10000200;
  Run("r = room_add(); o = object_add();");
  // Instance ids continue from the counter: 100501, then 100502. Tile calls give the tile's place
  // in the room's list, and -1 for a missing room. The background is checked before the room, so
  // room 4 with background 3 shows the background message. room_tile_add_ext gives 0 both for a
  // missing room and for a missing background.
  ExpectReported({
      {"return room_instance_add(r, 10.5, 20, o)", Real(100501), ""},
      {"return room_instance_add(r, 0, 0, 5)", Real(100502), ""},
      {"return room_instance_add(4, 0, 0, o)", Real(-1), ""},
      {"return room_tile_add(r, 0, 1, 2, 16, 8, 30, 40, 1000)", Real(0), ""},
      {"return room_tile_add_ext(r, 0, 0, 0, 8, 8, 5, 6, -10, 2, 3, 0.25)", Real(1), ""},
      {"return room_tile_add(4, 0, 0, 0, 8, 8, 0, 0, 0)", Real(-1), ""},
      {"return room_tile_add(r, 3, 0, 0, 8, 8, 0, 0, 0)", Real(-1), "Background does not exist."},
      {"return room_tile_add(4, 3, 0, 0, 8, 8, 0, 0, 0)", Real(-1), "Background does not exist."},
      {"return room_tile_add_ext(4, 0, 0, 0, 8, 8, 0, 0, 0, 1, 1, 1)", Real(0), ""},
      {"return room_tile_add_ext(r, 3, 0, 0, 8, 8, 0, 0, 0, 1, 1, 1)", Real(0), "Background does not exist."},
  });
  CRoom& room = *g_Rooms.Get(0);
  ASSERT_EQ(room.instances.active.size(), 2u);
  const CInstance& placed = *room.instances.active[0];
  EXPECT_EQ(placed.id, 100501);
  EXPECT_EQ(placed.object_index, 0);
  EXPECT_EQ(placed.x, 10.5);
  EXPECT_EQ(placed.y, 20);
  // An instance of an object that does not exist is placed as asked.
  EXPECT_EQ(room.instances.active[1]->object_index, 5);

  ASSERT_EQ(room.tiles.size(), 2u);
  CTile tile;
  tile.x = 30;
  tile.y = 40;
  tile.background = 0;
  tile.left = 1;
  tile.top = 2;
  tile.width = 16;
  tile.height = 8;
  tile.depth = 1000;
  // The counter went from 10000200 to 10000201 for the first tile.
  tile.id = 10000201;
  EXPECT_EQ(room.tiles[0], tile);
  EXPECT_EQ(room.tiles[1].id, 10000202);
  EXPECT_EQ(room.tiles[1].xscale, 2);
  EXPECT_EQ(room.tiles[1].yscale, 3);
  EXPECT_EQ(room.tiles[1].alpha, 0.25);
  EXPECT_EQ(room.tiles[1].blendColor, 16777215);
  EXPECT_TRUE(room.tiles[1].visible);

  // Clearing missing room 4 is ignored.
  Run("room_instance_clear(r); room_tile_clear(r); room_instance_clear(4); room_tile_clear(4);");
  EXPECT_TRUE(room.instances.active.empty());
  EXPECT_TRUE(room.tiles.empty());
  g_LastInstanceId = savedInstanceId;
  g_LastTileId = savedTileId;
}

TEST_F(ResourceFunctionTest, RoomsAreDuplicatedAndAssigned) {
  Run("r = room_add(); room_set_caption(r, 'Hall'); placed = room_instance_add(r, 1, 2, 0);");
  // Assigning gives 0 with no message when both rooms exist, and 0 with a message when either is
  // missing.
  ExpectReported({
      {"d = room_duplicate(r); return d", Real(1), ""},
      {"return room_get_name(d)", Str("__newroom1"), ""},
      {"return room_duplicate(9)", Real(0), "Trying to duplicate non-existing room."},
      {"e = room_add(); return room_assign(e, r)", Real(0), ""},
      {"return room_assign(e, 9)", Real(0), "Error assigning a room."},
      {"return room_assign(9, r)", Real(0), "Error assigning a room."},
  });
  // Room 1 is the duplicate and room 2 is e, filled by assignment; both copied the caption and the
  // placed instance.
  for (int32_t copy : {1, 2}) {
    const CRoom& room = *g_Rooms.Get(copy);
    EXPECT_EQ(room.caption, "Hall") << copy;
    ASSERT_EQ(room.instances.active.size(), 1u) << copy;
    // Copies keep the ids of their placed instances.
    EXPECT_EQ(room.instances.active[0]->id, static_cast<int32_t>(Value("return placed").real)) << copy;
  }
  // The assigned room keeps its own name.
  EXPECT_VALUE("return room_get_name(e)", Str("__newroom2"));
  // A change to the original does not reach its copies.
  Run("room_instance_clear(r);");
  EXPECT_EQ(g_Rooms.Get(1)->instances.active.size(), 1u);
}

}  // namespace
