// The tile functions of the language, on the tiles of the current room.
#include <cmath>
#include <string>

#include "code/Code_Error.h"
#include "code/Code_Function.h"
#include "code/Function_Args.h"
#include "graphics/Room_Draw.h"
#include "resources/Background_Main.h"
#include "resources/Room_Main.h"
#include "run/Run_Global.h"
#include "runner/Support_Number.h"

namespace {

// Null when no room is current; every function below checks it before touching tiles.
std::vector<CTile>* Tiles() { return g_CurrentRoom ? &g_CurrentRoom->tiles : nullptr; }

// The tile with this id, looked for first where the last one was found;
// the error when there is none.
CTile* FindTile(int32_t id, bool report = true) {
  // lastFoundTile belongs to the room and is range-checked, because deletions shrink the list. A
  // miss falls back to a scan from the start, which returns the first match and moves the hint
  // there.
  if (std::vector<CTile>* tiles = Tiles()) {
    int32_t& hint = g_CurrentRoom->lastFoundTile;
    if (hint >= 0 && static_cast<size_t>(hint) < tiles->size() && (*tiles)[static_cast<size_t>(hint)].id == id)
      return &(*tiles)[static_cast<size_t>(hint)];
    for (size_t k = 0; k < tiles->size(); ++k)
      if ((*tiles)[k].id == id) {
        hint = static_cast<int32_t>(k);
        return &(*tiles)[k];
      }
  }
  // The error is shown only when report is set, and tile_exists clears it.
  if (report) ShowRuntimeError("Tile does not exist.", false);
  return nullptr;
}

bool BackgroundExists(int32_t background) {
  if (g_Backgrounds.Exists(background)) return true;
  ShowRuntimeError("Background does not exist.", false);
  return false;
}

void F_TileAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  SetReal(result, -1);
  std::vector<CTile>* tiles = Tiles();
  // On failure the result stays -1. A missing background shows its error even when no room is
  // current, because that check comes first.
  if (!BackgroundExists(args::Int(args[0])) || !tiles) return;
  CTile tile;
  tile.background = args::Int(args[0]);
  tile.left = args::Int(args[1]);
  tile.top = args::Int(args[2]);
  tile.width = args::Int(args[3]);
  tile.height = args::Int(args[4]);
  tile.x = args[5].real;
  tile.y = args[6].real;
  tile.depth = args[7].real;
  // Each id is one above the last one handed out by the global counter. The tile goes on the end
  // of the list, and SortByDepth places it at the next room drawing.
  tile.id = ++g_LastTileId;
  tiles->push_back(tile);
  SetReal(result, tile.id);
}

void F_TileDelete(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  CTile* tile = FindTile(args::Int(args[0]));
  if (!tile) return;
  std::vector<CTile>& tiles = *Tiles();
  // The pointer's offset from the start of the vector gives its index. Tiles() is not null here,
  // because FindTile found the tile in the current room. A hint left past the end or on another
  // tile is caught by FindTile's checks.
  tiles.erase(tiles.begin() + (tile - tiles.data()));
}

void F_TileExists(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  SetReal(result, FindTile(args::Int(args[0]), false) ? 1 : 0);
}

// The getters: 0 (the background -1) for an unknown tile.
template <auto Field>
void F_TileGet(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The member pointer picks the field, and the value goes out as a double, so tile_get_visible
  // gives 1 or 0.
  if (const CTile* tile = FindTile(args::Int(args[0]))) SetReal(result, static_cast<double>(tile->*Field));
}
void F_TileGetBackground(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  const CTile* tile = FindTile(args::Int(args[0]));
  SetReal(result, tile ? tile->background : -1);
}

void F_TileSetVisible(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CTile* tile = FindTile(args::Int(args[0]))) tile->visible = args::Flag(args[1]);
}
void F_TileSetBackground(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  CTile* tile = FindTile(args::Int(args[0]));
  // An unknown tile stops before the background is checked, so only one error is shown. An unknown
  // background leaves the tile as it was.
  if (tile && BackgroundExists(args::Int(args[1]))) tile->background = args::Int(args[1]);
}
void F_TileSetRegion(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CTile* tile = FindTile(args::Int(args[0]))) {
    // The region is taken as given, with no check against the background's size.
    tile->left = args::Int(args[1]);
    tile->top = args::Int(args[2]);
    tile->width = args::Int(args[3]);
    tile->height = args::Int(args[4]);
  }
}
void F_TileSetPosition(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CTile* tile = FindTile(args::Int(args[0]))) {
    tile->x = args[1].real;
    tile->y = args[2].real;
  }
}
void F_TileSetDepth(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The new depth changes the drawing order only after the next SortByDepth.
  if (CTile* tile = FindTile(args::Int(args[0]))) tile->depth = args[1].real;
}
void F_TileSetScale(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CTile* tile = FindTile(args::Int(args[0]))) {
    tile->xscale = args[1].real;
    tile->yscale = args[2].real;
  }
}
void F_TileSetBlend(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CTile* tile = FindTile(args::Int(args[0]))) tile->blendColor = args::Int(args[1]);
}
void F_TileSetAlpha(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CTile* tile = FindTile(args::Int(args[0]))) tile->alpha = args[1].real;
}

// Whether the tile's (unscaled) part contains the point, right and bottom
// edges excluded or included.
bool Contains(const CTile& t, double x, double y, bool edges) {
  // Uses the unscaled size: a tile at x 10 that is 16 wide holds x 26 with edges but not without
  // them.
  if (edges) return t.x <= x && x <= t.x + t.width && t.y <= y && y <= t.y + t.height;
  return t.x <= x && x < t.x + t.width && t.y <= y && y < t.y + t.height;
}

