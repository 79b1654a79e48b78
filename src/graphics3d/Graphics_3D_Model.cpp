/*
 * Holds the model table and turns each model's command list into drawing calls or file text and
 * back. Draw replays the commands in order, moving their positions by an offset and sending them
 * to the 3D primitive buffer and the shape drawers, so the begin and end commands in the list
 * decide how vertices are grouped. ToText and FromText map a command list to the text form: a
 * version, a count, then a type and ten reals per line. Save and Load wrap these two around a
 * whole-file write and read. ModelCreate, ModelDestroy and GetModel share one table of owning
 * pointers indexed by id.
 */
#include "graphics3d/Graphics_3D_Model.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "graphics/Graphics_Texture.h"
#include "graphics3d/Graphics_3D.h"
#include "graphics/Graphics_Draw.h"
#include "platform/Platform_File.h"
#include "runner/Support_Number.h"

namespace {

// FromText refuses a file whose first number is anything else.
constexpr int32_t kFileVersion = 100;

std::vector<std::unique_ptr<C3D_Model>>& Models() {
  static std::vector<std::unique_ptr<C3D_Model>> models;
  return models;
}

int32_t Round(double v) { return RoundToInt32(v); }

// The words of a model file with the line each stands on.
struct RWord {
  std::string_view text;
  size_t line;
};

std::vector<RWord> Words(std::string_view text) {
  std::vector<RWord> out;
  size_t line = 0, i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++i;
    } else {
      const size_t start = i;
      while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
      out.push_back({text.substr(start, i - start), line});
    }
  }
  return out;
}

