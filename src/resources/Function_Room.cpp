/*
 * Connects the room functions of the language to handlers that change entries of `g_Rooms`. Plain
 * setters come from three member-pointer templates, one each for a rounded number, a flag and a
 * text. A background layer or a view is built whole from the arguments and then handed, with its
 * number, to `SetLayer` or `SetView`. Tiles are read by `TileFrom` and placed by `AddTile`, which
 * checks the background before the room.
 */
#include "resources/Function_Room.h"

#include "resources/Background_Main.h"
#include "resources/Function_Lookup.h"
#include "resources/Room_Main.h"

namespace {

using namespace resource_functions;

// Null when the argument names no room; the handlers below then change nothing.
CRoom* RoomOf(const RValue& arg) { return args::Resource(g_Rooms, arg); }

// room_set_width and _height: a rounded value.
template <auto Member>
void F_RoomSetInt(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Width and height share this template and so get the same rounding.
  if (CRoom* room = RoomOf(args[0])) room->*Member = args::Int(args[1]);
}

// room_set_persistent and _view_enabled: a flag.
template <auto Member>
void F_RoomSetFlag(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CRoom* room = RoomOf(args[0])) room->*Member = args::Flag(args[1]);
}

// room_set_caption and _code: a text.
template <auto Member>
void F_RoomSetText(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Caption and creation code are both stored as the text of the second argument.
  if (CRoom* room = RoomOf(args[0])) room->*Member = args::Text(args[1]);
}

void F_RoomSetBackgroundColor(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  CRoom* room = RoomOf(args[0]);
  if (!room) return;
  // The colour and whether to draw it are always set together, and only once the room is found.
  room->backgroundColor = args::Int(args[1]);
  room->drawBackgroundColor = args::Flag(args[2]);
}

void F_RoomSetBackground(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  CRoom* room = RoomOf(args[0]);
  if (!room) return;
  // The layer is filled from arguments 2 to 11 and only then passed to `SetLayer`, with argument 1
  // as the layer number. This matches the count of 12 given at registration.
  CBack layer;
  layer.visible = args::Flag(args[2]);
  layer.foreground = args::Flag(args[3]);
  layer.background = args::Int(args[4]);
  layer.x = args::Real(args[5]);
  layer.y = args::Real(args[6]);
  layer.tileHorizontally = args::Flag(args[7]);
  layer.tileVertically = args::Flag(args[8]);
  layer.hspeed = args::Real(args[9]);
  layer.vspeed = args::Real(args[10]);
  layer.alpha = args::Real(args[11]);
  // Any field of `CBack` not set above keeps the value of a newly made `CBack`.
  room->SetLayer(args::Int64(args[1]), layer);
}

void F_RoomSetView(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  CRoom* room = RoomOf(args[0]);
  if (!room) return;
  // The view is built from arguments 2 to 15 and replaces the chosen view as a whole, so all 16
  // arguments are needed.
  CView view;
  view.visible = args::Flag(args[2]);
  view.viewX = args::Int(args[3]);
  view.viewY = args::Int(args[4]);
  view.viewWidth = args::Int(args[5]);
  view.viewHeight = args::Int(args[6]);
  view.portX = args::Int(args[7]);
  view.portY = args::Int(args[8]);
  view.portWidth = args::Int(args[9]);
  view.portHeight = args::Int(args[10]);
  view.hborder = args::Int(args[11]);
  view.vborder = args::Int(args[12]);
  view.hspeed = args::Int(args[13]);
  view.vspeed = args::Int(args[14]);
  view.follow = args::Int(args[15]);
  room->SetView(args::Int64(args[1]), view);
}

void F_RoomAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue*) { args::Return(result, NewRoom()); }

void F_RoomDuplicate(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // A missing room is reported and the result is left unset; otherwise `DuplicateRoom`'s index is
  // returned.
  if (!args::Resource(g_Rooms, args[0], "Trying to duplicate non-existing room.")) return;
  args::Return(result, DuplicateRoom(args::Int64(args[0])));
}

void F_RoomAssign(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Any refusal from `AssignRoom` gives the same generic message.
  if (!AssignRoom(args::Int64(args[0]), args::Int64(args[1]))) ShowRuntimeError("Error assigning a room.", false);
}

