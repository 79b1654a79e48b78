/*
 * Reads and writes each resource record as a fixed sequence of ints, bools, reals, strings and
 * compressed blocks, so every reader must take fields in exactly the order its writer emits them.
 * Each record opens with a version number, and a version the reader does not accept stops it
 * before it reads further. Images go through ReadImage, which can note its pixel block in a
 * PendingImages list so sprite and background pixels are inflated later. CheckedBlockSize bounds
 * an image's byte count by its compressed size before any memory is taken. Objects and time lines
 * share the action-list layout of ReadEvent and WriteEvent.
 */
#include "resources/Resource_Records.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "runner/Support_Stream.h"

namespace records {

namespace {

// zlib cannot inflate a block to more than about 1032 times its size, so a
// stated size beyond that is corrupt and is refused before any memory for it
// is taken.
constexpr uint64_t kMaxInflateRatio = 1100;

// Inflates a compressed block into `dst`, which needs `want` bytes; raises
// EStreamError when the block holds fewer.
void InflateBlockInto(std::span<const uint8_t> block, uint8_t* dst, size_t want) {
  // A block that yields fewer than `want` bytes would leave part of the image unwritten, so it
  // raises instead of giving a short image.
  if (InflateInto(block, dst, want) < want) throw EStreamError("a pixel block holds less than its image");
}

// Reads the next compressed block and inflates it into `dst`.
void ReadBlockInto(CStream& s, uint8_t* dst, size_t want) { InflateBlockInto(ReadCompressedSpan(s), dst, want); }

// The byte count of a width x height image of `depth` bytes per pixel,
// checked against what the block that holds it can inflate to. Peeks at
// the block's length without moving.
size_t CheckedBlockSize(CStream& s, int32_t width, int32_t height, size_t depth) {
  // The product is formed in 64 bits because 50000 x 50000 x 4 = 10,000,000,000 bytes would
  // overflow 32 bits; callers pass only positive sizes.
  uint64_t want = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * depth;
  size_t at = s.Position();
  // The block's leading int is widened through uint32_t so a negative length becomes large rather
  // than negative, and the seek back leaves the block whole for ReadCompressedSpan.
  uint64_t stored = static_cast<uint32_t>(ReadInt(s));
  s.Seek(at);
  // For example, a stored length of 100 allows at most 110000 bytes, so a 200 x 200 image (160000
  // bytes) is refused before its bitmap is allocated.
  if (want > stored * kMaxInflateRatio || want > kMaxInflatedSize)
    throw EStreamError("an image is larger than its pixel block can hold");
  return static_cast<size_t>(want);
}

void WriteBytes(CStream& s, const void* data, size_t n) {
  WriteCompressed(s, std::span(static_cast<const uint8_t*>(data), n));
}

// Each event is its number followed by its action list, and -1 closes the list; ReadObject ends a
// list at the first negative number, so stored event numbers must be non-negative.
void WriteEventList(CStream& s, const std::vector<NumberedEvent>& list) {
  for (const NumberedEvent& e : list) {
    WriteInt(s, e.number);
    WriteEvent(s, e.actions);
  }
  WriteInt(s, -1);
}

}  // namespace

void InflatePixels(const PendingPixels& p) {
  InflateBlockInto(p.block, p.pixels, p.bytes);
  // Pixels are stored as little-endian 32-bit words, so a big-endian host swaps each of the
  // p.bytes / 4 words after inflating.
  if constexpr (std::endian::native == std::endian::big) {
    uint32_t* words = reinterpret_cast<uint32_t*>(p.pixels);
    for (size_t i = 0; i < p.bytes / 4; ++i) words[i] = __builtin_bswap32(words[i]);
  }
}

// The pixel memory of an image is its own heap block, which moves with the
// image: a pending entry stays valid while the image is moved around.
static_assert(std::is_nothrow_move_constructible_v<CBitmap32> && std::is_nothrow_move_assignable_v<CBitmap32>);

CBitmap32 ReadImage(CStream& s, PendingImages* pending) {
  if (ReadInt(s) != kImageVersion) return {};
  // A false presence flag means no size or pixel block follows; WriteImage emits exactly that for
  // an image that does not exist.
  if (!ReadBool(s)) return {};
  int32_t width = ReadInt(s);
  int32_t height = ReadInt(s);
  // A non-positive size still has a pixel block stored, which is skipped so the stream stays on
  // the next field.
  if (width <= 0 || height <= 0) {
    (void)ReadCompressedSpan(s);
    return {};
  }
  // Four bytes per pixel; this throws before allocation when the block cannot hold the image.
  size_t bytes = CheckedBlockSize(s, width, height, 4);
  // The pixels stay unwritten until InflatePixels fills them, here or later through `pending`.
  CBitmap32 image = CBitmap32::Uninitialized(width, height);
  // The entry holds a view of the compressed bytes inside the stream and a pointer into this
  // bitmap's pixel memory, so both must outlive a deferred inflate.
  PendingPixels p{ReadCompressedSpan(s), reinterpret_cast<uint8_t*>(image.Pixels()), bytes};
  if (pending)
    pending->push_back(p);
  else
    InflatePixels(p);
  return image;
}

// Mirrors ReadImage: version, presence flag, then width, height and the compressed pixel words; a
// missing image stops after the flag.
void WriteImage(CStream& s, const CBitmap32& image) {
  WriteInt(s, kImageVersion);
  WriteBool(s, image.Exists());
  if (!image.Exists()) return;
  WriteInt(s, image.Width());
  WriteInt(s, image.Height());
  size_t n = static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height());
  // Swapping happens in a copy, leaving the image unchanged, so the stored words are little-endian
  // on any host.
  if constexpr (std::endian::native == std::endian::big) {
    std::vector<uint32_t> le(image.Pixels(), image.Pixels() + n);
    for (uint32_t& p : le) p = __builtin_bswap32(p);
    WriteBytes(s, le.data(), n * 4);
  } else {
    WriteBytes(s, image.Pixels(), n * 4);
  }
}

