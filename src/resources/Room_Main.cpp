/*
 * Holds the room table, the room order and the two id counters, and moves rooms between three
 * forms: the game-data record (Read), the saved-game state (WriteState and ReadState) and copies
 * made at run time (CopyFrom, DuplicateRoom, AssignRoom). ReadRoomSection fills g_Rooms slot by
 * slot through ReadResourceSection and then reads the id counters that follow the slots.
 * ReadRoomOrderSection fills g_RoomOrder, which FirstRoom, LastRoom, PreviousRoom and NextRoom
 * search. Read, ReadState and CopyFrom each start from Reset, so any field they do not set keeps
 * its default.
 */
#include "resources/Room_Main.h"

#include "resources/Background_Main.h"
#include "resources/Object_Main.h"
#include "resources/Resource_Records.h"
#include "resources/Resource_Section.h"
#include "run/Instance_Class.h"
#include "run/Instance_Main.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

CResourceTable<CRoom> g_Rooms;
std::vector<int32_t> g_RoomOrder;
int32_t g_LastInstanceId = 0;
int32_t g_LastTileId = 0;

CRoom::CRoom() = default;
CRoom::~CRoom() = default;

CBack* CRoom::Layer(int64_t i) { return i >= 0 && i < kLayerCount ? &layers[static_cast<size_t>(i)] : nullptr; }
CView* CRoom::View(int64_t i) { return i >= 0 && i < kViewCount ? &views[static_cast<size_t>(i)] : nullptr; }

bool CRoom::SetLayer(int64_t i, const CBack& layer) {
  CBack* target = Layer(i);
  if (!target) return false;
  // Saved before the whole-struct assignment and put back after it, so the caller's layer cannot
  // change the blend colour.
  const int32_t blendColor = target->blendColor;
  *target = layer;
  target->blendColor = blendColor;
  return true;
}

bool CRoom::SetView(int64_t i, const CView& view) {
  CView* target = View(i);
  if (!target) return false;
  // Kept across the assignment in the same way, so SetView never changes a view's angle.
  const double angle = target->angle;
  *target = view;
  target->angle = angle;
  return true;
}

int32_t CRoom::AddInstance(double x, double y, int32_t object) {
  const int32_t id = NextInstanceId();
  instances.Append(std::make_unique<CInstance>(id, object, x, y));
  return id;
}

int32_t CRoom::AddTile(CTile tile) {
  // Pre-increment: after game data that left g_LastTileId at 12, the next tile gets id 13. The
  // return value is the tile's position in the list, not this id.
  tile.id = ++g_LastTileId;
  tiles.push_back(tile);
  return static_cast<int32_t>(tiles.size() - 1);
}

void CRoom::ClearTiles() {
  tiles.clear();
  // Reset together with the list, as Reset does, so no tile found before the clear is still
  // remembered.
  lastFoundTile = -1;
}

void CRoom::Reset() {
  // These values match the member initialisers in the header; change both together.
  caption.clear();
  speed = 30;
  width = 640;
  height = 480;
  persistent = false;
  backgroundColor = 12632256;
  drawBackgroundColor = true;
  layers.fill(CBack{});
  viewsEnabled = false;
  views.fill(CView{});
  creationCode.clear();
  instances.Clear();
  tiles.clear();
  lastFoundTile = -1;
}

void CRoom::CopyFrom(const CRoom& other) {
  // Without this guard, Reset would empty the source before its fields are copied. lastFoundTile
  // is not copied and stays -1 from Reset.
  if (&other == this) return;
  Reset();
  caption = other.caption;
  speed = other.speed;
  width = other.width;
  height = other.height;
  persistent = other.persistent;
  backgroundColor = other.backgroundColor;
  drawBackgroundColor = other.drawBackgroundColor;
  creationCode = other.creationCode;
  layers = other.layers;
  views = other.views;
  viewsEnabled = other.viewsEnabled;
  instances.CopyFrom(other.instances);
  tiles = other.tiles;
}

