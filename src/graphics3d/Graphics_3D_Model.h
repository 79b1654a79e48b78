// Models: recorded lists of 3D drawing commands (primitives, vertices and
// shapes) that draw anywhere with one texture, and their text files.
//
// The file: a line "100", a line with the number of commands, then one
// line per command: its type, then ten reals, each after a space in fixed
// notation with four decimals.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The command types; the reals each uses are listed beside it.
enum class EModelCommand : int32_t {
  PrimitiveBegin = 0,             // kind
  PrimitiveEnd = 1,               // -
  Vertex = 2,                     // x, y, z
  VertexColor = 3,                // x, y, z, col, alpha
  VertexTexture = 4,              // x, y, z, xtex, ytex
  VertexTextureColor = 5,         // x, y, z, xtex, ytex, col, alpha
  VertexNormal = 6,               // x, y, z, nx, ny, nz
  VertexNormalColor = 7,          // x, y, z, nx, ny, nz, col, alpha
  VertexNormalTexture = 8,        // x, y, z, nx, ny, nz, xtex, ytex
  VertexNormalTextureColor = 9,   // x, y, z, nx, ny, nz, xtex, ytex, col, alpha
  Block = 10,                     // x1, y1, z1, x2, y2, z2, hrepeat, vrepeat
  Cylinder = 11,                  // x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, closed, steps
  Cone = 12,                      // as the cylinder
  Ellipsoid = 13,                 // x1, y1, z1, x2, y2, z2, hrepeat, vrepeat, steps
  Wall = 14,                      // x1, y1, z1, x2, y2, z2, hrepeat, vrepeat
  Floor = 15,                     // x1, y1, z1, x2, y2, z2, hrepeat, vrepeat
};

struct RModelCommand {
  int32_t type = 0;
  std::array<double, 10> reals{};
  bool operator==(const RModelCommand&) const = default;
};

class C3D_Model {
public:
  void Clear() { commands_.clear(); }
  // Appends a command; reals not given are 0.
  void Add(EModelCommand type, std::initializer_list<double> reals);
  void Add(const RModelCommand& command) { commands_.push_back(command); }
  const std::vector<RModelCommand>& Commands() const { return commands_; }

  // Replays the commands with every position moved by (x, y, z); primitives
  // and shapes use `texture`.
  void Draw(double x, double y, double z, int32_t texture) const;

  // The model's file, named as the game names files. Load starts from an
  // empty model and keeps what it read up to an error; both return false
  // on any error.
  bool Save(const std::string& fileName) const;
  bool Load(const std::string& fileName);
  // The same on text, for the file's content.
  std::string ToText() const;
  bool FromText(const std::string& text);

private:
  std::vector<RModelCommand> commands_;
};

// The model table: ids index it, and a destroyed model's slot goes to the
// next model created.
int32_t ModelCreate();
void ModelDestroy(int32_t id);
C3D_Model* GetModel(int32_t id);
void ClearModels();