namespace {

// The stored order is bboxLeft, bboxRight, bboxBottom, bboxTop, unlike the struct's, and
// WriteSprite must keep it.
bool ReadSpriteInto(CStream& s, SpriteData& out, PendingImages* pending) {
  if (ReadInt(s) != kSpriteVersion) return false;
  out.width = ReadInt(s);
  out.height = ReadInt(s);
  out.bboxLeft = ReadInt(s);
  out.bboxRight = ReadInt(s);
  out.bboxBottom = ReadInt(s);
  out.bboxTop = ReadInt(s);
  out.transparent = ReadBool(s);
  out.smoothEdges = ReadBool(s);
  out.preload = ReadBool(s);
  out.bboxMode = ReadInt(s);
  out.precise = ReadBool(s);
  out.xOrigin = ReadInt(s);
  out.yOrigin = ReadInt(s);
  // A non-positive count leaves `frames` empty; a frame whose own version is wrong becomes an
  // empty bitmap but keeps its place.
  int32_t count = ReadInt(s);
  out.frames.clear();
  // Every frame takes at least its version and flag, which bounds the
  // reservation by what the stream can hold.
  if (count > 0) out.frames.reserve(std::min<size_t>(static_cast<size_t>(count), s.Remaining() / 8));
  // Each frame takes its place before it is read, so that a pending pixel
  // block always points into a frame of `out`.
  for (int32_t i = 0; i < count; ++i) {
    out.frames.emplace_back();
    out.frames.back() = ReadImage(s, pending);
  }
  return true;
}

}  // namespace

bool ReadSprite(CStream& s, SpriteData& out) { return ReadSpriteInto(s, out, nullptr); }
bool ReadSpritePending(CStream& s, SpriteData& out, PendingImages& pending) { return ReadSpriteInto(s, out, &pending); }

// Follows ReadSpriteInto's field order, then the frame count and each frame through WriteImage.
void WriteSprite(CStream& s, const SpriteData& sprite) {
  WriteInt(s, kSpriteVersion);
  WriteInt(s, sprite.width);
  WriteInt(s, sprite.height);
  WriteInt(s, sprite.bboxLeft);
  WriteInt(s, sprite.bboxRight);
  WriteInt(s, sprite.bboxBottom);
  WriteInt(s, sprite.bboxTop);
  WriteBool(s, sprite.transparent);
  WriteBool(s, sprite.smoothEdges);
  WriteBool(s, sprite.preload);
  WriteInt(s, sprite.bboxMode);
  WriteBool(s, sprite.precise);
  WriteInt(s, sprite.xOrigin);
  WriteInt(s, sprite.yOrigin);
  WriteInt(s, static_cast<int32_t>(sprite.frames.size()));
  for (const CBitmap32& frame : sprite.frames) WriteImage(s, frame);
}