bool CRoom::Read(CStream& s) {
  records::RoomData data;
  // The record goes into a separate RoomData first, so a failed read returns false before Reset
  // and leaves this room as it was.
  if (!records::ReadRoom(s, data)) return false;
  Reset();
  caption = std::move(data.caption);
  width = data.width;
  height = data.height;
  speed = data.speed;
  persistent = data.persistent;
  backgroundColor = data.backgroundColor;
  drawBackgroundColor = data.drawBackgroundColor;
  creationCode = std::move(data.creationCode);
  // Indexing layers[i] by data.layers' size needs that list to be no longer than kLayerCount; the
  // same holds for views below.
  for (size_t i = 0; i < data.layers.size(); ++i) {
    const records::LayerEntry& e = data.layers[i];
    CBack& l = layers[i];
    l.visible = e.visible;
    l.foreground = e.foreground;
    l.background = e.background;
    l.x = e.x;
    l.y = e.y;
    l.tileHorizontally = e.tileHorizontally;
    l.tileVertically = e.tileVertically;
    l.hspeed = e.hspeed;
    l.vspeed = e.vspeed;
    // A stretched layer scales its background to the room; the
    // backgrounds are read before the rooms, so their sizes are known.
    if (e.stretch) {
      // Example: a room 640 wide over a background 256 wide gives xscale 2.5. A missing background
      // or a zero size leaves the scale at 1.
      if (const CBackground* b = g_Backgrounds.Get(e.background)) {
        if (b->width > 0) l.xscale = static_cast<double>(width) / b->width;
        if (b->height > 0) l.yscale = static_cast<double>(height) / b->height;
      }
    }
  }
  viewsEnabled = data.viewsEnabled;
  for (size_t i = 0; i < data.views.size(); ++i) {
    const records::ViewEntry& e = data.views[i];
    CView& v = views[i];
    v.visible = e.visible;
    v.viewX = e.viewX;
    v.viewY = e.viewY;
    v.viewWidth = e.viewWidth;
    v.viewHeight = e.viewHeight;
    v.portX = e.portX;
    v.portY = e.portY;
    v.portWidth = e.portWidth;
    v.portHeight = e.portHeight;
    v.hborder = e.hborder;
    v.vborder = e.vborder;
    v.hspeed = e.hspeed;
    v.vspeed = e.vspeed;
    v.follow = e.follow;
  }
  // Instances and tiles keep the ids stored in the data; only ones made at run time draw new ids
  // from the counters.
  for (records::InstanceEntry& e : data.instances) {
    auto instance = std::make_unique<CInstance>(e.id, e.object, e.x, e.y);
    instance->creationCode = std::move(e.creationCode);
    instances.Append(std::move(instance));
  }
  tiles.reserve(data.tiles.size());
  for (const records::TileEntry& e : data.tiles) {
    CTile t;
    t.x = e.x;
    t.y = e.y;
    t.background = e.background;
    t.left = e.left;
    t.top = e.top;
    t.width = e.width;
    t.height = e.height;
    t.depth = e.depth;
    t.id = e.id;
    tiles.push_back(t);
  }
  return true;
}

namespace {

constexpr int32_t kRoomStateVersion = 540;

// A count read from a saved game that must lie within 0 to `limit`.
int32_t ReadCount(CStream& s, int64_t limit) {
  // Throws rather than returning a value, so a bad count ends the whole state read instead of only
  // skipping a list.
  int32_t n = ReadInt(s);
  if (n < 0 || n > limit) throw EStreamError("Stream read error");
  return n;
}

}  // namespace

