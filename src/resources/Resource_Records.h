// The stored form of every resource record of the game data, with one
// reader and one writer each. The runner reads these and turns them into
// its resources; the game builder writes them and reads them back, so the
// layout of each record exists once.
//
// Readers return false for a wrong record version (the caller's section then
// fails) and let stream errors (EStreamError, ECompressedError) travel up.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/Graphics_Bitmap32.h"

class CStream;

namespace records {

constexpr int32_t kImageVersion = 540;
constexpr int32_t kSpriteVersion = 542;
constexpr int32_t kBackgroundVersion = 543;
constexpr int32_t kSoundVersion = 600;
constexpr int32_t kScriptVersion = 400;
constexpr int32_t kFontVersion = 540;
constexpr int32_t kTimeLineVersion = 500;
constexpr int32_t kPathVersion = 530;
constexpr int32_t kObjectVersion = 430;
constexpr int32_t kObjectVersionOld = 400;  // always holds the event types 0 to 8
constexpr int32_t kEventVersion = 400;
constexpr int32_t kActionVersion = 440;
constexpr int32_t kRoomVersion = 541;

// A pixel block read but not yet inflated: its compressed bytes (in the
// stream's memory) and the image memory they fill.
struct PendingPixels {
  std::span<const uint8_t> block;
  uint8_t* pixels = nullptr;
  size_t bytes = 0;
};
// Fills the image memory from the block, raising as ReadImage would:
// ECompressedError for a corrupt block, EStreamError for one that holds
// less than the image.
void InflatePixels(const PendingPixels& p);
// What the readers of records with images leave to the caller. The images
// they return are made at their final size with their pixels still
// unwritten; each entry fills one, in the order they were read. The caller
// inflates them all (on any thread, as long as the stream and the images
// stay put until then) before the pixels are used.
using PendingImages = std::vector<PendingPixels>;

// An image inside sprite and background records. A wrong version yields an
// empty image with nothing further read; a pixel block that inflates to
// less than width x height x 4 bytes raises EStreamError. With `pending`
// the pixel block is only checked and noted there, for the caller to
// inflate.
CBitmap32 ReadImage(CStream& s, PendingImages* pending = nullptr);
void WriteImage(CStream& s, const CBitmap32& image);

struct SpriteData {
  int32_t width = 1;
  int32_t height = 1;
  int32_t bboxLeft = 0;
  int32_t bboxTop = 0;
  int32_t bboxRight = 0;
  int32_t bboxBottom = 0;
  bool transparent = true;
  bool smoothEdges = false;
  bool preload = true;
  int32_t bboxMode = 0;  // 0 automatic, 1 full image, 2 manual
  bool precise = true;
  int32_t xOrigin = 0;
  int32_t yOrigin = 0;
  std::vector<CBitmap32> frames;  // pixels with their alpha already computed
  bool operator==(const SpriteData&) const = default;
};
bool ReadSprite(CStream& s, SpriteData& out);
// The same, leaving the frames' pixel blocks in `pending`.
bool ReadSpritePending(CStream& s, SpriteData& out, PendingImages& pending);
void WriteSprite(CStream& s, const SpriteData& sprite);

struct BackgroundData {
  int32_t width = 0;
  int32_t height = 0;
  bool transparent = false;
  bool smoothEdges = false;
  bool preload = false;
  std::optional<CBitmap32> image;
  bool operator==(const BackgroundData&) const = default;
};
bool ReadBackground(CStream& s, BackgroundData& out);
// The same, leaving the image's pixel block in `pending`.
bool ReadBackgroundPending(CStream& s, BackgroundData& out, PendingImages& pending);
void WriteBackground(CStream& s, const BackgroundData& background);

struct SoundData {
  int32_t kind = -1;  // 0 normal, 1 background music, 2 3D, 3 multimedia player
  std::string fileType;  // the extension of the source file, with the dot
  std::string fileName;
  std::optional<std::vector<uint8_t>> data;  // the sound file's bytes
  int32_t effects = 0;
  double volume = 1;
  double pan = 0;
  bool preload = true;
  bool operator==(const SoundData&) const = default;
};
bool ReadSound(CStream& s, SoundData& out);
void WriteSound(CStream& s, const SoundData& sound);

// A script's text, deciphered.
bool ReadScript(CStream& s, std::string& text);
void WriteScript(CStream& s, const std::string& text);

// One character of a font: its cell in the atlas, how far the pen moves
// after it, and the offset from the pen at which the cell is drawn.
struct Glyph {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t advance = 0;
  int32_t offset = 0;
  bool operator==(const Glyph&) const = default;
};

struct FontData {
  std::string fontName;
  int32_t size = 12;
  bool bold = false;
  bool italic = false;
  int32_t first = 32;
  int32_t last = 128;
  std::array<Glyph, 256> glyphs{};
  int32_t atlasWidth = 0;
  int32_t atlasHeight = 0;
  std::vector<uint8_t> atlas;  // coverage per pixel, row-major
  bool operator==(const FontData&) const = default;
};
bool ReadFont(CStream& s, FontData& out);
void WriteFont(CStream& s, const FontData& font);

struct PathPoint {
  double x = 0;
  double y = 0;
  double speed = 100;
  bool operator==(const PathPoint&) const = default;
};

struct PathData {
  int32_t kind = 0;  // 0 straight lines, 1 smooth curve
  bool closed = true;
  int32_t precision = 4;
  std::vector<PathPoint> points;
  bool operator==(const PathData&) const = default;
};
bool ReadPath(CStream& s, PathData& out);
void WritePath(CStream& s, const PathData& path);

// An action as stored: the function is still a name, the arguments are
// still texts, and the kinds are the authoring tool's.
struct ActionData {
  int32_t libraryId = 0;
  int32_t actionId = 0;
  int32_t kind = 0;  // 0 normal, 1 begin, 2 end, 3 else, 4 exit, 5 repeat, 6 variable, 7 code
  bool mayBeRelative = false;
  bool isQuestion = false;
  bool mayApplyTo = false;
  int32_t executionType = 0;  // 0 nothing, 1 function, 2 code
  std::string functionName;
  std::string codeText;
  int32_t argumentCount = 0;
  std::vector<int32_t> argumentKinds;
  int32_t appliesTo = -1;  // -1 self, -2 other, otherwise an object
  bool relative = false;
  std::vector<std::string> argumentTexts;
  bool isNot = false;
  bool operator==(const ActionData&) const = default;
};

// An action list. Reading: a wrong event version leaves the list empty
// with nothing more read, and an action of a wrong version keeps its
// defaults with nothing more read; neither fails.
using EventData = std::vector<ActionData>;
void ReadEvent(CStream& s, EventData& out);
void WriteEvent(CStream& s, const EventData& event);
// Reads one action record into `out`; false (with `out` untouched) for a
// wrong version.
bool ReadAction(CStream& s, ActionData& out);

struct NumberedEvent {
  int32_t number = 0;
  EventData actions;
  bool operator==(const NumberedEvent&) const = default;
};

struct ObjectData {
  int32_t sprite = -1;
  bool solid = false;
  bool visible = true;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;
  // Per stored event type (index = type), the events in stored order.
  std::vector<std::vector<NumberedEvent>> events = std::vector<std::vector<NumberedEvent>>(11);
  bool operator==(const ObjectData&) const = default;
};
bool ReadObject(CStream& s, ObjectData& out);
void WriteObject(CStream& s, const ObjectData& object);

struct Moment {
  int32_t time = 0;
  EventData actions;
  bool operator==(const Moment&) const = default;
};
struct TimeLineData {
  std::vector<Moment> moments;
  bool operator==(const TimeLineData&) const = default;
};
bool ReadTimeLine(CStream& s, TimeLineData& out);
void WriteTimeLine(CStream& s, const TimeLineData& timeLine);

struct LayerEntry {
  bool visible = false;
  bool foreground = false;
  int32_t background = -1;
  int32_t x = 0;
  int32_t y = 0;
  bool tileHorizontally = true;
  bool tileVertically = true;
  int32_t hspeed = 0;
  int32_t vspeed = 0;
  bool stretch = false;
  bool operator==(const LayerEntry&) const = default;
};

struct ViewEntry {
  bool visible = false;
  int32_t viewX = 0;
  int32_t viewY = 0;
  int32_t viewWidth = 640;
  int32_t viewHeight = 480;
  int32_t portX = 0;
  int32_t portY = 0;
  int32_t portWidth = 640;
  int32_t portHeight = 480;
  int32_t hborder = 32;
  int32_t vborder = 32;
  int32_t hspeed = -1;
  int32_t vspeed = -1;
  int32_t follow = -1;
  bool operator==(const ViewEntry&) const = default;
};

struct InstanceEntry {
  int32_t x = 0;
  int32_t y = 0;
  int32_t object = 0;
  int32_t id = 0;
  std::string creationCode;
  bool operator==(const InstanceEntry&) const = default;
};

struct TileEntry {
  int32_t x = 0;
  int32_t y = 0;
  int32_t background = -1;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  int32_t id = 0;
  bool operator==(const TileEntry&) const = default;
};

constexpr int32_t kRoomLayers = 8;
constexpr int32_t kRoomViews = 8;

struct RoomData {
  std::string caption;
  int32_t width = 640;
  int32_t height = 480;
  int32_t speed = 30;
  bool persistent = false;
  int32_t backgroundColor = 12632256;
  bool drawBackgroundColor = true;
  std::string creationCode;
  std::vector<LayerEntry> layers;  // at most 8
  bool viewsEnabled = false;
  std::vector<ViewEntry> views;  // at most 8
  std::vector<InstanceEntry> instances;
  std::vector<TileEntry> tiles;
  bool operator==(const RoomData&) const = default;
};
// False also for more than 8 layers or views, or a negative count.
bool ReadRoom(CStream& s, RoomData& out);
void WriteRoom(CStream& s, const RoomData& room);

}  // namespace records