namespace {

bool ReadBackgroundInto(CStream& s, BackgroundData& out, PendingImages* pending) {
  if (ReadInt(s) != kBackgroundVersion) return false;
  out.width = ReadInt(s);
  out.height = ReadInt(s);
  out.transparent = ReadBool(s);
  out.smoothEdges = ReadBool(s);
  out.preload = ReadBool(s);
  // Reset first so a record without an image never keeps one from an earlier read into the same
  // `out`.
  out.image.reset();
  // Even an empty bitmap from ReadImage is kept as a present image.
  if (ReadBool(s)) out.image = ReadImage(s, pending);
  return true;
}

}  // namespace

bool ReadBackground(CStream& s, BackgroundData& out) { return ReadBackgroundInto(s, out, nullptr); }
bool ReadBackgroundPending(CStream& s, BackgroundData& out, PendingImages& pending) {
  return ReadBackgroundInto(s, out, &pending);
}

void WriteBackground(CStream& s, const BackgroundData& background) {
  WriteInt(s, kBackgroundVersion);
  WriteInt(s, background.width);
  WriteInt(s, background.height);
  WriteBool(s, background.transparent);
  WriteBool(s, background.smoothEdges);
  WriteBool(s, background.preload);
  // The flag mirrors `has_value()`, so a present but empty bitmap still writes an image record.
  WriteBool(s, background.image.has_value());
  if (background.image) WriteImage(s, *background.image);
}

bool ReadSound(CStream& s, SoundData& out) {
  if (ReadInt(s) != kSoundVersion) return false;
  out.kind = ReadInt(s);
  out.fileType = ReadString(s);
  out.fileName = ReadString(s);
  // Cleared first for the same reason as a background's image; when present, the compressed block
  // is inflated whole and its bytes taken.
  out.data.reset();
  if (ReadBool(s)) out.data = ReadCompressed(s).TakeBytes();
  out.effects = ReadInt(s);
  out.volume = ReadReal(s);
  out.pan = ReadReal(s);
  out.preload = ReadBool(s);
  return true;
}

void WriteSound(CStream& s, const SoundData& sound) {
  WriteInt(s, kSoundVersion);
  WriteInt(s, sound.kind);
  WriteString(s, sound.fileType);
  WriteString(s, sound.fileName);
  WriteBool(s, sound.data.has_value());
  if (sound.data) WriteCompressed(s, *sound.data);
  WriteInt(s, sound.effects);
  WriteReal(s, sound.volume);
  WriteReal(s, sound.pan);
  WriteBool(s, sound.preload);
}

bool ReadScript(CStream& s, std::string& text) {
  if (ReadInt(s) != kScriptVersion) return false;
  // The block is inflated, then deciphered in place, then read as a string, reversing
  // WriteScript's order.
  CStream block = ReadCompressed(s);
  Decipher(block, cipher::kScriptSeed, 0, 0);
  text = ReadString(block);
  return true;
}

void WriteScript(CStream& s, const std::string& text) {
  // The string goes into its own stream so every byte WriteString produces passes through the
  // forward table before the block is compressed.
  CStream block;
  WriteString(block, text);
  CipherTables t = MakeCipherTables(cipher::kScriptSeed);
  for (uint8_t& b : block.Bytes()) b = t.forward[b];
  WriteInt(s, kScriptVersion);
  WriteCompressed(s, block.View());
}

bool ReadFont(CStream& s, FontData& out) {
  if (ReadInt(s) != kFontVersion) return false;
  out.fontName = ReadString(s);
  out.size = ReadInt(s);
  out.bold = ReadBool(s);
  out.italic = ReadBool(s);
  out.first = ReadInt(s);
  out.last = ReadInt(s);
  // All 256 glyph entries are read whatever `first` and `last` say, so the glyph table has a fixed
  // size.
  for (Glyph& g : out.glyphs) {
    g.x = ReadInt(s);
    g.y = ReadInt(s);
    g.width = ReadInt(s);
    g.height = ReadInt(s);
    g.advance = ReadInt(s);
    g.offset = ReadInt(s);
  }
  out.atlasWidth = ReadInt(s);
  out.atlasHeight = ReadInt(s);
  out.atlas.clear();
  // One byte per pixel; with a non-positive size the stored block is skipped and `atlas` stays
  // empty.
  if (out.atlasWidth > 0 && out.atlasHeight > 0) {
    size_t bytes = CheckedBlockSize(s, out.atlasWidth, out.atlasHeight, 1);
    out.atlas.resize(bytes);
    ReadBlockInto(s, out.atlas.data(), bytes);
  } else {
    (void)ReadCompressedSpan(s);
  }
  return true;
}