void CRoom::WriteState(CStream& s) const {
  // Every field must come in exactly the order ReadState reads it. The counts are written so that
  // the reader can check them against its limits.
  WriteInt(s, kRoomStateVersion);
  WriteString(s, caption);
  WriteInt(s, width);
  WriteInt(s, height);
  WriteInt(s, speed);
  WriteBool(s, persistent);
  WriteInt(s, backgroundColor);
  WriteBool(s, drawBackgroundColor);
  WriteString(s, creationCode);
  WriteInt(s, kLayerCount);
  for (const CBack& l : layers) {
    WriteBool(s, l.visible);
    WriteBool(s, l.foreground);
    WriteInt(s, l.background);
    WriteReal(s, l.x);
    WriteReal(s, l.y);
    WriteBool(s, l.tileHorizontally);
    WriteBool(s, l.tileVertically);
    WriteReal(s, l.xscale);
    WriteReal(s, l.yscale);
    WriteReal(s, l.hspeed);
    WriteReal(s, l.vspeed);
    WriteInt(s, l.blendColor);
    WriteReal(s, l.alpha);
  }
  WriteBool(s, viewsEnabled);
  WriteInt(s, kViewCount);
  for (const CView& v : views) {
    WriteBool(s, v.visible);
    for (int32_t n : {v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY, v.portWidth, v.portHeight})
      WriteInt(s, n);
    WriteReal(s, v.angle);
    for (int32_t n : {v.hborder, v.vborder, v.hspeed, v.vspeed, v.follow}) WriteInt(s, n);
  }
  instances.Write(s);
  WriteInt(s, static_cast<int32_t>(tiles.size()));
  for (const CTile& t : tiles) {
    WriteReal(s, t.x);
    WriteReal(s, t.y);
    for (int32_t n : {t.background, t.left, t.top, t.width, t.height}) WriteInt(s, n);
    WriteReal(s, t.depth);
    WriteInt(s, t.id);
    WriteReal(s, t.xscale);
    WriteReal(s, t.yscale);
    WriteInt(s, t.blendColor);
    WriteReal(s, t.alpha);
    WriteBool(s, t.visible);
  }
}

void CRoom::ReadState(CStream& s) {
  Reset();
  // On a version mismatch the room stays at its defaults and the stream is left just after the
  // version.
  if (ReadInt(s) != kRoomStateVersion) return;
  caption = ReadString(s);
  width = ReadInt(s);
  height = ReadInt(s);
  speed = ReadInt(s);
  persistent = ReadBool(s);
  backgroundColor = ReadInt(s);
  drawBackgroundColor = ReadBool(s);
  creationCode = ReadString(s);
  // A count above kLayerCount throws here, so layers[i] stays in range; layers past the count keep
  // their defaults.
  int32_t layerCount = ReadCount(s, kLayerCount);
  for (int32_t i = 0; i < layerCount; ++i) {
    CBack& l = layers[static_cast<size_t>(i)];
    l.visible = ReadBool(s);
    l.foreground = ReadBool(s);
    l.background = ReadInt(s);
    l.x = ReadReal(s);
    l.y = ReadReal(s);
    l.tileHorizontally = ReadBool(s);
    l.tileVertically = ReadBool(s);
    l.xscale = ReadReal(s);
    l.yscale = ReadReal(s);
    l.hspeed = ReadReal(s);
    l.vspeed = ReadReal(s);
    l.blendColor = ReadInt(s);
    l.alpha = ReadReal(s);
  }
  viewsEnabled = ReadBool(s);
  int32_t viewCount = ReadCount(s, kViewCount);
  for (int32_t i = 0; i < viewCount; ++i) {
    CView& v = views[static_cast<size_t>(i)];
    v.visible = ReadBool(s);
    for (int32_t* n : {&v.viewX, &v.viewY, &v.viewWidth, &v.viewHeight, &v.portX, &v.portY, &v.portWidth,
                       &v.portHeight})
      *n = ReadInt(s);
    v.angle = ReadReal(s);
    for (int32_t* n : {&v.hborder, &v.vborder, &v.hspeed, &v.vspeed, &v.follow}) *n = ReadInt(s);
  }
  instances.Read(s);
  // A tile record takes 80 bytes.
  int32_t tileCount = ReadCount(s, static_cast<int64_t>(s.Remaining() / 80));
  tiles.resize(static_cast<size_t>(tileCount));
  for (CTile& t : tiles) {
    t.x = ReadReal(s);
    t.y = ReadReal(s);
    for (int32_t* n : {&t.background, &t.left, &t.top, &t.width, &t.height}) *n = ReadInt(s);
    t.depth = ReadReal(s);
    t.id = ReadInt(s);
    t.xscale = ReadReal(s);
    t.yscale = ReadReal(s);
    t.blendColor = ReadInt(s);
    t.alpha = ReadReal(s);
    t.visible = ReadBool(s);
  }
}

