// The game builder's resources: project folders with every kind of resource
// built into game files, read back, listed, and unpacked into projects that
// build the same bytes again.
#include <gtest/gtest.h>

#include <cmath>

#include "Pack_Game.h"
#include "picture_files.h"
#include "test_util.h"

namespace {

using pack::Named;
using Bytes = std::vector<uint8_t>;

// The fill and square colours of the test pictures; pixels are compared with them exactly, so
// pixels that are not keyed out must come back unchanged.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Creates the parent folders first, so nested project paths such as "sounds/shot.wav" can be
// written into a fresh scratch folder.
void WriteText(const std::string& file, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  test_util::WriteTextFile(file, text);
}

// A w x h picture of `fill` with a `size` x `size` square of `square` at
// each of `corners`.
CBitmap32 Picture(int32_t w, int32_t h, uint32_t fill, std::vector<std::pair<int32_t, int32_t>> corners = {},
                  int32_t size = 0, uint32_t square = kBlue) {
  CBitmap32 image(w, h);
  // Fills through the flat pixel buffer before painting any square, so squares always end up on
  // top of the fill.
  for (int32_t i = 0; i < w * h; ++i) image.Pixels()[i] = fill;
  // Each corner gets a size x size square; the loops do not clip, so the squares must fit inside.
  // Picture(16, 8, kRed, {{2, 2}, {9, 2}}, 4) paints x 2..5 and 9..12 over y 2..5.
  for (auto [cx, cy] : corners)
    for (int32_t y = cy; y < cy + size; ++y)
      for (int32_t x = cx; x < cx + size; ++x) image.At(x, y) = square;
  return image;
}

// An RGB PNG: a picture without alpha, which the colour key applies to.
void WritePicture(const std::string& file, const CBitmap32& image) {
  // Takes three bytes per pixel from bits 16, 8 and 0 of each value and drops the top byte, so the
  // file carries no transparency and the builder's colour key decides it.
  Bytes rgb;
  for (int32_t i = 0; i < image.Width() * image.Height(); ++i) {
    uint32_t p = image.Pixels()[i];
    rgb.insert(rgb.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)});
  }
  picture_files::WriteFile(file, picture_files::WritePng(static_cast<uint32_t>(image.Width()),
                                                         static_cast<uint32_t>(image.Height()), PNG_COLOR_TYPE_RGB, 8,
                                                         false, rgb));
}

// A project with every kind of resource, in the forms a user writes.
void WriteEveryKind(const test_util::ScratchDir& dir) {
  // The manifest mixes the forms the builder accepts: a null sound slot, sprites from a strip, a
  // GIF and a list of files, references by name and by index (object 0), event types by name and
  // by number (7), and values left out, such as the second tile's size. The tests below read back
  // these exact values.
  WriteText(dir / "game.json", R"({
  "game_id": 9,
  "sounds": [
    {"name": "snd_shot", "file": "sounds/shot.wav", "kind": "music", "volume": 0.5, "pan": -0.25},
    null,
    {"name": "snd_silent", "file_type": ".mid", "preload": false}
  ],
  "sprites": [
    {"name": "spr_ball", "frames": "ball.png", "strips": 2, "origin": [4, 4]},
    {"name": "spr_anim", "frames": "anim.gif", "transparent": false},
    {"name": "spr_list", "frames": ["small.png", "big.png"], "bbox_mode": "manual", "bbox": [1, 1, 2, 2],
     "precise": false}
  ],
  "backgrounds": [{"name": "bg_sky", "image": "sky.png", "preload": true}],
  "paths": [{"name": "pth_loop", "kind": "smooth", "closed": false, "precision": 6,
             "points": [[0, 0], [100, 50, 50.5]]}],
  "scripts": [{"name": "scr_hello", "file": "scripts/hello.kvs"}],
  "fonts": [{"name": "fnt_main", "font": "Arial", "size": 14, "bold": true, "first": 32, "last": 127}],
  "time_lines": [{"name": "tl_intro", "moments": [
    {"time": 0, "actions": [{"code": "a = 1;"}]},
    {"time": 30, "actions": [{"variable": "score", "value": "10", "relative": true}]}
  ]}],
  "objects": [
    {"name": "obj_wall", "sprite": "spr_ball", "solid": true},
    {"name": "obj_player", "sprite": "spr_anim", "parent": "obj_wall", "mask": 2, "depth": -5, "events": [
      {"type": "create", "actions": [{"code": "hp = 3;"}, {"variable": "x", "value": "4", "relative": true}]},
      {"type": "step", "number": 1, "actions": [{"code_file": "code/step.kvs"}]},
      {"type": "collision", "number": "obj_wall", "actions": [
        {"function": "action_bounce", "arguments": ["0", "solid"], "argument_kinds": [0, 2],
         "applies_to": "other", "question": true, "not": true}]},
      {"type": "keypress", "number": 37, "actions": [
        {"function": "action_move", "arguments": ["'x'"], "library_id": 1, "action_id": 101}]},
      {"type": 7, "number": 10, "actions": [{"kind": 1}, {"kind": 2}]}
    ]}
  ],
  "rooms": [
    {"name": "rm_start", "caption": "Start", "width": 320, "height": 240, "speed": 60, "background_color": 255,
     "creation_code": "global.level = 1;",
     "backgrounds": [{"background": "bg_sky", "hspeed": 2, "stretch": true}, {"visible": false, "background": -1}],
     "views_enabled": true,
     "views": [{"view": [0, 0, 160, 120], "port": [0, 0, 320, 240], "follow": "obj_player"}],
     "instances": [{"x": 16, "y": 32, "object": "obj_player"},
                   {"x": 48, "y": 32, "object": 0, "id": 100005, "creation_code": "hp = 5;"},
                   {"object": "obj_wall"}],
     "tiles": [{"x": 0, "y": 224, "background": "bg_sky", "left": 16, "width": 8, "height": 8, "depth": 100},
               {"x": 8, "y": 224, "background": "bg_sky"}]}
  ],
  "room_order": ["rm_start"]
})");
  // Twelve bytes that become the sound's data verbatim; the read-back compares them byte for byte.
  WriteText(dir / "sounds/shot.wav", std::string_view("RIFF\x04\0\0\0WAVE", 12));
  // Two 8 x 8 frames side by side on red, the key colour, each with a blue
  // square (at 2, 2 and at 1, 2 of its frame).
  WritePicture(dir / "ball.png", Picture(16, 8, kRed, {{2, 2}, {9, 2}}, 4));
  // A two-frame 4 x 2 GIF; the sprite built from it has two frames and a 4 x 2 size.
  picture_files::WriteFile(dir / "anim.gif", picture_files::WriteGif(4, 2, {{0, 0, 4, 2, {1, 1, 2, 2, 3, 3, 0, 0}},
                                                                           {0, 0, 2, 1, {2, 3}}}));
  // small.png sets the size of spr_list; big.png is twice as large and comes out as a 4 x 4 frame.
  WritePicture(dir / "small.png", Picture(4, 4, kBlue));
  WritePicture(dir / "big.png", Picture(8, 8, kRed, {{0, 0}}, 4));
  WritePicture(dir / "sky.png", Picture(32, 16, 0xFF8080FF, {{0, 0}}, 2, 0xFFFFFFFF));
  // Written with CRLF line ends, which the built script keeps byte for byte.
  WriteText(dir / "scripts/hello.kvs", "// greets\r\nreturn 'hello ' + argument0;\r\n");
  WriteText(dir / "code/step.kvs", "x += 1;\r\ny += 1;\r\n");
}