void WriteFont(CStream& s, const FontData& font) {
  WriteInt(s, kFontVersion);
  WriteString(s, font.fontName);
  WriteInt(s, font.size);
  WriteBool(s, font.bold);
  WriteBool(s, font.italic);
  WriteInt(s, font.first);
  WriteInt(s, font.last);
  for (const Glyph& g : font.glyphs) {
    WriteInt(s, g.x);
    WriteInt(s, g.y);
    WriteInt(s, g.width);
    WriteInt(s, g.height);
    WriteInt(s, g.advance);
    WriteInt(s, g.offset);
  }
  WriteInt(s, font.atlasWidth);
  WriteInt(s, font.atlasHeight);
  // Written even when empty, since ReadFont consumes a block in both of its branches.
  WriteCompressed(s, font.atlas);
}

bool ReadPath(CStream& s, PathData& out) {
  if (ReadInt(s) != kPathVersion) return false;
  out.kind = ReadInt(s);
  out.closed = ReadBool(s);
  out.precision = ReadInt(s);
  int32_t count = ReadInt(s);
  out.points.clear();
  // Each point is three reals; a non-positive count leaves `points` empty.
  for (int32_t i = 0; i < count; ++i) {
    PathPoint p;
    p.x = ReadReal(s);
    p.y = ReadReal(s);
    p.speed = ReadReal(s);
    out.points.push_back(p);
  }
  return true;
}

void WritePath(CStream& s, const PathData& path) {
  WriteInt(s, kPathVersion);
  WriteInt(s, path.kind);
  WriteBool(s, path.closed);
  WriteInt(s, path.precision);
  WriteInt(s, static_cast<int32_t>(path.points.size()));
  for (const PathPoint& p : path.points) {
    WriteReal(s, p.x);
    WriteReal(s, p.y);
    WriteReal(s, p.speed);
  }
}

bool ReadAction(CStream& s, ActionData& out) {
  if (ReadInt(s) != kActionVersion) return false;
  out.libraryId = ReadInt(s);
  out.actionId = ReadInt(s);
  out.kind = ReadInt(s);
  out.mayBeRelative = ReadBool(s);
  out.isQuestion = ReadBool(s);
  out.mayApplyTo = ReadBool(s);
  out.executionType = ReadInt(s);
  out.functionName = ReadString(s);
  out.codeText = ReadString(s);
  // argumentCount is stored apart from the kinds list and is not compared with its length.
  out.argumentCount = ReadInt(s);
  out.argumentKinds.clear();
  // Here and for the argument texts below, the count is read once in the loop initializer, and a
  // non-positive count reads none.
  for (int32_t i = 0, k = ReadInt(s); i < k; ++i) out.argumentKinds.push_back(ReadInt(s));
  out.appliesTo = ReadInt(s);
  out.relative = ReadBool(s);
  out.argumentTexts.clear();
  for (int32_t i = 0, k = ReadInt(s); i < k; ++i) out.argumentTexts.push_back(ReadString(s));
  out.isNot = ReadBool(s);
  return true;
}

// Appends without clearing `out`; ReadObject and ReadTimeLine pass freshly added lists.
// ReadAction's result is ignored, so a mismatched action is appended with its defaults.
void ReadEvent(CStream& s, EventData& out) {
  if (ReadInt(s) != kEventVersion) return;
  int32_t count = ReadInt(s);
  for (int32_t i = 0; i < count; ++i) {
    ActionData action;
    ReadAction(s, action);
    out.push_back(std::move(action));
  }
}