void F_RoomInstanceAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  CRoom* room = RoomOf(args[0]);
  // The arguments after the room are x, y and the object. `AddInstance`'s result is returned, or
  // -1 for a missing room.
  args::Return(result, room ? room->AddInstance(args::Real(args[1]), args::Real(args[2]), args::Int(args[3])) : -1);
}

void F_RoomInstanceClear(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  // Empties only the room's instance list; tiles are cleared separately by `ClearTiles`.
  if (CRoom* room = RoomOf(args[0])) room->instances.Clear();
}

// The tile of room_tile_add and room_tile_add_ext from arguments 1 to 8:
// background, its part (left, top, width, height), place and depth.
CTile TileFrom(const RValue* args) {
  // Argument 0, the room, is not read here. The caller's `AddTile` resolves it.
  CTile tile;
  tile.background = args::Int(args[1]);
  tile.left = args::Int(args[2]);
  tile.top = args::Int(args[3]);
  tile.width = args::Int(args[4]);
  tile.height = args::Int(args[5]);
  tile.x = args::Real(args[6]);
  tile.y = args::Real(args[7]);
  tile.depth = args::Real(args[8]);
  return tile;
}

// The tile's position in the room's list, or `missing` when the background
// (reported) or the room does not exist.
double AddTile(const RValue* args, const CTile& tile, double missing) {
  // The background is checked first, so a missing background is always reported, even when the
  // room is missing too. A missing room on its own gives `missing` without any message.
  if (!args::Resource(g_Backgrounds, args[1], "Background does not exist.")) return missing;
  CRoom* room = RoomOf(args[0]);
  return room ? room->AddTile(tile) : missing;
}

void F_RoomTileAdd(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // Unknown background or room gives -1.
  args::Return(result, AddTile(args, TileFrom(args), -1));
}

void F_RoomTileAddExt(CInstance*, CInstance*, int32_t, RValue& result, RValue* args) {
  // The basic eight fields come first, then the scale and alpha from arguments 9 to 11, which
  // makes 12 arguments in all.
  CTile tile = TileFrom(args);
  tile.xscale = args::Real(args[9]);
  tile.yscale = args::Real(args[10]);
  tile.alpha = args::Real(args[11]);
  // Here a failure gives 0, not the -1 that `room_tile_add` gives.
  args::Return(result, AddTile(args, tile, 0));
}

void F_RoomTileClear(CInstance*, CInstance*, int32_t, RValue&, RValue* args) {
  if (CRoom* room = RoomOf(args[0])) room->ClearTiles();
}

}  // namespace

// Each count is one more than the highest argument position its handler reads.
void RegisterRoomFunctions() {
  RegisterLookupFunctions<g_Rooms>("room");
  RegisterFunction("room_set_width", F_RoomSetInt<&CRoom::width>, 2);
  RegisterFunction("room_set_height", F_RoomSetInt<&CRoom::height>, 2);
  RegisterFunction("room_set_caption", F_RoomSetText<&CRoom::caption>, 2);
  RegisterFunction("room_set_persistent", F_RoomSetFlag<&CRoom::persistent>, 2);
  RegisterFunction("room_set_code", F_RoomSetText<&CRoom::creationCode>, 2);
  RegisterFunction("room_set_background_color", F_RoomSetBackgroundColor, 3);
  RegisterFunction("room_set_background", F_RoomSetBackground, 12);
  RegisterFunction("room_set_view", F_RoomSetView, 16);
  RegisterFunction("room_set_view_enabled", F_RoomSetFlag<&CRoom::viewsEnabled>, 2);
  RegisterFunction("room_add", F_RoomAdd, 0);
  RegisterFunction("room_duplicate", F_RoomDuplicate, 1);
  RegisterFunction("room_assign", F_RoomAssign, 2);
  RegisterFunction("room_instance_add", F_RoomInstanceAdd, 4);
  RegisterFunction("room_instance_clear", F_RoomInstanceClear, 1);
  RegisterFunction("room_tile_add", F_RoomTileAdd, 9);
  RegisterFunction("room_tile_add_ext", F_RoomTileAddExt, 12);
  RegisterFunction("room_tile_clear", F_RoomTileClear, 1);
}