// std::from_chars takes no leading '+', so it is removed first; the whole word must be consumed,
// so "12x" fails, and an out-of-range value fails too.
bool ParseInt(std::string_view s, int64_t& out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// std::from_chars accepts "inf" and "nan", which the finiteness check then rejects.
bool ParseReal(std::string_view s, double& out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

}  // namespace

// Reals past the tenth are dropped and unlisted ones keep their zero.
void C3D_Model::Add(EModelCommand type, std::initializer_list<double> reals) {
  RModelCommand c;
  c.type = static_cast<int32_t>(type);
  size_t i = 0;
  for (double r : reals)
    if (i < c.reals.size()) c.reals[i++] = r;
  commands_.push_back(c);
}

void C3D_Model::Draw(double x, double y, double z, int32_t texture) const {
  for (const RModelCommand& c : commands_) {
    const auto& r = c.reals;
    const double px = r[0] + x, py = r[1] + y, pz = r[2] + z;
    // The second corner of a shape.
    const double qx = r[3] + x, qy = r[4] + y, qz = r[5] + z;
    switch (static_cast<EModelCommand>(c.type)) {
      // The kind is r[0] rounded, without the x offset.
      case EModelCommand::PrimitiveBegin: Primitive3DBegin(Round(r[0]), texture); break;
      case EModelCommand::PrimitiveEnd: Primitive3DEnd(); break;
      case EModelCommand::Vertex: Primitive3DVertex(px, py, pz, 0, 0, 0, DrawColor(), 0, 0); break;
      case EModelCommand::VertexColor:
        Primitive3DVertex(px, py, pz, 0, 0, 0, VertexColor(Round(r[3]), r[4]), 0, 0);
        break;
      case EModelCommand::VertexTexture: Primitive3DVertex(px, py, pz, 0, 0, 0, DrawColor(), r[3], r[4]); break;
      case EModelCommand::VertexTextureColor:
        Primitive3DVertex(px, py, pz, 0, 0, 0, VertexColor(Round(r[5]), r[6]), r[3], r[4]);
        break;
      case EModelCommand::VertexNormal: Primitive3DVertex(px, py, pz, r[3], r[4], r[5], DrawColor(), 0, 0); break;
      case EModelCommand::VertexNormalColor:
        Primitive3DVertex(px, py, pz, r[3], r[4], r[5], VertexColor(Round(r[6]), r[7]), 0, 0);
        break;
      case EModelCommand::VertexNormalTexture:
        Primitive3DVertex(px, py, pz, r[3], r[4], r[5], DrawColor(), r[6], r[7]);
        break;
      case EModelCommand::VertexNormalTextureColor:
        Primitive3DVertex(px, py, pz, r[3], r[4], r[5], VertexColor(Round(r[8]), r[9]), r[6], r[7]);
        break;
      case EModelCommand::Block: DrawBlock(px, py, pz, qx, qy, qz, texture, r[6], r[7]); break;
      case EModelCommand::Cylinder:
        // A real of 0.5 or more means closed, so 1 closes the shape and 0 leaves it open; steps is
        // rounded to an integer.
        DrawCylinder(px, py, pz, qx, qy, qz, texture, r[6], r[7], r[8] >= 0.5, Round(r[9]));
        break;
      case EModelCommand::Cone: DrawCone(px, py, pz, qx, qy, qz, texture, r[6], r[7], r[8] >= 0.5, Round(r[9])); break;
      case EModelCommand::Ellipsoid: DrawEllipsoid(px, py, pz, qx, qy, qz, texture, r[6], r[7], Round(r[8])); break;
      case EModelCommand::Wall: DrawWall(px, py, pz, qx, qy, qz, texture, r[6], r[7]); break;
      case EModelCommand::Floor: DrawFloor(px, py, pz, qx, qy, qz, texture, r[6], r[7]); break;
      default: break;  // a type no command has, from a file
    }
  }
}

std::string C3D_Model::ToText() const {
  // Every line ends in "\r\n"; the count line lets FromText know how many commands to read.
  std::string out = std::to_string(kFileVersion) + "\r\n" + std::to_string(commands_.size()) + "\r\n";
  char buffer[64];
  for (const RModelCommand& c : commands_) {
    out += std::to_string(c.type);
    for (double r : c.reals) {
      // No "-0.0000" for a negative zero or what rounds to zero.
      const double shown = std::fabs(r) < 0.00005 ? 0.0 : r;
      std::snprintf(buffer, sizeof buffer, " %.4f", shown);
      out += buffer;
    }
    out += "\r\n";
  }
  return out;
}

bool C3D_Model::FromText(const std::string& text) {
  Clear();
  const std::vector<RWord> words = Words(text);
  size_t at = 0;
  int64_t version = 0, count = 0;
  if (at >= words.size() || !ParseInt(words[at++].text, version) || version != kFileVersion) return false;
  if (at >= words.size() || !ParseInt(words[at++].text, count)) return false;
  for (int64_t n = 0; n < count; ++n) {
    // Each command starts on a line of its own, after the previous one's.
    if (n > 0)
      while (at < words.size() && words[at].line == words[at - 1].line) ++at;
    RModelCommand c;
    int64_t type = 0;
    // The type is read as 64 bits so that a value outside int32_t fails instead of wrapping.
    if (at >= words.size() || !ParseInt(words[at++].text, type) || type < INT32_MIN || type > INT32_MAX) return false;
    c.type = static_cast<int32_t>(type);
    for (double& r : c.reals)
      if (at >= words.size() || !ParseReal(words[at++].text, r)) return false;
    commands_.push_back(c);
  }
  return true;
}

bool C3D_Model::Save(const std::string& fileName) const {
  if (fileName.empty()) return false;
  const std::string text = ToText();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // Only a committed write counts as success.
  return platform::WriteFileAtomic(platform::ResolveGamePath(fileName), {bytes, text.size()}) ==
         platform::CAtomicFileWriter::CommitResult::Written;
}

bool C3D_Model::Load(const std::string& fileName) {
  // Cleared before the read, so a missing file leaves the model empty.
  Clear();
  std::vector<uint8_t> bytes;
  if (fileName.empty() || !platform::ReadWholeFile(platform::ResolveGamePath(fileName), bytes)) return false;
  return FromText(std::string(bytes.begin(), bytes.end()));
}

int32_t ModelCreate() {
  auto& models = Models();
  size_t i = 0;
  while (i < models.size() && models[i]) ++i;
  if (i == models.size()) models.emplace_back();
  models[i] = std::make_unique<C3D_Model>();
  return static_cast<int32_t>(i);
}

void ModelDestroy(int32_t id) {
  auto& models = Models();
  // The slot stays in the table as empty, so the other ids keep their meaning; an out-of-range id
  // does nothing.
  if (id >= 0 && static_cast<size_t>(id) < models.size()) models[static_cast<size_t>(id)].reset();
}

C3D_Model* GetModel(int32_t id) {
  auto& models = Models();
  // A destroyed or unknown id gives nullptr.
  if (id < 0 || static_cast<size_t>(id) >= models.size()) return nullptr;
  return models[static_cast<size_t>(id)].get();
}

// After this, the next created model gets id 0 again.
void ClearModels() { Models().clear(); }