// Each action is written inline in ReadAction's field order, with the kinds and texts counts taken
// from the vectors' sizes.
void WriteEvent(CStream& s, const EventData& event) {
  WriteInt(s, kEventVersion);
  WriteInt(s, static_cast<int32_t>(event.size()));
  for (const ActionData& a : event) {
    WriteInt(s, kActionVersion);
    WriteInt(s, a.libraryId);
    WriteInt(s, a.actionId);
    WriteInt(s, a.kind);
    WriteBool(s, a.mayBeRelative);
    WriteBool(s, a.isQuestion);
    WriteBool(s, a.mayApplyTo);
    WriteInt(s, a.executionType);
    WriteString(s, a.functionName);
    WriteString(s, a.codeText);
    WriteInt(s, a.argumentCount);
    WriteInt(s, static_cast<int32_t>(a.argumentKinds.size()));
    for (int32_t k : a.argumentKinds) WriteInt(s, k);
    WriteInt(s, a.appliesTo);
    WriteBool(s, a.relative);
    WriteInt(s, static_cast<int32_t>(a.argumentTexts.size()));
    for (const std::string& t : a.argumentTexts) WriteString(s, t);
    WriteBool(s, a.isNot);
  }
}

bool ReadObject(CStream& s, ObjectData& out) {
  int32_t version = ReadInt(s);
  if (version != kObjectVersion && version != kObjectVersionOld) return false;
  out.sprite = ReadInt(s);
  out.solid = ReadBool(s);
  out.visible = ReadBool(s);
  out.depth = ReadInt(s);
  out.persistent = ReadBool(s);
  out.parent = ReadInt(s);
  out.mask = ReadInt(s);
  // Only the current version stores the last event type; a stored 10 builds lists 0 to 10, eleven
  // in all, and a negative one builds none. Clearing below makes the list count follow the record,
  // not the default.
  int32_t lastType = version == kObjectVersion ? ReadInt(s) : 8;
  out.events.clear();
  for (int32_t t = 0; t <= lastType; ++t) {
    std::vector<NumberedEvent>& list = out.events.emplace_back();
    for (;;) {
      int32_t number = ReadInt(s);
      if (number < 0) break;
      NumberedEvent& e = list.emplace_back();
      e.number = number;
      ReadEvent(s, e.actions);
    }
  }
  return true;
}

void WriteObject(CStream& s, const ObjectData& object) {
  WriteInt(s, kObjectVersion);
  WriteInt(s, object.sprite);
  WriteBool(s, object.solid);
  WriteBool(s, object.visible);
  WriteInt(s, object.depth);
  WriteBool(s, object.persistent);
  WriteInt(s, object.parent);
  WriteInt(s, object.mask);
  // Always the current version, storing the list count minus one: 11 lists store 10, and an empty
  // `events` stores -1, which ReadObject reads back as no lists.
  WriteInt(s, static_cast<int32_t>(object.events.size()) - 1);
  for (const std::vector<NumberedEvent>& list : object.events) WriteEventList(s, list);
}

bool ReadTimeLine(CStream& s, TimeLineData& out) {
  if (ReadInt(s) != kTimeLineVersion) return false;
  int32_t count = ReadInt(s);
  out.moments.clear();
  // Each moment is its time followed by one action list; a non-positive count leaves `moments`
  // empty.
  for (int32_t i = 0; i < count; ++i) {
    Moment& m = out.moments.emplace_back();
    m.time = ReadInt(s);
    ReadEvent(s, m.actions);
  }
  return true;
}

void WriteTimeLine(CStream& s, const TimeLineData& timeLine) {
  WriteInt(s, kTimeLineVersion);
  WriteInt(s, static_cast<int32_t>(timeLine.moments.size()));
  for (const Moment& m : timeLine.moments) {
    WriteInt(s, m.time);
    WriteEvent(s, m.actions);
  }
}

