// The stored records: every kind survives writing and reading, and damaged
// records fail the way loading relies on.
#include <gtest/gtest.h>

#include "resources/Resource_Records.h"
#include "runner/Support_Stream.h"

namespace {

using namespace records;

// Writes the value, then a marker int, and reads both back from the start into a default-built T.
// The read must succeed, and the int after it must equal the marker. That holds only if the reader
// takes exactly the bytes the writer wrote, no fewer and no more. The copy that was read is
// returned so the caller can compare it with the original.
template <class T, class Write, class Read>
T RoundTrip(const T& value, Write write, Read read) {
  CStream s;
  write(s, value);
  WriteInt(s, 0x5EA1);  // whatever follows the record must be where it was
  // Writing leaves the position after the marker, so reading has to start again from the
  // beginning.
  s.Seek(0);
  T back;
  EXPECT_TRUE(read(s, back));
  EXPECT_EQ(ReadInt(s), 0x5EA1);
  return back;
}

// Each pixel depends on its place: the first MakePixel argument is x * 7 % 256 and the last is y,
// so (3, 1) gives 21, 10, 20, 1. A reader that swapped, dropped or reordered pixels would
// therefore not compare equal.
CBitmap32 Gradient(int32_t w, int32_t h) {
  CBitmap32 image(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image.At(x, y) = MakePixel(static_cast<uint32_t>(x * 7 % 256), 10, 20, static_cast<uint32_t>(y));
  return image;
}

// Every action built here has the same fixed kind, execution type and single argument kind, so two
// such actions differ only by their code text.
ActionData CodeAction(std::string code) {
  ActionData a;
  a.kind = 7;
  a.executionType = 2;
  a.argumentCount = 1;
  a.argumentKinds = {1};
  a.argumentTexts = {std::move(code)};
  return a;
}

TEST(Records, EveryKindSurvivesWritingAndReading) {
  SpriteData sprite;
  sprite.width = 5;
  sprite.height = 3;
  sprite.bboxLeft = 1;
  sprite.bboxTop = 0;
  sprite.bboxRight = 4;
  sprite.bboxBottom = 2;
  sprite.bboxMode = 2;
  sprite.xOrigin = -2;
  // An empty frame between two full ones must come back empty, without shifting the frames after
  // it.
  sprite.frames = {Gradient(5, 3), CBitmap32(), Gradient(5, 3)};
  EXPECT_EQ(RoundTrip(sprite, WriteSprite, ReadSprite), sprite);

  BackgroundData background;
  background.width = 4;
  background.height = 4;
  background.image = Gradient(4, 4);
  EXPECT_EQ(RoundTrip(background, WriteBackground, ReadBackground), background);
  // The same background without an image must also survive, so the image's presence is part of the
  // record.
  background.image.reset();
  EXPECT_EQ(RoundTrip(background, WriteBackground, ReadBackground), background);

  SoundData sound;
  sound.kind = 1;
  sound.fileType = ".wav";
  sound.fileName = "boom.wav";
  sound.data = std::vector<uint8_t>{1, 2, 3};
  sound.volume = 0.25;
  sound.pan = -0.5;
  EXPECT_EQ(RoundTrip(sound, WriteSound, ReadSound), sound);

  // Carriage return, line feed and bytes above 127 must pass through unchanged, with no conversion
  // of line ends or characters.
  std::string text = "return argument0 + 1;\r\n// \xE9t\xE9";
  EXPECT_EQ(RoundTrip(text, WriteScript, ReadScript), text);

  FontData font;
  font.fontName = "Arial";
  font.bold = true;
  font.glyphs[65] = Glyph{1, 2, 3, 4, 5, -6};
  font.atlasWidth = 3;
  font.atlasHeight = 2;
  font.atlas = {0, 255, 128, 7, 8, 9};
  EXPECT_EQ(RoundTrip(font, WriteFont, ReadFont), font);

  PathData path;
  path.kind = 1;
  path.closed = false;
  path.points = {{0, 0, 100}, {10.5, -3, 50}};
  EXPECT_EQ(RoundTrip(path, WritePath, ReadPath), path);

  ObjectData object;
  object.sprite = 3;
  object.parent = 1;
  // Event type 3 holds two actions in event number 0; type 5 holds event number 200 with an empty
  // action list, which must still be kept.
  object.events[3].push_back({0, {CodeAction("x += 1"), CodeAction("y = 2")}});
  object.events[5].push_back({200, {}});
  EXPECT_EQ(RoundTrip(object, WriteObject, ReadObject), object);

  TimeLineData timeLine;
  timeLine.moments = {{0, {CodeAction("a = 1")}}, {30, {}}};
  EXPECT_EQ(RoundTrip(timeLine, WriteTimeLine, ReadTimeLine), timeLine);

  RoomData room;
  room.caption = "Level 1";
  room.layers.resize(2);
  room.layers[1].stretch = true;
  // Eight views is the most a room record may hold when read back; see the test on nine.
  room.views.resize(8);
  room.views[7].follow = 4;
  room.instances = {{16, 32, 0, 100001, "hp = 3"}};
  room.tiles = {{0, 0, 1, 16, 16, 32, 32, 1000000, 10000001}};
  EXPECT_EQ(RoundTrip(room, WriteRoom, ReadRoom), room);
}

TEST(Records, TheSpriteBoxIsStoredLeftRightBottomTop) {
  CStream s;
  WriteInt(s, kSpriteVersion);
  for (int32_t v : {32, 48, 2, 30, 40, 5}) WriteInt(s, v);  // width, height, left, right, bottom, top
  // The values between the box and the frame count are arbitrary here; only the order of the four
  // box sides is checked.
  for (int i = 0; i < 3; ++i) WriteBool(s, true);
  WriteInt(s, 2);
  WriteBool(s, true);
  WriteInt(s, 0);
  WriteInt(s, 0);
  WriteInt(s, 0);  // no frames
  s.Seek(0);
  SpriteData sprite;
  ASSERT_TRUE(ReadSprite(s, sprite));
  EXPECT_EQ(sprite.bboxLeft, 2);
  EXPECT_EQ(sprite.bboxTop, 5);
  EXPECT_EQ(sprite.bboxRight, 30);
  EXPECT_EQ(sprite.bboxBottom, 40);
}

// Each reader gets a stream holding only a version it does not accept. It must return false,
// deciding from that int alone. The plain function pointer takes the captureless lambdas below.
TEST(Records, WrongVersionsFailTheirRecord) {
  struct Case {
    const char* what;
    bool (*read)(CStream&);
  };
  const Case cases[] = {
      {"sprite", [](CStream& s) { SpriteData d; return ReadSprite(s, d); }},
      {"background", [](CStream& s) { BackgroundData d; return ReadBackground(s, d); }},
      {"sound", [](CStream& s) { SoundData d; return ReadSound(s, d); }},
      {"script", [](CStream& s) { std::string d; return ReadScript(s, d); }},
      {"font", [](CStream& s) { FontData d; return ReadFont(s, d); }},
      {"path", [](CStream& s) { PathData d; return ReadPath(s, d); }},
      {"object", [](CStream& s) { ObjectData d; return ReadObject(s, d); }},
      {"time line", [](CStream& s) { TimeLineData d; return ReadTimeLine(s, d); }},
      {"room", [](CStream& s) { RoomData d; return ReadRoom(s, d); }},
  };
  for (const Case& c : cases) {
    CStream s;
    WriteInt(s, 399);
    s.Seek(0);
    EXPECT_FALSE(c.read(s)) << c.what;
  }
}

// A frame of a wrong version yields an image that does not exist, and the stream stays right after
// that version. This is shown by the next frame still reading back whole.
TEST(Records, AFrameOfAWrongVersionIsEmptyAndReadingGoesOn) {
  CStream s;
  WriteInt(s, 539);  // a frame of a wrong version: nothing more of it is read
  WriteImage(s, Gradient(2, 2));
  s.Seek(0);
  EXPECT_FALSE(ReadImage(s).Exists());
  EXPECT_EQ(ReadImage(s), Gradient(2, 2));
}

// Damaged pixel data throws EStreamError rather than returning false, unlike a wrong version.
TEST(Records, PixelBlocksThatCannotHoldTheirImageAreStreamErrors) {
  // A block holding fewer bytes than the image needs.
  CStream shortBlock;
  WriteInt(shortBlock, kImageVersion);
  WriteBool(shortBlock, true);
  WriteInt(shortBlock, 4);
  WriteInt(shortBlock, 4);
  // 4 * 4 * 4 - 1 = 63 bytes, one short of 4 × 4 pixels at 4 bytes each.
  WriteCompressed(shortBlock, std::vector<uint8_t>(4 * 4 * 4 - 1, 0xFF));
  shortBlock.Seek(0);
  EXPECT_THROW(ReadImage(shortBlock), EStreamError);

  // A size no block of that length can inflate to is refused before any
  // memory is taken for it.
  CStream huge;
  WriteInt(huge, kImageVersion);
  WriteBool(huge, true);
  // 2^20 × 2^20 pixels cannot come from a 16-byte block, so the reader must refuse from the sizes
  // alone.
  WriteInt(huge, 1 << 20);
  WriteInt(huge, 1 << 20);
  WriteCompressed(huge, std::vector<uint8_t>(16, 0));
  huge.Seek(0);
  EXPECT_THROW(ReadImage(huge), EStreamError);

  FontData font;
  font.atlasWidth = 8;
  font.atlasHeight = 8;
  font.atlas.assign(10, 1);  // 54 bytes short
  CStream atlas;
  WriteFont(atlas, font);
  atlas.Seek(0);
  // An 8 × 8 atlas needs 64 bytes, and only 10 were written.
  EXPECT_THROW(ReadFont(atlas, font), EStreamError);
}

// The older object version has a fixed count of event types. Each of the nine is written as a
// single -1 here. The marker read afterwards shows the reader stopped after exactly nine.
TEST(Records, ObjectsOfTheOlderVersionHoldNineEventTypes) {
  CStream s;
  WriteInt(s, kObjectVersionOld);
  for (int32_t v : {-1, 0, 1, 0, 0, -1, -1}) WriteInt(s, v);
  for (int t = 0; t < 9; ++t) WriteInt(s, -1);
  WriteInt(s, 0x5EA1);
  s.Seek(0);
  ObjectData object;
  ASSERT_TRUE(ReadObject(s, object));
  EXPECT_EQ(object.events.size(), 9u);
  EXPECT_EQ(ReadInt(s), 0x5EA1);
}

TEST(Records, DamagedEventsAndActionsAreLeftEmptyWithoutFailing) {
  ObjectData object;
  object.events[0].push_back({0, {CodeAction("a = 1")}});
  CStream good;
  WriteObject(good, object);
  // The raw bytes are taken so single bytes can be changed and read again.
  std::vector<uint8_t> bytes = good.TakeBytes();

  // The event version sits right after the event number of the create
  // event: header (9 ints) then the number.
  std::vector<uint8_t> badEvent = bytes;
  // The version's lowest byte comes first, so changing byte 40 moves the version by one.
  badEvent[10 * 4] = 0x91;  // 400 -> 401
  CStream s1(badEvent);
  // ReadEvent starts at the event version itself, not at the event number before it.
  s1.Seek(10 * 4);
  EventData empty;
  ReadEvent(s1, empty);
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(s1.Position(), 11u * 4);  // nothing after the version was read
  // The action version follows the event version and the action count.
  std::vector<uint8_t> badAction = bytes;
  // Int 12 is the action version: 9 header ints, the event number (int 9), the event version (10),
  // and the action count (11).
  badAction[12 * 4] = 0xB9;  // 440 -> 441
  CStream s2(badAction);
  EventData event;
  s2.Seek(10 * 4);
  ReadEvent(s2, event);
  ASSERT_EQ(event.size(), 1u);
  // The damaged action still takes its place in the event, so the count read before it is kept.
  EXPECT_EQ(event[0], ActionData{});  // kept its defaults
}

// The writer does not refuse nine layers or nine views; the reader fails on either.
TEST(Records, RoomsHoldAtMostEightLayersAndViews) {
  for (int which = 0; which < 2; ++which) {
    RoomData room;
    if (which == 0) room.layers.resize(9);
    else room.views.resize(9);
    CStream s;
    WriteRoom(s, room);
    s.Seek(0);
    RoomData back;
    EXPECT_FALSE(ReadRoom(s, back)) << (which == 0 ? "layers" : "views");
  }
}

}  // namespace