// Runs the whole path, project folder to game file bytes to parsed game, so the checks see only
// what survives the file format.
pack::Game BuildAndReadBack(const std::string& dir) { return pack::ReadGame(pack::WriteGameFile(pack::LoadProject(dir))); }

// The record the short form {"code": ...} is expected to build: kind 7, execution type 2 and one
// argument of kind 1 holding the code text.
records::ActionData CodeAction(const std::string& code) {
  records::ActionData a;
  a.kind = 7;
  a.executionType = 2;
  a.argumentCount = 1;
  a.argumentKinds = {1};
  a.argumentTexts = {code};
  return a;
}

// The record for a {"variable": ..., "value": ..., "relative": ...} action: kind 6, execution type
// 2, two kind-1 arguments holding name and value, and relative allowed.
records::ActionData VariableAction(const std::string& name, const std::string& value, bool relative) {
  records::ActionData a;
  a.kind = 6;
  a.executionType = 2;
  a.mayBeRelative = true;
  a.relative = relative;
  a.argumentCount = 2;
  a.argumentKinds = {1, 1};
  a.argumentTexts = {name, value};
  return a;
}

// Compares the listed fields one at a time; a mismatch shows only as false in the caller's
// EXPECT_TRUE, without naming the field.
bool SameAction(const records::ActionData& a, const records::ActionData& b) {
  return a.libraryId == b.libraryId && a.actionId == b.actionId && a.kind == b.kind &&
         a.mayBeRelative == b.mayBeRelative && a.isQuestion == b.isQuestion && a.mayApplyTo == b.mayApplyTo &&
         a.executionType == b.executionType && a.functionName == b.functionName && a.codeText == b.codeText &&
         a.argumentCount == b.argumentCount && a.argumentKinds == b.argumentKinds && a.appliesTo == b.appliesTo &&
         a.relative == b.relative && a.argumentTexts == b.argumentTexts && a.isNot == b.isNot;
}

