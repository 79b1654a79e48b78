// Paths in project folders: the points and how they are joined.
#include "Pack_Json.h"

namespace pack {

namespace {

// Indexed by path kind: 0 is "straight", 1 is "smooth".
constexpr const char* kPathKinds[] = {"straight", "smooth"};

}  // namespace

void LoadResource(Fields& f, CProjectReader&, records::PathData& out) {
  f.Choice("kind", out.kind, kPathKinds);
  f.Bool("closed", out.closed);
  f.Int("precision", out.precision);
  if (const json* points = f.List("points")) {
    for (size_t i = 0; i < points->size(); ++i) {
      const json& p = (*points)[i];
      std::string where = f.Where("points") + "[" + std::to_string(i) + "]";
      // Each point is a list of two or three numbers; with two, speed keeps the default of
      // PathPoint.
      if (!p.is_array() || p.size() < 2 || p.size() > 3)
        throw PackError(where + ": expected [x, y] or [x, y, speed]");
      records::PathPoint point;
      point.x = Fields::ToReal(p[0], where);
      point.y = Fields::ToReal(p[1], where);
      if (p.size() == 3) point.speed = Fields::ToReal(p[2], where);
      out.points.push_back(point);
    }
  }
}

void SaveResource(json& j, const records::PathData& v, CProjectWriter&, const std::string&) {
  // Kinds 0 and 1 are written by name; any other value is written as its number.
  j["kind"] = v.kind == 0 || v.kind == 1 ? json(kPathKinds[v.kind]) : json(v.kind);
  j["closed"] = v.closed;
  j["precision"] = v.precision;
  json points = json::array();
  // Every point is written with all three values, speed included.
  for (const records::PathPoint& p : v.points) points.push_back(json::array({RealJson(p.x), RealJson(p.y), RealJson(p.speed)}));
  j["points"] = std::move(points);
}

void ListResource(const records::PathData& v, CListing& out) {
  std::string kind = std::to_string(v.kind);
  // The number always comes first, with the name added when there is one, e.g. "1 (smooth)".
  if (v.kind == 0 || v.kind == 1) kind += std::string(" (") + kPathKinds[v.kind] + ")";
  out.Line("kind") << kind << "\n";
  out.Bool("closed", v.closed);
  out.Int("precision", v.precision);
  out.Line("points") << v.points.size() << "\n";
  out.In();
  for (size_t i = 0; i < v.points.size(); ++i)
    out.Item(i) << RealJson(v.points[i].x).dump() << ", " << RealJson(v.points[i].y).dump()
                                            << ", speed " << RealJson(v.points[i].speed).dump() << "\n";
  out.Out();
}

}  // namespace pack