void F_TileFind(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  SetReal(result, -1);
  const std::vector<CTile>* tiles = Tiles();
  if (!tiles) return;
  // The coordinates pass through args::Int, unlike those of the tile_layer_ functions.
  const double x = args::Int(args[0]), y = args::Int(args[1]);
  const bool foreground = args::Flag(args[2]);
  for (const CTile& t : *tiles)
    if (Contains(t, x, y, false) && (t.depth < 0) == foreground) {
      SetReal(result, t.id);
      return;
    }
}

void F_TileDeleteAt(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  std::vector<CTile>* tiles = Tiles();
  if (!tiles) return;
  const double x = args::Int(args[0]), y = args::Int(args[1]);
  const bool foreground = args::Flag(args[2]);
  std::erase_if(*tiles, [&](const CTile& t) {
    // Unlike tile_find, the edges count here, and a tile at depth 0 matches either flag; every
    // matching tile is removed.
    return Contains(t, x, y, true) && (foreground ? t.depth <= 0 : t.depth >= 0);
  });
}

// The tile_layer_ functions compare depths exactly and use x and y as
// they are.
template <class F>
void ForLayer(double depth, F f) {
  // Applies f to each tile at the given depth, in list order; with no room current, nothing
  // happens.
  if (std::vector<CTile>* tiles = Tiles())
    for (CTile& t : *tiles)
      if (t.depth == depth) f(t);
}
void F_TileLayerHide(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  ForLayer(args[0].real, [](CTile& t) { t.visible = false; });
}
void F_TileLayerShow(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  ForLayer(args[0].real, [](CTile& t) { t.visible = true; });
}
void F_TileLayerDelete(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (std::vector<CTile>* tiles = Tiles())
    std::erase_if(*tiles, [&](const CTile& t) { return t.depth == args[0].real; });
}
void F_TileLayerShift(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The offsets are added to each tile's position, so the layer moves relative to where it already
  // is.
  ForLayer(args[0].real, [&](CTile& t) {
    t.x += args[1].real;
    t.y += args[2].real;
  });
}
void F_TileLayerFind(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  SetReal(result, -1);
  if (const std::vector<CTile>* tiles = Tiles())
    for (const CTile& t : *tiles)
      if (t.depth == args[0].real && Contains(t, args[1].real, args[2].real, false)) {
        SetReal(result, t.id);
        return;
      }
}
void F_TileLayerDeleteAt(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (std::vector<CTile>* tiles = Tiles())
    std::erase_if(*tiles, [&](const CTile& t) {
      // Removes every matching tile of the layer, with the edges excluded as in tile_layer_find.
      return t.depth == args[0].real && Contains(t, args[1].real, args[2].real, false);
    });
}
void F_TileLayerDepth(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // The tiles keep their place in the list until the next sort.
  ForLayer(args[0].real, [&](CTile& t) { t.depth = args[1].real; });
}

}  // namespace

void RegisterRoomDrawFunctions() {
  // The number after each name matches the count of arguments the function reads; tile_add, for
  // example, reads eight.
  RegisterFunction("tile_add", F_TileAdd, 8);
  RegisterFunction("tile_delete", F_TileDelete, 1);
  RegisterFunction("tile_exists", F_TileExists, 1);
  RegisterFunction("tile_get_x", F_TileGet<&CTile::x>, 1);
  RegisterFunction("tile_get_y", F_TileGet<&CTile::y>, 1);
  RegisterFunction("tile_get_left", F_TileGet<&CTile::left>, 1);
  RegisterFunction("tile_get_top", F_TileGet<&CTile::top>, 1);
  RegisterFunction("tile_get_width", F_TileGet<&CTile::width>, 1);
  RegisterFunction("tile_get_height", F_TileGet<&CTile::height>, 1);
  RegisterFunction("tile_get_depth", F_TileGet<&CTile::depth>, 1);
  RegisterFunction("tile_get_visible", F_TileGet<&CTile::visible>, 1);
  RegisterFunction("tile_get_xscale", F_TileGet<&CTile::xscale>, 1);
  RegisterFunction("tile_get_yscale", F_TileGet<&CTile::yscale>, 1);
  RegisterFunction("tile_get_blend", F_TileGet<&CTile::blendColor>, 1);
  RegisterFunction("tile_get_alpha", F_TileGet<&CTile::alpha>, 1);
  RegisterFunction("tile_get_background", F_TileGetBackground, 1);
  RegisterFunction("tile_set_visible", F_TileSetVisible, 2);
  RegisterFunction("tile_set_background", F_TileSetBackground, 2);
  RegisterFunction("tile_set_region", F_TileSetRegion, 5);
  RegisterFunction("tile_set_position", F_TileSetPosition, 3);
  RegisterFunction("tile_set_depth", F_TileSetDepth, 2);
  RegisterFunction("tile_set_scale", F_TileSetScale, 3);
  RegisterFunction("tile_set_blend", F_TileSetBlend, 2);
  RegisterFunction("tile_set_alpha", F_TileSetAlpha, 2);
  RegisterFunction("tile_find", F_TileFind, 3);
  RegisterFunction("tile_delete_at", F_TileDeleteAt, 3);
  RegisterFunction("tile_layer_hide", F_TileLayerHide, 1);
  RegisterFunction("tile_layer_show", F_TileLayerShow, 1);
  RegisterFunction("tile_layer_delete", F_TileLayerDelete, 1);
  RegisterFunction("tile_layer_shift", F_TileLayerShift, 3);
  RegisterFunction("tile_layer_find", F_TileLayerFind, 3);
  RegisterFunction("tile_layer_delete_at", F_TileLayerDeleteAt, 3);
  RegisterFunction("tile_layer_depth", F_TileLayerDepth, 2);
}
