// Sprites and backgrounds: frames from files and bitmaps, bounding boxes,
// masks, the change operations, the tables and the sections.
#include <gtest/gtest.h>

#include "picture_files.h"
#include "resources/Background_Main.h"
#include "resources/Graphics_BMP.h"
#include "resources/Sprite_Data.h"
#include "resources/Sprite_Main.h"
#include "runner/Runner_Format.h"
#include "test_util.h"

namespace {

using picture_files::WriteFile;

// Pixels here carry a full alpha byte (0xFF on top), so they compare directly against frame pixels
// read back as 0xAARRGGBB.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

// The pixel count is computed as width * height in int32_t, so callers keep both sizes small.
CBitmap32 Filled(int32_t width, int32_t height, uint32_t pixel) {
  CBitmap32 image(width, height);
  std::fill_n(image.Pixels(), width * height, pixel);
  return image;
}

// A sprite of `count` frames of the given size; frame i has one opaque
// pixel at (i, i) when `dots`.
std::unique_ptr<CSprite> SpriteOf(int32_t count, int32_t width, int32_t height, bool dots = true) {
  // Frames come from CBitmap32(width, height) and only the dot is set, so frame i needs i < width
  // and i < height. Three frames of 10 x 8 put the dots at (0,0), (1,1) and (2,2). The bounding
  // box is not computed here; the tests call UpdateBoundingBox or a setter when they need it.
  auto sprite = std::make_unique<CSprite>();
  sprite->width = width;
  sprite->height = height;
  for (int32_t i = 0; i < count; ++i) {
    CBitmap32 frame(width, height);
    if (dots) frame.At(i, i) = kRed;
    sprite->frames.push_back(std::move(frame));
  }
  return sprite;
}

// Orders the stored fields as left, top, right, bottom, the order every BoundingBox literal below
// uses.
BoundingBox BoxOf(const records::SpriteData& s) { return {s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}; }

// Both global tables are cleared before and after each test, so indices start at 0 and no slot
// leaks into the next test. Files are written under `dir`.
class SpriteTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_Sprites.Clear();
    g_Backgrounds.Clear();
  }
  void TearDown() override {
    g_Sprites.Clear();
    g_Backgrounds.Clear();
  }
  test_util::ScratchDir dir;
};

TEST_F(SpriteTest, FrameNumbersWrapAroundTheFrameCount) {
  auto sprite = SpriteOf(4, 4, 4);
  // Negative numbers wrap from the end: with 4 frames, -1 gives 3, -5 gives 3, 9 gives 1 and -4
  // gives 0.
  for (auto [n, frame] : {std::pair{-1, 3}, {9, 1}, {0, 0}, {3, 3}, {4, 0}, {-4, 0}, {-5, 3}})
    EXPECT_EQ(sprite->WrapFrame(n), frame) << n;
  CSprite empty;
  // With no frames there is nothing to wrap to, so both the frame and the texture come back as -1.
  EXPECT_EQ(empty.WrapFrame(0), -1);
  EXPECT_EQ(empty.Texture(-1), -1);
  sprite->CreateTextures();  // no graphics device here: no textures
  EXPECT_EQ(sprite->textures, (std::vector<int32_t>{-1, -1, -1, -1}));
  EXPECT_EQ(sprite->Texture(9), -1);
}

TEST_F(SpriteTest, FrameAsBitmapAndFrameBoundingBoxTakeOnlyExistingFrames) {
  auto sprite = SpriteOf(2, 3, 3);
  CBitmap32 bitmap = sprite->FrameAsBitmap(1);
  ASSERT_TRUE(bitmap.Exists());
  EXPECT_EQ(bitmap.At(1, 1), kRed);
  // The pixel was all zero; the bitmap keeps its RGB and forces alpha to 0xFF.
  EXPECT_EQ(bitmap.At(0, 0), 0xFF000000u);  // the alpha dropped
  EXPECT_FALSE(sprite->FrameAsBitmap(2).Exists());
  EXPECT_FALSE(sprite->FrameAsBitmap(-1).Exists());
  // Frame 1 has its only dot at (1,1), so its box is that one pixel. A frame past the end gives an
  // all-zero box rather than failing.
  EXPECT_EQ(sprite->FrameBoundingBox(1), (BoundingBox{1, 1, 1, 1}));
  EXPECT_EQ(sprite->FrameBoundingBox(5), (BoundingBox{0, 0, 0, 0}));
}

