// Rooms: their size, caption and speed, background layers, views, placed
// instances, tiles and creation code; the room table, the room order and
// the id counters read with the rooms.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/Resource_Table.h"
#include "run/Room_Instances.h"

class CInstance;
class CStream;

// A background layer.
struct CBack {
  bool visible = false;
  bool foreground = false;
  int32_t background = -1;
  double x = 0;
  double y = 0;
  bool tileHorizontally = true;
  bool tileVertically = true;
  double hspeed = 0;
  double vspeed = 0;
  double xscale = 1;
  double yscale = 1;
  int32_t blendColor = 16777215;
  double alpha = 1;
  bool operator==(const CBack&) const = default;
};

struct CView {
  bool visible = false;
  int32_t viewX = 0;
  int32_t viewY = 0;
  int32_t viewWidth = 640;
  int32_t viewHeight = 480;
  int32_t portX = 0;
  int32_t portY = 0;
  int32_t portWidth = 640;
  int32_t portHeight = 480;
  double angle = 0;
  int32_t hborder = 32;
  int32_t vborder = 32;
  int32_t hspeed = -1;  // -1: unlimited
  int32_t vspeed = -1;
  int32_t follow = -1;  // the object followed; -1 none
  bool operator==(const CView&) const = default;
};

struct CTile {
  double x = 0;
  double y = 0;
  int32_t background = -1;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  double depth = 0;
  int32_t id = 0;
  double xscale = 1;
  double yscale = 1;
  int32_t blendColor = 16777215;
  double alpha = 1;
  bool visible = true;
  bool operator==(const CTile&) const = default;
};

constexpr int32_t kLayerCount = 8;
constexpr int32_t kViewCount = 8;

class CRoom {
public:
  CRoom();
  ~CRoom();
  CRoom(const CRoom&) = delete;
  CRoom& operator=(const CRoom&) = delete;

  std::string caption;
  int32_t speed = 30;
  int32_t width = 640;
  int32_t height = 480;
  bool persistent = false;
  int32_t backgroundColor = 12632256;
  bool drawBackgroundColor = true;
  std::array<CBack, kLayerCount> layers;
  bool viewsEnabled = false;
  std::array<CView, kViewCount> views;
  std::string creationCode;
  // Placed instances in a definition; the live ones in a running room.
  CRoomInstances instances;
  std::vector<CTile> tiles;
  int32_t lastFoundTile = -1;

  // Layer i and view i for i in 0 to 7; none otherwise.
  CBack* Layer(int64_t i);
  CView* View(int64_t i);
  // Layer i becomes `layer` except for its blend colour, which stays; view
  // i becomes `view` except for its angle, which stays. False, changing
  // nothing, for i outside 0 to 7.
  bool SetLayer(int64_t i, const CBack& layer);
  bool SetView(int64_t i, const CView& view);
  // Places an instance of `object` at (x, y) with the next instance id;
  // returns the id. The object need not exist.
  int32_t AddInstance(double x, double y, int32_t object);
  // Appends the tile with the next tile id; returns its position in the
  // tile list.
  int32_t AddTile(CTile tile);
  void ClearTiles();
  // Back to the defaults, without instances or tiles.
  void Reset();
  // Becomes a copy of `other`, its instances and tiles included.
  void CopyFrom(const CRoom& other);
  // Reads a room record of the game data; false for a wrong version or
  // more than eight layers or views.
  bool Read(CStream& s);
  // The room as a saved game holds it. A record of another version reads
  // as a default room and nothing more of it is read; more than eight
  // layers or views, or counts the stream cannot hold, are stream errors.
  void WriteState(CStream& s) const;
  void ReadState(CStream& s);
  // Moves every layer by its speed (once a step).
  void ScrollLayers();
};

extern CResourceTable<CRoom> g_Rooms;

// The order in which rooms follow each other; the first is where the game
// starts.
extern std::vector<int32_t> g_RoomOrder;
// The last instance id and the last tile id the game data used; instances
// and tiles made at run time take the next ones.
extern int32_t g_LastInstanceId;
extern int32_t g_LastTileId;

bool ReadRoomSection(CStream& s);
bool ReadRoomOrderSection(CStream& s);
// A new default room named "__newroom" followed by its index.
int32_t NewRoom();
// A copy of an existing room in a new slot; -1 when there is none.
int32_t DuplicateRoom(int64_t index);
// Copies room `source` into slot `target` (which keeps its name).
bool AssignRoom(int64_t target, int64_t source);

int32_t FirstRoom();
int32_t LastRoom();
// The room before and after `room` in the order; -1 for a room that is
// not in the order or has none before or after it.
int32_t PreviousRoom(int32_t room);
int32_t NextRoom(int32_t room);