void CRoom::ScrollLayers() {
  // Moves all eight layers, visible or not.
  for (CBack& l : layers) {
    l.x += l.hspeed;
    l.y += l.vspeed;
  }
}

namespace {

bool ReadRoomRecord(CStream& s, int32_t index, const std::string& name) {
  auto room = std::make_unique<CRoom>();
  // On failure the new room is dropped, the slot stays empty and the section fails.
  if (!room->Read(s)) return false;
  g_Rooms.Set(index, std::move(room), name);
  return true;
}

}  // namespace

bool ReadRoomSection(CStream& s) {
  // Clearing first and then sizing through the count hook means rooms from an earlier load never
  // survive into this one.
  g_Rooms.Clear();
  if (!ReadResourceSection(s, format::kRoomSectionVersion, ReadRoomRecord, [](int32_t count) { g_Rooms.Resize(count); }))
    return false;
  // Read only after every slot succeeded; a failed section returns false and leaves both counters
  // unchanged.
  g_LastInstanceId = ReadInt(s);
  g_LastTileId = ReadInt(s);
  return true;
}

bool ReadRoomOrderSection(CStream& s) {
  g_RoomOrder.clear();
  if (ReadInt(s) != format::kRoomOrderVersion) return false;
  int32_t count = ReadInt(s);
  // An empty order is rejected, since FirstRoom needs a room to start in.
  if (count < 1) return false;
  // Widened to 64 bits so that a count near the int32 limit cannot overflow when multiplied by 4.
  // A count needing more bytes than remain throws before reserve can allocate for it.
  if (static_cast<uint64_t>(count) * 4 > s.Remaining()) throw EStreamError("Stream read error");
  g_RoomOrder.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) g_RoomOrder.push_back(ReadInt(s));
  return true;
}

int32_t NewRoom() { return g_Rooms.AppendNamed(std::make_unique<CRoom>(), "__newroom"); }

int32_t DuplicateRoom(int64_t index) {
  const CRoom* source = g_Rooms.Get(index);
  if (!source) return -1;
  auto copy = std::make_unique<CRoom>();
  copy->CopyFrom(*source);
  // The copy is made in full before a slot is appended, so a missing source adds no slot.
  return g_Rooms.AppendNamed(std::move(copy), "__newroom");
}

bool AssignRoom(int64_t target, int64_t source) {
  const CRoom* from = g_Rooms.Get(source);
  if (!from || target < 0 || target >= g_Rooms.Count()) return false;
  // An empty target slot gets a fresh room first; when target equals source, CopyFrom returns at
  // once.
  CRoom* to = g_Rooms.GetOrCreate(target, [] { return std::make_unique<CRoom>(); });
  to->CopyFrom(*from);
  return true;
}

int32_t FirstRoom() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.front(); }
int32_t LastRoom() { return g_RoomOrder.empty() ? -1 : g_RoomOrder.back(); }

int32_t PreviousRoom(int32_t room) {
  // Starting at 1 means the first entry has no predecessor. With the order {3, 5, 7},
  // PreviousRoom(5) is 3 and PreviousRoom(3) is -1; for a room listed twice, its earliest place
  // decides.
  for (size_t i = 1; i < g_RoomOrder.size(); ++i)
    if (g_RoomOrder[i] == room) return g_RoomOrder[i - 1];
  return -1;
}

int32_t NextRoom(int32_t room) {
  // Scans from the end, comparing entry i-1, so the last entry is never matched and has no
  // successor. With {3, 5, 7}, NextRoom(5) is 7 and NextRoom(7) is -1; with {3, 5, 3, 7},
  // NextRoom(3) is 7.
  for (size_t i = g_RoomOrder.size(); i-- > 1;)
    if (g_RoomOrder[i - 1] == room) return g_RoomOrder[i];
  return -1;
}