bool ReadRoom(CStream& s, RoomData& out) {
  if (ReadInt(s) != kRoomVersion) return false;
  out.caption = ReadString(s);
  out.width = ReadInt(s);
  out.height = ReadInt(s);
  out.speed = ReadInt(s);
  out.persistent = ReadBool(s);
  out.backgroundColor = ReadInt(s);
  out.drawBackgroundColor = ReadBool(s);
  out.creationCode = ReadString(s);
  int32_t layers = ReadInt(s);
  // Counts outside 0 to 8 fail the read, though the caption, size and other fields read so far are
  // already in `out`.
  if (layers < 0 || layers > kRoomLayers) return false;
  out.layers.assign(static_cast<size_t>(layers), {});
  for (LayerEntry& l : out.layers) {
    l.visible = ReadBool(s);
    l.foreground = ReadBool(s);
    l.background = ReadInt(s);
    l.x = ReadInt(s);
    l.y = ReadInt(s);
    l.tileHorizontally = ReadBool(s);
    l.tileVertically = ReadBool(s);
    l.hspeed = ReadInt(s);
    l.vspeed = ReadInt(s);
    l.stretch = ReadBool(s);
  }
  out.viewsEnabled = ReadBool(s);
  int32_t views = ReadInt(s);
  if (views < 0 || views > kRoomViews) return false;
  out.views.assign(static_cast<size_t>(views), {});
  for (ViewEntry& v : out.views) {
    v.visible = ReadBool(s);
    v.viewX = ReadInt(s);
    v.viewY = ReadInt(s);
    v.viewWidth = ReadInt(s);
    v.viewHeight = ReadInt(s);
    v.portX = ReadInt(s);
    v.portY = ReadInt(s);
    v.portWidth = ReadInt(s);
    v.portHeight = ReadInt(s);
    v.hborder = ReadInt(s);
    v.vborder = ReadInt(s);
    v.hspeed = ReadInt(s);
    v.vspeed = ReadInt(s);
    v.follow = ReadInt(s);
  }
  // Instance and tile counts have no upper bound here; a non-positive count leaves the list empty.
  int32_t instances = ReadInt(s);
  out.instances.clear();
  for (int32_t i = 0; i < instances; ++i) {
    InstanceEntry& e = out.instances.emplace_back();
    e.x = ReadInt(s);
    e.y = ReadInt(s);
    e.object = ReadInt(s);
    e.id = ReadInt(s);
    e.creationCode = ReadString(s);
  }
  int32_t tiles = ReadInt(s);
  out.tiles.clear();
  for (int32_t i = 0; i < tiles; ++i) {
    TileEntry& t = out.tiles.emplace_back();
    t.x = ReadInt(s);
    t.y = ReadInt(s);
    t.background = ReadInt(s);
    t.left = ReadInt(s);
    t.top = ReadInt(s);
    t.width = ReadInt(s);
    t.height = ReadInt(s);
    t.depth = ReadInt(s);
    t.id = ReadInt(s);
  }
  return true;
}

void WriteRoom(CStream& s, const RoomData& room) {
  WriteInt(s, kRoomVersion);
  WriteString(s, room.caption);
  WriteInt(s, room.width);
  WriteInt(s, room.height);
  WriteInt(s, room.speed);
  WriteBool(s, room.persistent);
  WriteInt(s, room.backgroundColor);
  WriteBool(s, room.drawBackgroundColor);
  WriteString(s, room.creationCode);
  // Written as held; ReadRoom refuses more than eight layers or views.
  WriteInt(s, static_cast<int32_t>(room.layers.size()));
  for (const LayerEntry& l : room.layers) {
    WriteBool(s, l.visible);
    WriteBool(s, l.foreground);
    WriteInt(s, l.background);
    WriteInt(s, l.x);
    WriteInt(s, l.y);
    WriteBool(s, l.tileHorizontally);
    WriteBool(s, l.tileVertically);
    WriteInt(s, l.hspeed);
    WriteInt(s, l.vspeed);
    WriteBool(s, l.stretch);
  }
  WriteBool(s, room.viewsEnabled);
  WriteInt(s, static_cast<int32_t>(room.views.size()));
  for (const ViewEntry& v : room.views) {
    WriteBool(s, v.visible);
    // The thirteen ints after `visible` must keep ReadRoom's field order, viewX through follow.
    for (int32_t x : {v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY, v.portWidth, v.portHeight,
                      v.hborder, v.vborder, v.hspeed, v.vspeed, v.follow})
      WriteInt(s, x);
  }
  WriteInt(s, static_cast<int32_t>(room.instances.size()));
  for (const InstanceEntry& e : room.instances) {
    WriteInt(s, e.x);
    WriteInt(s, e.y);
    WriteInt(s, e.object);
    WriteInt(s, e.id);
    WriteString(s, e.creationCode);
  }
  WriteInt(s, static_cast<int32_t>(room.tiles.size()));
  // Nine ints per tile, in ReadRoom's order from x through id.
  for (const TileEntry& t : room.tiles)
    for (int32_t x : {t.x, t.y, t.background, t.left, t.top, t.width, t.height, t.depth, t.id}) WriteInt(s, x);
}

}  // namespace records