// Returns the message of the PackError f throws, or "(no error)" when it throws none, so a missing
// error fails the comparison with readable text; other exceptions pass through.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const pack::PackError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PackResources, EveryKindBuildsIntoItsRecord) {
  test_util::ScratchDir dir;
  WriteEveryKind(dir);
  pack::Game g = BuildAndReadBack(dir.Path());

  // Three slots, the middle one the manifest's null.
  ASSERT_EQ(g.sounds.size(), 3u);
  const records::SoundData& shot = g.sounds[0]->data;
  // "music" is stored as kind 1.
  EXPECT_EQ(shot.kind, 1);
  EXPECT_EQ(shot.fileType, ".wav");
  // Only the base name of "sounds/shot.wav" is kept, and the file type is taken from its extension
  // since the manifest gives none.
  EXPECT_EQ(shot.fileName, "shot.wav");
  EXPECT_EQ(shot.data, test_util::Bytes(std::string_view("RIFF\x04\0\0\0WAVE", 12)));
  EXPECT_EQ(shot.volume, 0.5);
  EXPECT_EQ(shot.pan, -0.25);
  // The null entry reads back as an empty slot, not as a default sound.
  EXPECT_FALSE(g.sounds[1]);
  const records::SoundData& silent = g.sounds[2]->data;
  EXPECT_EQ(silent.kind, 0);
  // A sound without a "file" has no data at all, while its "file_type" is still stored.
  EXPECT_FALSE(silent.data);
  EXPECT_EQ(silent.fileType, ".mid");
  EXPECT_FALSE(silent.preload);

  ASSERT_EQ(g.sprites.size(), 3u);
  const records::SpriteData& ball = g.sprites[0]->data;
  // "strips": 2 cuts the 16 x 8 picture into two 8 x 8 frames.
  ASSERT_EQ(ball.frames.size(), 2u);
  EXPECT_EQ(ball.width, 8);
  EXPECT_EQ(ball.height, 8);
  EXPECT_EQ(ball.frames[1].Width(), 8);
  // The red of the bottom-left pixel is the key, taken once for the strip.
  EXPECT_EQ(ball.frames[0].At(0, 0) >> 24, 0u);
  EXPECT_EQ(ball.frames[1].At(7, 7) >> 24, 0u);
  // The first square covers 2..5 on both axes of frame 0, so (3, 3) keeps kBlue.
  EXPECT_EQ(ball.frames[0].At(3, 3), kBlue);
  // The second square starts at x 9 of the strip, which is x 1 of frame 1.
  EXPECT_EQ(ball.frames[1].At(1, 2), kBlue);
  // The automatic box is the union over all frames with inclusive edges: x 2..5 in frame 0 and
  // 1..4 in frame 1 give left 1 and right 5, and y 2..5 gives top 2 and bottom 5.
  EXPECT_EQ((std::array{ball.bboxLeft, ball.bboxTop, ball.bboxRight, ball.bboxBottom}), (std::array{1, 2, 5, 5}));
  EXPECT_EQ(ball.xOrigin, 4);
  EXPECT_EQ(ball.yOrigin, 4);
  EXPECT_TRUE(ball.transparent);
  const records::SpriteData& anim = g.sprites[1]->data;
  ASSERT_EQ(anim.frames.size(), 2u);
  EXPECT_EQ(anim.width, 4);
  EXPECT_EQ(anim.height, 2);
  // With "transparent": false no key is applied to the GIF's pixels.
  EXPECT_EQ(anim.frames[0].At(0, 0), kRed);
  // With nothing keyed out the box spans the whole 4 x 2 frame, so right is 3 and bottom 1.
  EXPECT_EQ((std::array{anim.bboxLeft, anim.bboxTop, anim.bboxRight, anim.bboxBottom}), (std::array{0, 0, 3, 1}));
  // Frames of several files take the size of the first one.
  const records::SpriteData& list = g.sprites[2]->data;
  ASSERT_EQ(list.frames.size(), 2u);
  EXPECT_EQ(list.frames[1].Width(), 4);
  EXPECT_EQ(list.frames[1].Height(), 4);
  EXPECT_EQ(list.frames[1].At(1, 1), kBlue);
  EXPECT_EQ(list.frames[1].At(3, 3) >> 24, 0u);
  // "manual" is stored as 2 and the given box is kept as written.
  EXPECT_EQ(list.bboxMode, 2);
  EXPECT_EQ((std::array{list.bboxLeft, list.bboxTop, list.bboxRight, list.bboxBottom}), (std::array{1, 1, 2, 2}));
  EXPECT_FALSE(list.precise);

  const records::BackgroundData& sky = g.backgrounds[0]->data;
  ASSERT_TRUE(sky.image);
  EXPECT_EQ(sky.width, 32);
  EXPECT_EQ(sky.height, 16);
  // The corner square's colour, read back unchanged at (0, 0).
  EXPECT_EQ(sky.image->At(0, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(sky.preload);
  // transparent stays off when the background does not set it.
  EXPECT_FALSE(sky.transparent);

  const records::PathData& path = g.paths[0]->data;
  // "smooth" is stored as kind 1.
  EXPECT_EQ(path.kind, 1);
  EXPECT_FALSE(path.closed);
  EXPECT_EQ(path.precision, 6);
  // A point given as [x, y] takes speed 100, while [100, 50, 50.5] keeps its 50.5.
  EXPECT_EQ(path.points, (std::vector<records::PathPoint>{{0, 0, 100}, {100, 50, 50.5}}));

  EXPECT_EQ(g.scripts[0]->name, "scr_hello");
  EXPECT_EQ(g.scripts[0]->data, "// greets\r\nreturn 'hello ' + argument0;\r\n");

  const records::FontData& font = g.fonts[0]->data;
  EXPECT_EQ(font.fontName, "Arial");
  EXPECT_EQ(font.size, 14);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(font.last, 127);
  // The font is rendered from the installed Arial, so glyph and atlas sizes are only checked to be
  // filled in, with one atlas entry per atlas pixel.
  EXPECT_GT(font.glyphs['A'].advance, 0);
  EXPECT_GT(font.atlasWidth, 0);
  EXPECT_EQ(font.atlas.size(), static_cast<size_t>(font.atlasWidth) * static_cast<size_t>(font.atlasHeight));

  const records::TimeLineData& timeLine = g.timeLines[0]->data;
  ASSERT_EQ(timeLine.moments.size(), 2u);
  EXPECT_EQ(timeLine.moments[1].time, 30);
  ASSERT_EQ(timeLine.moments[1].actions.size(), 1u);
  EXPECT_TRUE(SameAction(timeLine.moments[1].actions[0], VariableAction("score", "10", true)));

  const records::ObjectData& player = g.objects[1]->data;
  // Names resolve to slot indexes: spr_anim is sprite 1 and obj_wall is object 0.
  EXPECT_EQ(player.sprite, 1);
  EXPECT_EQ(player.parent, 0);
  EXPECT_EQ(player.mask, 2);
  EXPECT_EQ(player.depth, -5);
  // The events table has one list per event type, 11 in all; create lands at 0, step at 3,
  // collision at 4, the numeric type 7 at 7 and keypress at 9.
  ASSERT_EQ(player.events.size(), 11u);
  ASSERT_EQ(player.events[0].size(), 1u);
  ASSERT_EQ(player.events[0][0].actions.size(), 2u);
  EXPECT_TRUE(SameAction(player.events[0][0].actions[0], CodeAction("hp = 3;")));
  EXPECT_TRUE(SameAction(player.events[0][0].actions[1], VariableAction("x", "4", true)));
  ASSERT_EQ(player.events[3].size(), 1u);
  EXPECT_EQ(player.events[3][0].number, 1);
  // The code_file's text becomes a code action, CRLF line ends included.
  EXPECT_TRUE(SameAction(player.events[3][0].actions[0], CodeAction("x += 1;\r\ny += 1;\r\n")));
  // The collision's "number" named an object, so it is stored as that object's index.
  ASSERT_EQ(player.events[4].size(), 1u);
  EXPECT_EQ(player.events[4][0].number, 0);  // obj_wall
  EXPECT_EQ(player.events[9][0].number, 37);
  EXPECT_EQ(player.events[7][0].number, 10);
  // An action given only as {"kind": 2} keeps that kind.
  EXPECT_EQ(player.events[7][0].actions[1].kind, 2);
  EXPECT_EQ(g.objects[0]->data.sprite, 0);
  EXPECT_TRUE(g.objects[0]->data.solid);

  const records::RoomData& room = g.rooms[0]->data;
  EXPECT_EQ(room.caption, "Start");
  EXPECT_EQ(room.speed, 60);
  EXPECT_EQ(room.backgroundColor, 255);
  EXPECT_EQ(room.creationCode, "global.level = 1;");
  ASSERT_EQ(room.layers.size(), 2u);
  EXPECT_TRUE(room.layers[0].visible);  // a listed layer shows unless it says otherwise
  // bg_sky resolves to background 0.
  EXPECT_EQ(room.layers[0].background, 0);
  EXPECT_EQ(room.layers[0].hspeed, 2);
  EXPECT_TRUE(room.layers[0].stretch);
  EXPECT_FALSE(room.layers[1].visible);
  EXPECT_TRUE(room.viewsEnabled);
  ASSERT_EQ(room.views.size(), 1u);
  EXPECT_EQ(room.views[0].viewWidth, 160);
  EXPECT_EQ(room.views[0].portWidth, 320);
  // follow names obj_player, stored as object 1.
  EXPECT_EQ(room.views[0].follow, 1);
  // The view gave no border; 32 is what the builder fills in, and the listing shows it as "border
  // 32 32".
  EXPECT_EQ(room.views[0].hborder, 32);
  ASSERT_EQ(room.instances.size(), 3u);
  // Instance objects given by name and by index both end up as indexes.
  EXPECT_EQ(room.instances[0].object, 1);
  EXPECT_EQ(room.instances[1].creationCode, "hp = 5;");
  ASSERT_EQ(room.tiles.size(), 2u);
  EXPECT_EQ(room.tiles[0].left, 16);
  EXPECT_EQ(room.tiles[0].width, 8);
  EXPECT_EQ(room.tiles[0].depth, 100);
  // A tile shows its whole background unless it says otherwise.
  EXPECT_EQ(room.tiles[1].width, 32);
  EXPECT_EQ(room.tiles[1].height, 16);
  // room_order lists rooms by name and is stored as indexes.
  EXPECT_EQ(g.roomOrder, (std::vector<int32_t>{0}));
}

TEST(PackResources, FunctionActionsTakeTheirOptions) {
  test_util::ScratchDir dir;
  WriteEveryKind(dir);
  pack::Game g = BuildAndReadBack(dir.Path());
  const records::ObjectData& player = g.objects[1]->data;

  records::ActionData bounce;
  // A function action has execution type 1, "applies_to": "other" is stored as -2, and mayApplyTo
  // is set here, where applies_to is given, but stays at its default on action_move, which gives
  // none.
  bounce.executionType = 1;
  bounce.functionName = "action_bounce";
  bounce.argumentCount = 2;
  bounce.argumentKinds = {0, 2};
  bounce.argumentTexts = {"0", "solid"};
  bounce.mayApplyTo = true;
  bounce.appliesTo = -2;
  bounce.isQuestion = true;
  bounce.isNot = true;
  EXPECT_TRUE(SameAction(player.events[4][0].actions[0], bounce));

  records::ActionData move;
  move.executionType = 1;
  move.functionName = "action_move";
  // Library and action ids are carried over as given.
  move.libraryId = 1;
  move.actionId = 101;
  move.argumentCount = 1;
  move.argumentKinds = {0};  // arguments are expressions unless said otherwise
  move.argumentTexts = {"'x'"};
  EXPECT_TRUE(SameAction(player.events[9][0].actions[0], move));
}

TEST(PackResources, PlacedInstancesAndTilesWithoutIdsTakeTheNextOnes) {
  test_util::ScratchDir dir;
  WriteEveryKind(dir);
  pack::Game g = BuildAndReadBack(dir.Path());
  const records::RoomData& room = g.rooms[0]->data;
  // After the highest id given, and the counters cover them.
  EXPECT_EQ(room.instances[0].id, 100006);
  EXPECT_EQ(room.instances[1].id, 100005);
  EXPECT_EQ(room.instances[2].id, 100007);
  EXPECT_EQ(g.lastInstanceId, 100007);
  // Tiles without ids are numbered from 10000001 in list order, and lastTileId follows the last
  // one.
  EXPECT_EQ(room.tiles[0].id, 10000001);
  EXPECT_EQ(room.tiles[1].id, 10000002);
  EXPECT_EQ(g.lastTileId, 10000002);

  struct Case {
    // A JSON fragment with its trailing comma, spliced in front of the rest of the manifest.
    const char* counters;
    const char* instances;
    int32_t lastInstanceId;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      // A counter given is kept when every id is given.
      {R"("last_instance_id": 7,)", R"([{"object": 0, "id": 100}])", 7, {100}},
      // Without a counter it covers the highest id given.
      {"", R"([{"object": 0, "id": 100200}])", 100200, {100200}},
      // Ids handed out start after the counter given.
      {R"("last_instance_id": 200000,)", R"([{"object": 0}, {"object": 0, "id": 5}])", 200001, {200001, 5}},
  };
  for (const Case& c : cases) {
    test_util::ScratchDir d;
    WriteText(d / "game.json", std::string("{") + c.counters + R"("objects": [{"name": "o"}], "rooms": [{"name": "r", "instances": )" +
                                   c.instances + R"(}], "room_order": [0]})");
    // LoadProject alone, without a game file, is enough to see the ids handed out.
    pack::Game built = pack::LoadProject(d.Path());
    EXPECT_EQ(built.lastInstanceId, c.lastInstanceId) << c.instances;
    std::vector<int32_t> ids;
    for (const records::InstanceEntry& e : built.rooms[0]->data.instances) ids.push_back(e.id);
    EXPECT_EQ(ids, c.ids) << c.instances;
  }
}

TEST(PackResources, UnpackingAndBuildingAgainGivesTheSameBytes) {
  test_util::ScratchDir dir;
  WriteEveryKind(dir);
  // Build, unpack into a new project, build that again: the two files must match byte for byte.
  Bytes first = pack::WriteGameFile(pack::LoadProject(dir.Path()));
  // Unpacks into a subfolder of the same scratch folder, beside the original project.
  pack::SaveProject(pack::ReadGame(first), dir / "unpacked");
  Bytes again = pack::WriteGameFile(pack::LoadProject(dir / "unpacked"));
  EXPECT_EQ(first, again);

  // What --unpack writes stays readable: references by name, short forms
  // of actions, long code in files of its own.
  std::string manifest = test_util::ReadTextFile(dir / "unpacked/game.json");
  for (const char* expected :
       {R"("sprite": "spr_anim")", R"("number": "obj_wall")", R"("code": "hp = 3;")", R"("variable": "x")",
        R"("function": "action_bounce")", R"("applies_to": "other")", R"("object": "obj_player")",
        R"("room_order": [)", R"("code_file": "objects/obj_player/step_1_0.kvs")", R"("alpha": "as_is")",
        R"("atlas": "fonts/fnt_main.png")", R"("file": "sounds/shot.wav")"})
    EXPECT_NE(manifest.find(expected), std::string::npos) << expected << "\n" << manifest;
}

// A game holding what no project states this way: values JSON has no
// number for, empty images, sizes that differ from the frames, names that
// clash or cannot be file names, actions in no short form.
pack::Game OddGame() {
  pack::Game g;
  g.gameId = 3;
  // The same room listed twice in the order, and a tile counter of -1.
  g.roomOrder = {0, 0};
  g.lastInstanceId = 5;
  g.lastTileId = -1;

  records::SoundData quiet;
  quiet.kind = -1;
  quiet.fileType = ".ogg";
  quiet.fileName = "x y.ogg";
  // NaN and negative infinity have no JSON number, yet must come back after unpacking.
  quiet.volume = std::nan("");
  quiet.pan = -HUGE_VAL;
  quiet.preload = false;
  records::SoundData odd;
  odd.kind = 7;
  odd.fileType = ".weird type";
  odd.data = Bytes{1, 2, 3};
  // Two slots named "snd", a name with a slash, and an empty slot among them.
  g.sounds = {Named<records::SoundData>{"snd/1", quiet}, std::nullopt, Named<records::SoundData>{"snd", odd},
              Named<records::SoundData>{"snd", odd}};

  records::SpriteData sprite;
  sprite.width = 5;
  sprite.height = 7;
  sprite.bboxMode = 5;
  sprite.bboxLeft = 9;
  sprite.bboxBottom = -3;
  sprite.transparent = false;
  CBitmap32 frame = Picture(2, 3, 0x00123456);
  frame.At(1, 1) = 0x80FEDCBA;
  // Frames disagree with the declared 5 x 7 size: one empty, one 2 x 3 with one pixel changed, one
  // 1 x 1.
  sprite.frames = {CBitmap32(), frame, Picture(1, 1, kRed)};
  // An empty name, and a sprite with every field at its default.
  g.sprites = {Named<records::SpriteData>{"", sprite}, Named<records::SpriteData>{"spr", records::SpriteData{}}};

  records::BackgroundData empty;
  // An empty bitmap as the image, unlike the next background, which has no image at all.
  empty.image = CBitmap32();
  empty.width = 3;
  records::BackgroundData none;
  none.width = 10;
  none.preload = true;
  g.backgrounds = {Named<records::BackgroundData>{"bg", empty}, Named<records::BackgroundData>{"bg", none}};

  records::PathData path;
  path.kind = 3;
  path.closed = false;
  path.precision = -1;
  // Negative zero, a tiny value, a third and infinity, which must be stored to the last bit.
  path.points = {{-0.0, 1e-300, 0.1}, {1.0 / 3, -2.5e10, HUGE_VAL}};
  g.paths = {Named<records::PathData>{"pth", path}};
  // The explicit length 4 keeps the embedded NUL and the byte after it in the string.
  g.scripts = {Named<std::string>{"", ""}, Named<std::string>{"scr", std::string("a\0b\xe9", 4)}};

  records::FontData table;
  table.first = 300;
  table.glyphs[0] = {1, 2, 3, 4, 5, -6};
  table.glyphs[255].offset = 1;
  // A negative atlas width with no atlas data.
  table.atlasWidth = -3;
  records::FontData atlas;
  atlas.fontName = "Fancy \x81";
  atlas.atlasWidth = 2;
  atlas.atlasHeight = 1;
  atlas.atlas = {0, 200};
  g.fonts = {Named<records::FontData>{"fnt", table}, Named<records::FontData>{"fnt 2", atlas}};

  // A code action with more arguments counted than it holds and a library id set, which the
  // {"code": ...} form cannot state.
  records::ActionData codeWithMore = CodeAction("a = 1");
  codeWithMore.argumentCount = 3;
  codeWithMore.libraryId = 1;
  codeWithMore.appliesTo = 0;  // the object named "self", not self
  records::ActionData variable = VariableAction("y", "2", false);
  variable.appliesTo = 1;
  records::ActionData full;
  full.kind = 5;
  full.argumentCount = 9;
  full.argumentKinds = {2};
  full.argumentTexts = {"a", "b"};
  full.appliesTo = -7;
  records::ActionData function;
  function.executionType = 1;
  function.functionName = "f";
  function.codeText = "zz";
  function.relative = true;
  records::ActionData longCode = CodeAction("a = 1;\r\nb = '\xe9';");
  records::ActionData noKinds = CodeAction("x");
  noKinds.argumentKinds.clear();
  records::TimeLineData timeLine;
  // A negative time and a moment with no actions.
  timeLine.moments = {{-5, {codeWithMore, longCode}}, {0, {}}};
  g.timeLines = {Named<records::TimeLineData>{"tl", timeLine}};

  records::ObjectData self;
  // Nine event lists where a built project has eleven; the other object has none at all.
  self.events.resize(9);
  self.events[4] = {{0, {variable}}, {1, {full}}};
  self.events[8] = {{3, {function, longCode, noKinds}}};
  self.sprite = 7;
  self.mask = 0;
  records::ObjectData none2;
  none2.events.clear();
  g.objects = {Named<records::ObjectData>{"self", self}, Named<records::ObjectData>{"other", none2}};

  records::RoomData room;
  room.caption = "\x81\xff";
  room.layers.resize(8);
  room.layers[7].background = 1;
  room.layers[7].stretch = true;
  room.viewsEnabled = true;
  room.views.resize(8);
  room.views[3].follow = 1;
  room.views[3].hspeed = 4;
  // Two instances share the id 100001, one with 100 characters of creation code.
  room.instances = {{1, 2, -1, 100001, ""}, {3, 4, 99, 100001, std::string(100, 'c')}};
  room.tiles = {{0, 0, -1, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 2, 5, 5, -10, 12}};
  // A lone carriage return in the creation code.
  room.creationCode = "a\rb";
  // A trailing empty room slot.
  g.rooms = {Named<records::RoomData>{"rm", room}, std::nullopt};
  return g;
}

TEST(PackResources, UnpackKeepsEveryStoredValue) {
  test_util::ScratchDir dir;
  Bytes first = pack::WriteGameFile(OddGame());
  pack::Game read = pack::ReadGame(first);
  // Sprite and font must already equal the originals after the game file alone, before any
  // unpacking; OddGame() is rebuilt for each comparison.
  EXPECT_EQ(read.sprites[0]->data, OddGame().sprites[0]->data);
  EXPECT_EQ(read.fonts[1]->data, OddGame().fonts[1]->data);
  pack::SaveProject(read, dir / "odd");
  Bytes again = pack::WriteGameFile(pack::LoadProject(dir / "odd"));
  // Unpacking and building again must reproduce the first file byte for byte.
  EXPECT_EQ(first, again);
}

TEST(PackResources, ProjectMistakesNameTheirPlace) {
  struct Case {
    const char* json;
    const char* message;
  };
  // Messages give the file, then the path of the value in the manifest, then the reason; only
  // containment is checked, so some rows give just the end.
  const Case cases[] = {
      {R"("sprites": [{"name": "s", "frames": "missing.png"}])", "missing.png: cannot read the file"},
      {R"("backgrounds": [{"name": "b", "image": "missing.png"}])", "missing.png: cannot read the file"},
      {R"("sprites": [{"name": "s", "frames": "text.png"}])", "text.png: not a picture that can be read"},
      {R"("sprites": [{"name": "s", "frame": "a.png"}])", "game.json: sprites[0]: unknown key \"frame\""},
      {R"("sprites": [{"frames": "a.png"}])", "game.json: sprites[0]: a sprite needs a name"},
      {R"("objects": [{"name": "o", "sprite": "spr_none"}])",
       "game.json: objects[0].sprite: there is no sprite named \"spr_none\""},
      {R"("objects": [{"name": "o", "events": [{"type": "collision", "number": "obj_gone"}]}])",
       "game.json: objects[0].events[0].number: there is no object named \"obj_gone\""},
      {R"("objects": [{"name": "o", "events": [{"type": "create", "actions": [{"function": "f", "applies_to": "x"}]}]}])",
       "game.json: objects[0].events[0].actions[0].applies_to: there is no object named \"x\""},
      {R"("rooms": [{"name": "r", "instances": [{"object": "obj_gone"}]}])",
       "game.json: rooms[0].instances[0].object: there is no object named \"obj_gone\""},
      {R"("rooms": [{"name": "r", "tiles": [{"background": 7.5}]}])",
       "game.json: rooms[0].tiles[0].background: expected the name or the number of a background"},
      {R"("sprites": [{"name": "s", "frames": "a.png", "bbox_mode": "manual"}])",
       "game.json: sprites[0]: a manual bounding box (bbox_mode \"manual\") needs its \"bbox\""},
      {R"("sprites": [{"name": "s", "frames": ["a.png"], "strips": 2}])", "only one picture file (not a list)"},
      {R"("rooms": [{"name": "r", "backgrounds": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}])",
       "game.json: rooms[0].backgrounds: a room has at most 8 background layers, not 9"},
      {R"("rooms": [{"name": "r", "views": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}])", "at most 8 views, not 9"},
      {R"("rooms": [{"name": "r", "views": [{"port": [1, 2]}]}])",
       "game.json: rooms[0].views[0].port: expected a list of 4 whole numbers"},
      {R"("objects": [{"name": "o", "events": [{"type": "jump"}]}])",
       "game.json: objects[0].events[0].type: expected a number or \"create\", \"destroy\""},
      {R"("objects": [{"name": "o", "events": [{"type": 11}]}])", "there is no event type 11"},
      {R"("objects": [{"name": "o", "events": [{"type": "step"}, {"type": 3, "number": 0}]}])",
       "the step event 0 is given twice"},
      {R"("time_lines": [{"name": "t", "moments": [{"time": 5, "actions": [{"code": "a", "variable": "x"}]}]}])",
       "an action is code, a variable or a function, not more than one of them"},
      {R"("time_lines": [{"name": "t", "moments": [{"time": 5, "actions": [{"variable": "x"}]}]}])",
       "a variable action needs a \"value\""},
      {R"("time_lines": [{"name": "t", "moments": [{"time": 5}, {"time": 5}]}])",
       "game.json: time_lines[0].moments[1].time: the moments must come in increasing time"},
      {R"("fonts": [{"name": "f", "font": "No Such Family Korvane"}])",
       "game.json: fonts[0].font: the font \"No Such Family Korvane\" is not installed on this machine"},
      {R"("fonts": [{"name": "f", "font": "Arial", "first": 100, "last": 50}])", "first not after last"},
      {R"("sounds": [{"name": "s", "kind": "loud"}])",
       "game.json: sounds[0].kind: expected a number or \"normal\", \"music\", \"3d\" or \"multimedia\""},
      {R"("paths": [{"name": "p", "points": [[1]]}])", "game.json: paths[0].points[0]: expected [x, y] or [x, y, speed]"},
      {R"("scripts": [{"name": "s"}])", "game.json: scripts[0]: a script needs the file of its code"},
  };
  for (const Case& c : cases) {
    test_util::ScratchDir dir;
    // Every case gets a readable a.png and an unreadable text.png, so rows naming them fail only
    // for the reason they test.
    WritePicture(dir / "a.png", Picture(2, 2, kRed));
    WriteText(dir / "text.png", "not a picture");
    // Each fragment is spliced into one object after "room_order": [0].
    WriteText(dir / "game.json", std::string(R"({"room_order": [0], )") + c.json + "}");
    std::string error = ErrorOf([&] { pack::LoadProject(dir.Path()); });
    EXPECT_NE(error.find(c.message), std::string::npos) << c.json << "\n" << error;
  }
  test_util::ScratchDir dir;
  // The last check compares the whole message: a room_order name with no such room.
  WriteText(dir / "game.json", R"({"room_order": ["rm_gone"]})");
  EXPECT_EQ(ErrorOf([&] { pack::LoadProject(dir.Path()); }),
            "game.json: room_order[0]: there is no room named \"rm_gone\"");
}

TEST(PackResources, ARecordTheBuilderCannotReadNamesItsSlot) {
  pack::Game g;
  g.roomOrder = {0};
  records::RoomData room;
  room.layers.resize(9);  // more than a room record can hold
  // Slot 0 is empty, so the message must give slot number 1 together with the room's name.
  g.rooms = {std::nullopt, Named<records::RoomData>{"rm_big", room}};
  // Writing the record succeeds; reading it back fails, naming the section, slot and name.
  EXPECT_EQ(ErrorOf([&] { pack::ReadGame(pack::WriteGameFile(g)); }),
            "the game file's rooms section: room 1 (\"rm_big\") holds a record this builder cannot read");
}

TEST(PackResources, TheListingShowsEveryRecord) {
  test_util::ScratchDir dir;
  WriteEveryKind(dir);
  Bytes file = pack::WriteGameFile(pack::LoadProject(dir.Path()));
  // Dump lists the parsed game and is also given the raw file bytes.
  std::string listing = pack::Dump(pack::ReadGame(file), file);
  for (const char* expected : {
           "sounds (version 400): 3 slots",
           "  [0] \"snd_shot\"\n    kind: 1 (music)\n    file_type: \".wav\"\n    file_name: \"shot.wav\"\n"
           "    data: 12 bytes\n    effects: 0\n    volume: 0.5\n    pan: -0.25\n    preload: true\n",
           "  [1] empty\n",
           "  [0] \"spr_ball\"\n    size: 8 x 8\n    origin: 4, 4\n",
           "    bbox: left 1, top 2, right 5, bottom 5\n    frames: 2\n      [0] 8 x 8\n      [1] 8 x 8\n",
           "bbox_mode: 2 (manual)",
           "  [0] \"bg_sky\"\n    size: 32 x 16\n",
           "    kind: 1 (smooth)\n    closed: false\n    precision: 6\n    points: 2\n      [0] 0.0, 0.0, speed 100.0\n"
           "      [1] 100.0, 50.0, speed 50.5\n",
           "  [0] \"scr_hello\"\n    text: 41 bytes\n",
           "    font: \"Arial\"\n    size: 14\n    bold: true\n",
           "      [1] time 30: 1 actions\n        action 0: kind 6, execution_type 2,",
           "    sprite: 1 (\"spr_anim\")\n",
           "    parent: 0 (\"obj_wall\")\n",
           "      collision 0 (\"obj_wall\"): 1 actions\n",
           "applies_to -2 (other), relative false, not true, argument_count 2\n"
           "          argument 0: kind 0, \"0\"\n          argument 1: kind 2, \"solid\"\n",
           "    caption: \"Start\"\n",
           "    creation_code: 17 bytes\n",
           "      [0] visible true, foreground false, background 0 (\"bg_sky\"), x 0, y 0, tile_horizontally true, "
           "tile_vertically true, hspeed 2, vspeed 0, stretch true\n",
           "      [0] visible true, view 0 0 160 x 120, port 0 0 320 x 240, border 32 32, speed -1 -1, follow 1 "
           "(\"obj_player\")\n",
           "      [1] x 48, y 32, object 0 (\"obj_wall\"), id 100005, creation_code 7 bytes\n",
           "      [1] x 8, y 224, background 0 (\"bg_sky\"), left 0, top 0, width 32, height 16, depth 0, id 10000002\n",
           "  last_instance_id: 100007\n",
       })
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
}

}  // namespace