TEST_F(SpriteTest, BoundingBoxFollowsTheModeAndTheFrames) {
  struct Case {
    const char* what;
    int32_t frames;
    bool dots, transparent;
    int32_t mode;
    BoundingBox expected;
  };
  // For the "inverted" case, 10 x 8 frames with no opaque pixel give left = 9, top = 7, right = 0,
  // bottom = 0, which is an empty box. In the manual case the values preset below are kept
  // unchanged.
  const Case cases[] = {
      {"automatic: union of the opaque pixels", 3, true, true, 0, {0, 0, 2, 2}},
      {"automatic, all transparent: inverted", 2, false, true, 0, {9, 7, 0, 0}},
      {"automatic without frames", 0, true, true, 0, {0, 0, 0, 0}},
      {"full image", 3, true, true, 1, {0, 0, 9, 7}},
      {"automatic but not transparent: full", 3, true, false, 0, {0, 0, 9, 7}},
      {"manual: as it was", 3, true, true, 2, {4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    auto sprite = SpriteOf(c.frames, 10, 8, c.dots);
    sprite->transparent = c.transparent;
    sprite->bboxMode = c.mode;
    // These preset values survive only in manual mode (2); every other case overwrites them.
    sprite->bboxLeft = 4, sprite->bboxTop = 3, sprite->bboxRight = 2, sprite->bboxBottom = 1;
    UpdateBoundingBox(*sprite);
    EXPECT_EQ(BoxOf(*sprite), c.expected) << c.what;
  }

  auto sprite = SpriteOf(2, 10, 8);
  sprite->SetBoundingBox(1, 2, 3, 4);  // not manual: ignored
  // SpriteOf never computed a box, and the call was ignored, so the box is still all zero.
  EXPECT_EQ(BoxOf(*sprite), (BoundingBox{0, 0, 0, 0}));
  sprite->SetBoundingBoxMode(1);
  EXPECT_EQ(BoxOf(*sprite), (BoundingBox{0, 0, 9, 7}));
  sprite->SetBoundingBoxMode(3);  // not a mode: ignored
  EXPECT_EQ(sprite->bboxMode, 1);
  sprite->SetBoundingBoxMode(0);
  // Back in automatic mode the box is recomputed as the union of the dots at (0,0) and (1,1).
  EXPECT_EQ(BoxOf(*sprite), (BoundingBox{0, 0, 1, 1}));
  sprite->SetBoundingBoxMode(2);
  sprite->SetBoundingBox(1, 2, 3, 4);
  EXPECT_EQ(BoxOf(*sprite), (BoundingBox{1, 2, 3, 4}));
}

TEST_F(SpriteTest, MasksExistOnlyForPreciseTransparentSpritesWithFrames) {
  auto sprite = SpriteOf(2, 3, 3);
  sprite->BuildMasks();
  ASSERT_TRUE(sprite->masksBuilt);
  ASSERT_EQ(sprite->masks.size(), 2u);
  // Mask bits follow frame 1's opaque dot, and reads outside the 3 x 3 frame (x = 3 or x = -1)
  // give false instead of failing.
  EXPECT_TRUE(sprite->masks[1].At(1, 1));
  EXPECT_FALSE(sprite->masks[1].At(0, 0));
  EXPECT_FALSE(sprite->masks[1].At(3, 1));  // outside the frame
  EXPECT_FALSE(sprite->masks[1].At(-1, 1));
  // Clearing precise drops the masks at once. Setting it again rebuilds one mask per frame without
  // a BuildMasks call.
  sprite->SetPrecise(false);
  EXPECT_FALSE(sprite->masksBuilt);
  EXPECT_TRUE(sprite->masks.empty());
  sprite->SetPrecise(true);
  EXPECT_EQ(sprite->masks.size(), 2u);
  sprite->transparent = false;
  // A sprite that is not transparent gets no masks even when BuildMasks is asked for them.
  sprite->BuildMasks();
  EXPECT_TRUE(sprite->masks.empty());
}

TEST_F(SpriteTest, AStripIsCutIntoFramesAfterOneColourKeyForTheWhole) {
  // 100 x 2: red at the strip's bottom-left (the key), red inside every
  // frame, and blue at frame 1's bottom-left, which stays opaque.
  CBitmap32 strip = Filled(100, 2, kWhite);
  // The key is the strip's bottom-left colour, taken once for the whole strip. The red at (40,0)
  // lies in frame 1 at x = 7 and becomes transparent. The blue at (33,1), frame 1's own
  // bottom-left, stays opaque.
  strip.At(0, 1) = kRed;
  strip.At(40, 0) = kRed;
  strip.At(33, 1) = kBlue;
  // 100 columns in 3 strips gives frames 33 wide, so columns 0..98 are used and column 99 is lost.
  strip.At(99, 0) = kBlue;  // the dropped column
  WriteFile(dir / "strip.bmp", EncodeBMP(strip, false));
  CSprite sprite;
  ASSERT_TRUE(sprite.LoadFromFile(dir / "strip.bmp", 3, true, true, false, true, 5, 6));
  ASSERT_EQ(sprite.FrameCount(), 3);
  EXPECT_EQ(sprite.width, 33);
  EXPECT_EQ(sprite.height, 2);
  for (const CBitmap32& frame : sprite.frames) EXPECT_EQ(frame.Width(), 33);
  EXPECT_EQ(sprite.frames[1].At(0, 1), kBlue);
  EXPECT_EQ(sprite.frames[1].At(7, 0) >> 24, 0u);  // red at x = 40
  EXPECT_EQ(sprite.frames[2].At(32, 0), kWhite);     // x = 98
  EXPECT_EQ(sprite.xOrigin, 5);
  EXPECT_EQ(sprite.yOrigin, 6);
  // The box spans the whole 33 x 2 frame because every frame has opaque white pixels up to its
  // edges.
  EXPECT_EQ(BoxOf(sprite), (BoundingBox{0, 0, 32, 1}));
  EXPECT_EQ(sprite.masks.size(), 3u);
  // There is one texture entry per frame even without a device, as in the wrap test, where each
  // entry is -1.
  EXPECT_EQ(sprite.textures.size(), 3u);

  // More strips than columns, a missing file or an unreadable one: no
  // change at all.
  WriteFile(dir / "bad.png", test_util::Bytes("not a picture"));
  // 101 strips exceeds the 100 columns. In each case the call fails before touching the sprite, so
  // the frames and origin from the previous load remain.
  for (auto [file, strips] : {std::pair{dir / "strip.bmp", 101}, {dir / "missing.bmp", 1}, {dir / "bad.png", 1}})
    EXPECT_FALSE(sprite.LoadFromFile(file, strips, false, false, false, false, 0, 0)) << file;
  EXPECT_EQ(sprite.FrameCount(), 3);
  EXPECT_EQ(sprite.xOrigin, 5);
}

TEST_F(SpriteTest, AGifGivesAllItsFramesWhateverTheStripCount) {
  using picture_files::GifFrame;
  WriteFile(dir / "anim.GIF", picture_files::WriteGif(3, 2, {GifFrame{0, 0, 1, 1, {1}}, GifFrame{1, 1, 1, 1, {2}}}));
  CSprite sprite;
  // The strip count of 5 is ignored for a GIF; the frame count comes from the file.
  ASSERT_TRUE(sprite.LoadFromFile(dir / "anim.GIF", 5, true, true, false, true, 0, 0));
  EXPECT_EQ(sprite.FrameCount(), 2);
  EXPECT_EQ(sprite.width, 3);
  EXPECT_EQ(sprite.height, 2);
  EXPECT_EQ(BoxOf(sprite), (BoundingBox{0, 0, 1, 1}));
}

TEST_F(SpriteTest, FramesFromBitmaps) {
  CBitmap32 bitmap = Filled(4, 2, kWhite);
  bitmap.At(0, 1) = 0x00FF0000;
  CSprite sprite;
  sprite.bboxMode = 2;
  // An empty bitmap is refused.
  EXPECT_FALSE(sprite.LoadFromBitmap(CBitmap32(), false, true, true, false, true, 0, 0));
  ASSERT_TRUE(sprite.LoadFromBitmap(bitmap, false, true, true, false, true, 1, 1));
  // A successful load replaced the manual mode set above with automatic.
  EXPECT_EQ(sprite.bboxMode, 0);
  // With the second argument false, the bottom-left colour is the key. With it true, the bitmap's
  // own alpha is used: (0,1) was stored with alpha 0, and white (1,1) keeps 255.
  EXPECT_EQ(sprite.frames[0].At(0, 1) >> 24, 0u);  // keyed
  ASSERT_TRUE(sprite.LoadFromBitmap(bitmap, true, true, false, false, true, 1, 1));
  EXPECT_EQ(sprite.frames[0].At(0, 1) >> 24, 0u);  // its own alpha
  EXPECT_EQ(sprite.frames[0].At(1, 1) >> 24, 255u);

  // Added frames take the sprite's size.
  ASSERT_TRUE(sprite.AddFrameFromBitmap(Filled(2, 1, kBlue), false));
  ASSERT_EQ(sprite.FrameCount(), 2);
  EXPECT_EQ(sprite.frames[1].Width(), 4);
  EXPECT_EQ(sprite.frames[1].Height(), 2);
  EXPECT_EQ(sprite.frames[1].At(3, 1), kBlue);
  CSprite first;
  // The first frame of an empty sprite sets the sprite's size.
  ASSERT_TRUE(first.AddFrameFromBitmap(Filled(5, 3, kBlue), false));
  EXPECT_EQ(first.width, 5);
  EXPECT_EQ(first.height, 3);

  // A size beyond the image limits (a damaged record, say) adds nothing.
  first.width = 100000;
  EXPECT_FALSE(first.AddFrameFromBitmap(Filled(2, 2, kBlue), false));
  CSprite merged;
  // The failed sprite has no frames to merge. An empty CSprite reports a width of 1.
  merged.Merge(first);
  EXPECT_EQ(merged.FrameCount(), 0);
  EXPECT_EQ(merged.width, 1);
}

TEST_F(SpriteTest, MergeAlphaAndCopy) {
  auto sprite = SpriteOf(1, 2, 2);
  auto other = SpriteOf(2, 4, 4);
  sprite->Merge(*other);
  ASSERT_EQ(sprite->FrameCount(), 3);
  EXPECT_EQ(sprite->frames[2].Width(), 2);
  // The other sprite's frame 1 has its dot at (1,1) of 4 x 4. Shrunk to 2 x 2, the top-left pixel
  // reads as zero.
  EXPECT_EQ(sprite->frames[2].At(0, 0), 0u);  // (1, 1) of the other's frame: resized away
  // Merging a sprite with itself appends a copy of each of its 3 frames, giving 6.
  sprite->Merge(*sprite);
  EXPECT_EQ(sprite->FrameCount(), 6);
  CSprite empty;
  empty.Merge(*other);
  EXPECT_EQ(empty.width, 4);
  EXPECT_EQ(empty.FrameCount(), 2);

  // Alpha from a sprite leaves the bounding box and the masks alone.
  auto target = std::make_unique<CSprite>();
  // The source's black pixel at (0,0) gives alpha 0 and its white pixel gives 255. The box loaded
  // as full (0,0,1,0) is not recomputed, and no masks are built.
  ASSERT_TRUE(target->LoadFromBitmap(Filled(2, 1, kWhite), false, true, false, false, true, 0, 0));
  auto source = std::make_unique<CSprite>();
  CBitmap32 half = Filled(2, 1, kWhite);
  half.At(0, 0) = 0xFF000000;
  ASSERT_TRUE(source->LoadFromBitmap(half, false, true, false, false, true, 0, 0));
  target->transparent = true;
  target->AlphaFromSprite(*source);
  EXPECT_EQ(target->frames[0].At(0, 0) >> 24, 0u);
  EXPECT_EQ(target->frames[0].At(1, 0) >> 24, 255u);
  EXPECT_EQ(BoxOf(*target), (BoundingBox{0, 0, 1, 0}));
  EXPECT_TRUE(target->masks.empty());
  CSprite none;
  // A source without frames leaves the target's alpha as it was.
  target->AlphaFromSprite(none);
  EXPECT_EQ(target->frames[0].At(1, 0) >> 24, 255u);

  // A copy takes the bounding box as it is and builds its own masks.
  other->bboxMode = 2;
  other->bboxLeft = 7;
  CSprite copy;
  copy.CopyFrom(*other);
  EXPECT_EQ(copy.bboxLeft, 7);
  EXPECT_EQ(copy.FrameCount(), 2);
  EXPECT_EQ(copy.masks.size(), 2u);
  other->frames[0].At(0, 0) = kBlue;
  // Changing the original afterwards does not reach the copy, so the frames were copied pixel by
  // pixel.
  EXPECT_EQ(copy.frames[0].At(0, 0), kRed);  // deep
}

TEST_F(SpriteTest, TableOperationsKeepTheIndices) {
  for (int i = 0; i < 5; ++i) g_Sprites.Append(SpriteOf(1, 2, 2), "spr" + std::to_string(i));
  // Deleting empties slot 2 without removing it, so later indices stay put. A second delete of the
  // same slot fails.
  EXPECT_TRUE(SpriteDelete(2));
  EXPECT_FALSE(SpriteDelete(2));
  EXPECT_EQ(g_Sprites.Count(), 5);
  EXPECT_FALSE(g_Sprites.Exists(2));
  EXPECT_EQ(g_Sprites.Name(2), "<undefined>");
  EXPECT_EQ(g_Sprites.Find("spr2"), -1);

  EXPECT_EQ(SpriteNew(), 5);
  EXPECT_EQ(g_Sprites.Name(5), "__newsprite5");
  // A failed add leaves no new slot; the count stays at 6 from SpriteNew.
  EXPECT_EQ(SpriteAddFromFile(dir / "missing.png", 1, true, true, false, true, 0, 0), -1);
  EXPECT_EQ(g_Sprites.Count(), 6);

  WriteFile(dir / "one.bmp", EncodeBMP(Filled(3, 3, kBlue), false));
  EXPECT_EQ(SpriteAddFromFile(dir / "one.bmp", 1, true, false, false, true, 0, 0), 6);
  EXPECT_EQ(g_Sprites.Name(6), "__newsprite6");
  EXPECT_EQ(g_Sprites.Get(6)->width, 3);

  // Replace: only slots of the table; an empty slot is filled only by a
  // load that works, and gets no name.
  EXPECT_FALSE(SpriteReplace(7, dir / "one.bmp", 1, true, false, false, true, 0, 0));
  EXPECT_FALSE(SpriteReplace(2, dir / "missing.png", 1, true, false, false, true, 0, 0));
  EXPECT_FALSE(g_Sprites.Exists(2));
  EXPECT_TRUE(SpriteReplace(2, dir / "one.bmp", 1, true, false, false, true, 0, 0));
  EXPECT_TRUE(g_Sprites.Exists(2));
  EXPECT_EQ(g_Sprites.Name(2), "");
  // Replacing an existing slot keeps its name "spr0".
  EXPECT_TRUE(SpriteReplace(0, dir / "one.bmp", 1, true, false, false, true, 0, 0));
  EXPECT_EQ(g_Sprites.Name(0), "spr0");
  EXPECT_EQ(g_Sprites.Get(0)->width, 3);

  EXPECT_EQ(SpriteDuplicate(1), 7);
  EXPECT_EQ(g_Sprites.Name(7), "__newsprite7");
  // The duplicate is a distinct sprite object, not a second reference to slot 1.
  EXPECT_NE(g_Sprites.Get(7), g_Sprites.Get(1));
  EXPECT_EQ(SpriteDuplicate(99), -1);

  // Assign: the source must exist and the target be a slot; the target
  // keeps its name.
  SpriteDelete(3);
  // The source, slot 3, was just deleted, so nothing is copied and slot 1 keeps width 2. Target 8
  // is past the table's 8 slots (0..7).
  EXPECT_FALSE(SpriteAssign(1, 3));
  EXPECT_EQ(g_Sprites.Get(1)->width, 2);
  EXPECT_FALSE(SpriteAssign(8, 0));
  EXPECT_TRUE(SpriteAssign(1, 0));
  EXPECT_EQ(g_Sprites.Get(1)->width, 3);
  EXPECT_EQ(g_Sprites.Name(1), "spr1");
  // An empty slot can be an assign target; it is filled without a name.
  EXPECT_TRUE(SpriteAssign(3, 0));
  EXPECT_TRUE(g_Sprites.Exists(3));
  EXPECT_EQ(g_Sprites.Name(3), "");
}

// A sprite section of one present slot (and one empty one) holding
// `record`, written as stored.
CStream SpriteSection(const std::function<void(CStream&)>& record, int32_t sectionVersion = 400) {
  // Layout: section version, slot count 2, a false presence flag for slot 0, then a true flag and
  // the name for slot 1, followed by the record. Seek(0) rewinds so the reader starts at the
  // section version.
  CStream s;
  WriteInt(s, sectionVersion);
  WriteInt(s, 2);
  WriteBool(s, false);
  WriteBool(s, true);
  WriteString(s, "spr_player");
  record(s);
  s.Seek(0);
  return s;
}

void WriteSpriteRecord(CStream& s, int32_t version) {
  WriteInt(s, version);
  WriteInt(s, 32);  // width
  WriteInt(s, 48);  // height
  // The box is stored as left, right, bottom, top, not in BoundingBox order.
  for (int32_t v : {2, 30, 40, 5}) WriteInt(s, v);  // left, right, bottom, top
  WriteBool(s, true);   // transparent
  WriteBool(s, false);  // smooth
  WriteBool(s, true);   // preload
  WriteInt(s, 0);       // automatic
  WriteBool(s, true);   // precise
  // Origin x and y, then the frame count, which the single image below must match.
  WriteInt(s, 16);
  WriteInt(s, 24);
  WriteInt(s, 1);
  CBitmap32 frame = Filled(32, 48, kRed);  // no transparent pixel at all
  records::WriteImage(s, frame);
}

TEST_F(SpriteTest, SectionRecordsAreTakenAsStored) {
  // The leftover sprite is not kept: reading the section rebuilds the table from the stored slots
  // alone.
  g_Sprites.Append(SpriteOf(1, 1, 1), "left over");
  CStream s = SpriteSection([](CStream& out) { WriteSpriteRecord(out, records::kSpriteVersion); });
  ASSERT_TRUE(ReadSpriteSection(s));
  ASSERT_EQ(g_Sprites.Count(), 2);
  EXPECT_FALSE(g_Sprites.Exists(0));
  ASSERT_TRUE(g_Sprites.Exists(1));
  EXPECT_EQ(g_Sprites.Find("spr_player"), 1);
  const CSprite& sprite = *g_Sprites.Get(1);
  // Stored left, right, bottom, top; the box is not recomputed.
  EXPECT_EQ(BoxOf(sprite), (BoundingBox{2, 5, 30, 40}));
  EXPECT_EQ(sprite.xOrigin, 16);
  EXPECT_EQ(sprite.yOrigin, 24);
  ASSERT_EQ(sprite.FrameCount(), 1);
  // The record says transparent, yet the bottom-left red stays opaque, because stored frames are
  // not colour-keyed again.
  EXPECT_EQ(sprite.frames[0].At(0, 47), kRed);  // no colour key
  EXPECT_TRUE(sprite.masksBuilt);
  EXPECT_TRUE(sprite.textures.empty());  // made later, at "Preparing graphics"
  CreateSpriteTextures();
  EXPECT_EQ(g_Sprites.Get(1)->textures.size(), 1u);

  // Each of these is refused: a record version of 541, a section version of 401, and a stream cut
  // right after the record version, which throws instead of returning false.
  CStream wrongRecord = SpriteSection([](CStream& out) { WriteSpriteRecord(out, 541); });
  EXPECT_FALSE(ReadSpriteSection(wrongRecord));
  CStream wrongSection = SpriteSection([](CStream& out) { WriteSpriteRecord(out, records::kSpriteVersion); }, 401);
  EXPECT_FALSE(ReadSpriteSection(wrongSection));
  CStream cut = SpriteSection([](CStream& out) { WriteInt(out, records::kSpriteVersion); });
  EXPECT_THROW(ReadSpriteSection(cut), EStreamError);
}

// Frames are inflated by other threads while the section reads on; the
// first failure in file order is still the one raised, and the table keeps
// only the sprites before it.
TEST_F(SpriteTest, ACorruptFrameFailsTheSectionWhereItLies) {
  // Three present slots: a whole record, one whose single 2 x 2 frame carries the marked "no zlib
  // stream" values, and a third record that is either whole or cut after its version.
  auto section = [](bool cutAfter) {
    CStream s;
    WriteInt(s, 400);
    WriteInt(s, 3);
    WriteBool(s, true);
    WriteString(s, "spr_good");
    WriteSpriteRecord(s, records::kSpriteVersion);
    WriteBool(s, true);
    WriteString(s, "spr_corrupt");
    WriteInt(s, records::kSpriteVersion);
    for (int32_t v : {2, 2, 0, 1, 1, 0}) WriteInt(s, v);
    for (bool b : {true, false, true}) WriteBool(s, b);
    WriteInt(s, 0);
    WriteBool(s, true);
    for (int32_t v : {0, 0, 1}) WriteInt(s, v);  // origin, one frame
    WriteInt(s, records::kImageVersion);
    WriteBool(s, true);
    WriteInt(s, 2);
    WriteInt(s, 2);
    WriteInt(s, 8);
    for (int i = 0; i < 2; ++i) WriteInt(s, -1);  // no zlib stream
    WriteBool(s, true);
    WriteString(s, "spr_after");
    // When cut, the third record would also fail, with EStreamError. The compressed error of the
    // earlier slot must still be the one thrown.
    if (cutAfter)
      WriteInt(s, records::kSpriteVersion);  // and nothing more
    else
      WriteSpriteRecord(s, records::kSpriteVersion);
    s.Seek(0);
    return s;
  };
  for (bool cutAfter : {false, true}) {
    CStream s = section(cutAfter);
    EXPECT_THROW(ReadSpriteSection(s), ECompressedError) << cutAfter;
    // The table keeps its three slots, but only the sprite before the corrupt one is filled, with
    // its frame and mask complete.
    ASSERT_EQ(g_Sprites.Count(), 3);
    ASSERT_TRUE(g_Sprites.Exists(0));
    EXPECT_FALSE(g_Sprites.Exists(1));
    EXPECT_FALSE(g_Sprites.Exists(2));
    const CSprite& good = *g_Sprites.Get(0);
    EXPECT_EQ(good.frames[0].At(31, 47), kRed);
    ASSERT_EQ(good.masks.size(), 1u);
    EXPECT_TRUE(good.masks[0].At(31, 47));
  }
}

TEST_F(SpriteTest, BackgroundsFromFilesColoursAndGradients) {
  using picture_files::GifFrame;
  WriteFile(dir / "two.gif", picture_files::WriteGif(3, 2, {GifFrame{0, 0, 3, 2, std::vector<uint8_t>(6, 1)},
                                                            GifFrame{0, 0, 1, 1, {2}}}));
  CBackground background;
  // Only the GIF's first picture is used. Its red bottom-left is the key, which clears the whole
  // image.
  ASSERT_TRUE(background.LoadFromFile(dir / "two.gif", true, false, true));
  EXPECT_EQ(background.width, 3);
  EXPECT_EQ(background.height, 2);
  EXPECT_EQ(background.image->At(0, 0) >> 24, 0u);  // the first picture, all red: keyed
  // A failed load leaves the background's earlier size.
  EXPECT_FALSE(background.LoadFromFile(dir / "missing.png", false, false, false));
  EXPECT_EQ(background.width, 3);

  // A width of 0 comes out as 1. The colour 0x0000FF gives an opaque red pixel, so the low byte of
  // the argument is red.
  background.SolidColor(0, 2, 0x0000FF, false);
  EXPECT_EQ(background.width, 1);
  EXPECT_EQ(background.height, 2);
  EXPECT_FALSE(background.transparent);
  EXPECT_EQ(background.image->At(0, 1), kRed);
  background.Gradient(2, 1, 0, 0xFFFFFF, 0, true);
  // Two columns going from black to white give the second column the value 0x80.
  EXPECT_EQ(background.image->At(1, 0), 0xFF808080u);
  EXPECT_TRUE(background.preload);
  EXPECT_EQ(background.ImageAsBitmap().At(0, 0), 0xFF000000u);

  // A width of 20000 is refused, and the 2 x 1 gradient stays.
  EXPECT_FALSE(background.SolidColor(20000, 1, 0, false));
  EXPECT_EQ(background.width, 2);

  CBackground mask;
  mask.SolidColor(1, 1, 0, false);
  // The 1 x 1 black mask covers only (0,0), which becomes fully clear. The pixel at (1,0) lies
  // outside the mask and keeps its grey.
  background.AlphaFromBackground(mask);  // black over the area both cover
  EXPECT_EQ(background.image->At(0, 0), 0x00000000u);
  EXPECT_EQ(background.image->At(1, 0), 0xFF808080u);
  EXPECT_EQ(background.ImageAsBitmap().At(0, 0), 0xFF000000u);
  CBackground copy;
  copy.CopyFrom(background);
  EXPECT_EQ(copy.width, 2);
  EXPECT_EQ(copy.image->At(0, 0), 0x00000000u);
  // A background with no image gives no bitmap.
  EXPECT_FALSE(CBackground().ImageAsBitmap().Exists());
}

TEST_F(SpriteTest, BackgroundTableAndSection) {
  CStream s;
  // Section version 400, one slot present, named, then a record written by
  // records::WriteBackground.
  WriteInt(s, 400);
  WriteInt(s, 1);
  WriteBool(s, true);
  WriteString(s, "bg_sky");
  records::BackgroundData stored;
  stored.width = 2;
  stored.height = 1;
  stored.transparent = true;
  stored.image = Filled(2, 1, kBlue);
  records::WriteBackground(s, stored);
  s.Seek(0);
  ASSERT_TRUE(ReadBackgroundSection(s));
  ASSERT_TRUE(g_Backgrounds.Exists(0));
  // The record is marked transparent, yet the stored blue is not keyed.
  EXPECT_EQ(g_Backgrounds.Get(0)->image->At(0, 0), kBlue);  // no colour key
  EXPECT_EQ(g_Backgrounds.Get(0)->texture, -1);
  CreateBackgroundTextures();

  EXPECT_EQ(BackgroundNew(), 1);
  EXPECT_EQ(g_Backgrounds.Name(1), "__newbackground1");
  // The failed add leaves no slot, so the duplicate goes to index 2.
  EXPECT_EQ(BackgroundAddFromFile(dir / "missing.png", false, false, false), -1);
  EXPECT_EQ(g_Backgrounds.Count(), 2);
  EXPECT_EQ(BackgroundDuplicate(0), 2);
  EXPECT_EQ(g_Backgrounds.Name(2), "__newbackground2");
  EXPECT_EQ(g_Backgrounds.Get(2)->width, 2);
  EXPECT_TRUE(BackgroundDelete(0));
  // Slot 0 was just deleted, so it cannot be a source, but as an empty slot it can take background
  // 2, and it gets no name.
  EXPECT_FALSE(BackgroundAssign(1, 0));
  EXPECT_TRUE(BackgroundAssign(0, 2));
  EXPECT_EQ(g_Backgrounds.Name(0), "");
  EXPECT_FALSE(BackgroundReplace(3, dir / "missing.png", false, false, false));

  CStream wrong;
  WriteInt(wrong, 400);
  WriteInt(wrong, 1);
  WriteBool(wrong, true);
  WriteString(wrong, "bg");
  // A record version of 542 makes the section read return false.
  WriteInt(wrong, 542);
  wrong.Seek(0);
  EXPECT_FALSE(ReadBackgroundSection(wrong));
}

}  // namespace
