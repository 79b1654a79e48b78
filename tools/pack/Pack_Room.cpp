// Rooms in project folders: their properties, background layers, views,
// placed instances and tiles.
#include <climits>

#include "Pack_Json.h"

namespace pack {

namespace {

// Spells booleans out for the listing lines.
const char* TrueFalse(bool b) { return b ? "true" : "false"; }

// A layer or a view listed in game.json is shown unless it says otherwise.
records::LayerEntry ListedLayer() {
  // This is the baseline both ways: on load, keys missing from the JSON keep these values, and on
  // save, Put leaves out fields equal to them. Changing it changes what both sides treat as the
  // default.
  records::LayerEntry l;
  l.visible = true;
  return l;
}

records::ViewEntry ListedView() {
  records::ViewEntry v;
  v.visible = true;
  return v;
}

// A field is written only when it differs from the baseline; a layer with visible true is saved
// without "visible", and loading gives it back through ListedLayer.
template <class T>
void Put(json& j, const char* key, const T& value, const T& byDefault) {
  if (value != byDefault) j[key] = value;
}

// Pre-increments the shared counter, so a counter at 41 returns 42 and stays at 42. It throws at
// INT32_MAX rather than overflow, and it sets the flag to record that an id was generated.
int32_t NextId(int32_t& counter, bool& assigned, const std::string& where) {
  if (counter == INT32_MAX) throw PackError(where + ": no id is left to give");
  assigned = true;
  return ++counter;
}

// Starting from ListedLayer means keys left out of the entry keep the listed defaults.
records::LayerEntry LoadLayer(Fields& f, const CProjectReader& r) {
  records::LayerEntry l = ListedLayer();
  f.Bool("visible", l.visible);
  f.Bool("foreground", l.foreground);
  r.Ref(f, "background", kBackgrounds, l.background);
  f.Int("x", l.x);
  f.Int("y", l.y);
  f.Bool("tile_horizontally", l.tileHorizontally);
  f.Bool("tile_vertically", l.tileVertically);
  f.Int("hspeed", l.hspeed);
  f.Int("vspeed", l.vspeed);
  f.Bool("stretch", l.stretch);
  return l;
}

records::ViewEntry LoadView(Fields& f, const CProjectReader& r) {
  records::ViewEntry v = ListedView();
  f.Bool("visible", v.visible);
  // Each array starts with the current values, and the fields are copied back only when Ints
  // returns true. A "view" of [0, 0, 640, 480] sets x 0, y 0, width 640 and height 480, the same
  // order SaveResource writes.
  int32_t view[4] = {v.viewX, v.viewY, v.viewWidth, v.viewHeight};
  if (f.Ints("view", view)) {
    v.viewX = view[0];
    v.viewY = view[1];
    v.viewWidth = view[2];
    v.viewHeight = view[3];
  }
  int32_t port[4] = {v.portX, v.portY, v.portWidth, v.portHeight};
  if (f.Ints("port", port)) {
    v.portX = port[0];
    v.portY = port[1];
    v.portWidth = port[2];
    v.portHeight = port[3];
  }
  int32_t border[2] = {v.hborder, v.vborder};
  if (f.Ints("border", border)) {
    v.hborder = border[0];
    v.vborder = border[1];
  }
  int32_t speed[2] = {v.hspeed, v.vspeed};
  if (f.Ints("speed", speed)) {
    v.hspeed = speed[0];
    v.vspeed = speed[1];
  }
  r.Ref(f, "follow", kObjects, v.follow);
  return v;
}

records::InstanceEntry LoadInstance(Fields& f, CProjectReader& r) {
  records::InstanceEntry e;
  f.Int("x", e.x);
  f.Int("y", e.y);
  // An instance must name its object; its id is optional.
  if (!f.Has("object")) throw PackError(f.Where() + ": an instance needs its \"object\"");
  r.Ref(f, "object", kObjects, e.object);
  // An explicit id is kept as given; otherwise the reader's instance counter supplies the next
  // one.
  if (f.Has("id")) f.Int("id", e.id);
  else e.id = NextId(r.nextInstanceId, r.assignedInstanceId, f.Where());
  // While the creation code is read, the site is switched to this instance, keyed by the room's
  // resource and the id just settled, and then set back. The id must be known before this, and
  // code read later for the room keeps the room's site.
  const RCodeSite room = r.site;
  r.site = RCodeSite{RCodeSite::Instance, room.resource, 0, e.id};
  r.Code(f, "creation_code", e.creationCode);
  r.site = room;
  return e;
}

records::TileEntry LoadTile(Fields& f, CProjectReader& r) {
  records::TileEntry t;
  f.Int("x", t.x);
  f.Int("y", t.y);
  if (!f.Has("background")) throw PackError(f.Where() + ": a tile needs its \"background\"");
  r.Ref(f, "background", kBackgrounds, t.background);
  // By default a tile shows its whole background.
  if (r.backgrounds && t.background >= 0 && static_cast<size_t>(t.background) < r.backgrounds->size() &&
      (*r.backgrounds)[static_cast<size_t>(t.background)]) {
    t.width = (*r.backgrounds)[static_cast<size_t>(t.background)]->data.width;
    t.height = (*r.backgrounds)[static_cast<size_t>(t.background)]->data.height;
  }
  f.Int("left", t.left);
  f.Int("top", t.top);
  f.Int("width", t.width);
  f.Int("height", t.height);
  f.Int("depth", t.depth);
  if (f.Has("id")) f.Int("id", t.id);
  else t.id = NextId(r.nextTileId, r.assignedTileId, f.Where());
  return t;
}

// A missing list leaves out unchanged, and a list over the limit throws before any entry is
// loaded. Each entry gets a location such as "instances[2]", and Done runs on it after load
// returns.
template <class Entry, class Load>
void LoadList(Fields& f, const char* key, size_t limit, const char* what, std::vector<Entry>& out, Load load) {
  const json* list = f.List(key);
  if (!list) return;
  if (list->size() > limit)
    throw PackError(f.Where(key) + ": a room has at most " + std::to_string(limit) + " " + what + ", not " +
                    std::to_string(list->size()));
  for (size_t i = 0; i < list->size(); ++i) {
    Fields e((*list)[i], f.Where(key) + "[" + std::to_string(i) + "]");
    out.push_back(load(e));
    e.Done();
  }
}

}  // namespace

// Instances are loaded in list order, so generated ids follow that order.
void LoadResource(Fields& f, CProjectReader& r, records::RoomData& out) {
  f.Text("caption", out.caption);
  f.Int("width", out.width);
  f.Int("height", out.height);
  f.Int("speed", out.speed);
  f.Bool("persistent", out.persistent);
  f.Int("background_color", out.backgroundColor);
  f.Bool("draw_background_color", out.drawBackgroundColor);
  r.Code(f, "creation_code", out.creationCode);
  // Layers and views are capped by the record limits; instances and tiles have no cap beyond
  // SIZE_MAX.
  LoadList(f, "backgrounds", records::kRoomLayers, "background layers", out.layers,
           [&](Fields& e) { return LoadLayer(e, r); });
  f.Bool("views_enabled", out.viewsEnabled);
  LoadList(f, "views", records::kRoomViews, "views", out.views, [&](Fields& e) { return LoadView(e, r); });
  LoadList(f, "instances", SIZE_MAX, "instances", out.instances, [&](Fields& e) { return LoadInstance(e, r); });
  LoadList(f, "tiles", SIZE_MAX, "tiles", out.tiles, [&](Fields& e) { return LoadTile(e, r); });
}

// Room code goes to files under "rooms/<base>", the room's own as "creation". Code is written only
// when non-empty, and the caption is converted from ANSI to UTF-8.
void SaveResource(json& j, const records::RoomData& v, CProjectWriter& w, const std::string& base) {
  const std::string folder = "rooms/" + base;
  j["caption"] = AnsiToUtf8(v.caption);
  j["width"] = v.width;
  j["height"] = v.height;
  j["speed"] = v.speed;
  j["persistent"] = v.persistent;
  j["background_color"] = v.backgroundColor;
  j["draw_background_color"] = v.drawBackgroundColor;
  if (!v.creationCode.empty()) w.Code(j, "creation_code", v.creationCode, folder, "creation");

  json layers = json::array();
  const records::LayerEntry l0 = ListedLayer();
  for (const records::LayerEntry& l : v.layers) {
    json e = json::object();
    Put(e, "visible", l.visible, l0.visible);
    Put(e, "foreground", l.foreground, l0.foreground);
    e["background"] = w.Ref(l.background, kBackgrounds);
    Put(e, "x", l.x, l0.x);
    Put(e, "y", l.y, l0.y);
    Put(e, "tile_horizontally", l.tileHorizontally, l0.tileHorizontally);
    Put(e, "tile_vertically", l.tileVertically, l0.tileVertically);
    Put(e, "hspeed", l.hspeed, l0.hspeed);
    Put(e, "vspeed", l.vspeed, l0.vspeed);
    Put(e, "stretch", l.stretch, l0.stretch);
    layers.push_back(std::move(e));
  }
  j["backgrounds"] = std::move(layers);

  j["views_enabled"] = v.viewsEnabled;
  json views = json::array();
  const records::ViewEntry v0 = ListedView();
  for (const records::ViewEntry& view : v.views) {
    json e = json::object();
    Put(e, "visible", view.visible, v0.visible);
    // The four values are saved as one group; if even one differs from the baseline, all four are
    // written.
    if (view.viewX != v0.viewX || view.viewY != v0.viewY || view.viewWidth != v0.viewWidth ||
        view.viewHeight != v0.viewHeight)
      e["view"] = {view.viewX, view.viewY, view.viewWidth, view.viewHeight};
    if (view.portX != v0.portX || view.portY != v0.portY || view.portWidth != v0.portWidth ||
        view.portHeight != v0.portHeight)
      e["port"] = {view.portX, view.portY, view.portWidth, view.portHeight};
    if (view.hborder != v0.hborder || view.vborder != v0.vborder) e["border"] = {view.hborder, view.vborder};
    if (view.hspeed != v0.hspeed || view.vspeed != v0.vspeed) e["speed"] = {view.hspeed, view.vspeed};
    if (view.follow != v0.follow) e["follow"] = w.Ref(view.follow, kObjects);
    views.push_back(std::move(e));
  }
  j["views"] = std::move(views);

  json instances = json::array();
  for (size_t i = 0; i < v.instances.size(); ++i) {
    const records::InstanceEntry& e = v.instances[i];
    // Instances and tiles always write every field, including id, so loading them back keeps the
    // same ids instead of drawing new ones from NextId.
    json entry = json{{"x", e.x}, {"y", e.y}, {"object", w.Ref(e.object, kObjects)}, {"id", e.id}};
    // Instance code files are named by position, so the third instance's code is "instance_2".
    if (!e.creationCode.empty()) w.Code(entry, "creation_code", e.creationCode, folder, "instance_" + std::to_string(i));
    instances.push_back(std::move(entry));
  }
  j["instances"] = std::move(instances);

  json tiles = json::array();
  for (const records::TileEntry& t : v.tiles)
    tiles.push_back(json{{"x", t.x},
                         {"y", t.y},
                         {"background", w.Ref(t.background, kBackgrounds)},
                         {"left", t.left},
                         {"top", t.top},
                         {"width", t.width},
                         {"height", t.height},
                         {"depth", t.depth},
                         {"id", t.id}});
  j["tiles"] = std::move(tiles);
}

// Writes a readable summary of the room: code is shown only as its size, and references go through
// RefText. Each list is written between In and Out after a count line.
void ListResource(const records::RoomData& v, CListing& out) {
  out.Text("caption", v.caption);
  out.Int("width", v.width);
  out.Int("height", v.height);
  out.Int("speed", v.speed);
  out.Bool("persistent", v.persistent);
  out.Int("background_color", v.backgroundColor);
  out.Bool("draw_background_color", v.drawBackgroundColor);
  out.Line("creation_code") << SizeText(v.creationCode.size()) << "\n";
  out.Line("backgrounds") << v.layers.size() << "\n";
  out.In();
  for (size_t i = 0; i < v.layers.size(); ++i) {
    const records::LayerEntry& l = v.layers[i];
    out.Item(i)
        << "visible " << TrueFalse(l.visible) << ", foreground " << TrueFalse(l.foreground) << ", background "
        << out.RefText(l.background, kBackgrounds) << ", x " << l.x << ", y " << l.y << ", tile_horizontally "
        << TrueFalse(l.tileHorizontally) << ", tile_vertically " << TrueFalse(l.tileVertically) << ", hspeed "
        << l.hspeed << ", vspeed " << l.vspeed << ", stretch " << TrueFalse(l.stretch) << "\n";
  }
  out.Out();
  out.Bool("views_enabled", v.viewsEnabled);
  out.Line("views") << v.views.size() << "\n";
  out.In();
  for (size_t i = 0; i < v.views.size(); ++i) {
    const records::ViewEntry& view = v.views[i];
    out.Item(i)
        << "visible " << TrueFalse(view.visible) << ", view " << view.viewX << " " << view.viewY << " "
        << view.viewWidth << " x " << view.viewHeight << ", port " << view.portX << " " << view.portY << " "
        << view.portWidth << " x " << view.portHeight << ", border " << view.hborder << " " << view.vborder
        << ", speed " << view.hspeed << " " << view.vspeed << ", follow " << out.RefText(view.follow, kObjects)
        << "\n";
  }
  out.Out();
  out.Line("instances") << v.instances.size() << "\n";
  out.In();
  for (size_t i = 0; i < v.instances.size(); ++i) {
    const records::InstanceEntry& e = v.instances[i];
    out.Item(i)
        << "x " << e.x << ", y " << e.y << ", object " << out.RefText(e.object, kObjects) << ", id " << e.id
        << ", creation_code " << SizeText(e.creationCode.size()) << "\n";
  }
  out.Out();
  out.Line("tiles") << v.tiles.size() << "\n";
  out.In();
  for (size_t i = 0; i < v.tiles.size(); ++i) {
    const records::TileEntry& t = v.tiles[i];
    out.Item(i)
        << "x " << t.x << ", y " << t.y << ", background " << out.RefText(t.background, kBackgrounds) << ", left "
        << t.left << ", top " << t.top << ", width " << t.width << ", height " << t.height << ", depth " << t.depth
        << ", id " << t.id << "\n";
  }
  out.Out();
}

}  // namespace pack
