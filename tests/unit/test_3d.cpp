// The 3D functions: the matrix constructions and the world transform's
// stack, the shapes and models as recorded primitives, the model files,
// and 3D drawing on a real OpenGL context.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "gfx_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics3d/Graphics_3D.h"
#include "graphics3d/Graphics_3D_Model.h"
#include "lang_util.h"
#include "resources/Resource_Textures.h"

using namespace lang_test;

namespace {

using Vec = std::array<double, 3>;

// A program whose last statement is an expression, with that expression
// returned.
std::string Returning(const std::string& program) {
  const size_t end = program.find_last_not_of(" ;");
  const size_t semicolon = program.rfind(';', end);
  const size_t start = semicolon == std::string::npos ? 0 : semicolon + 1;
  return program.substr(0, start) + " return " + program.substr(start, end + 1 - start) + ";";
}

void ExpectNear(const Vec& got, const Vec& want, const std::string& what) {
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << what << " [" << i << "]";
}

// --- Matrices -------------------------------------------------------------

TEST(D3DMatrix, ConstructionsMoveAPointAsTheClassicLibraryDoes) {
  struct Case {
    const char* what;
    RMatrix3D m;
    Vec in, out;
  };
  const Case cases[] = {
      {"translation", MatrixTranslation(10, -2, 3), {1, 2, 3}, {11, 0, 6}},
      {"scaling", MatrixScaling(2, 3, -4), {1, 1, 1}, {2, 3, -4}},
      // The transform functions turn by the negated angle: with y downward
      // on the screen, 90 degrees about z takes x toward the top.
      {"rotation z 90", RotationOfDegrees(2, 90), {1, 0, 0}, {0, -1, 0}},
      {"rotation x 90", RotationOfDegrees(0, 90), {0, 1, 0}, {0, 0, -1}},
      {"rotation y 90", RotationOfDegrees(1, 90), {1, 0, 0}, {0, 0, 1}},
      {"rotation z -30", RotationOfDegrees(2, -30), {2, 0, 0}, {2 * std::cos(M_PI / 6), 1, 0}},
      {"axis z is rotation z", RotationAxisOfDegrees(0, 0, 5, 90), {1, 0, 0}, {0, -1, 0}},
      {"axis x is rotation x", RotationAxisOfDegrees(3, 0, 0, 90), {0, 1, 0}, {0, 0, -1}},
      {"axis (1,1,1) by 120 cycles the axes", RotationAxisOfDegrees(1, 1, 1, -120), {1, 0, 0}, {0, 1, 0}},
      // A zero axis is not normalised: what remains is cos(angle) on the
      // diagonal.
      {"zero axis", RotationAxisOfDegrees(0, 0, 0, 60), {2, 4, 6}, {1, 2, 3}},
      {"translation then rotation", MatrixMultiply(MatrixTranslation(10, 0, 0), RotationOfDegrees(2, 90)),
       {1, 0, 0}, {0, -11, 0}},
      {"rotation then translation", MatrixMultiply(RotationOfDegrees(2, 90), MatrixTranslation(10, 0, 0)),
       {1, 0, 0}, {10, -1, 0}},
      {"look at from -z", MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}), {1, 2, 0}, {1, 2, 10}},
      // Looking down from above with y as up: world x stays right, world y
      // becomes up, the depth is the height below the eye.
      {"look down", MatrixLookAtLH({0, 0, 100}, {0, 0, 0}, {0, 1, 0}), {3, 4, 0}, {-3, 4, 100}},
      {"perspective near plane", MatrixPerspectiveFovLH(M_PI / 2, 1, 1, 100), {1, 1, 1}, {1, 1, 0}},
      {"perspective far plane", MatrixPerspectiveFovLH(M_PI / 2, 2, 1, 100), {100, 100, 100}, {0.5, 1, 1}},
  };
  for (const Case& c : cases) ExpectNear(TransformPoint(c.m, c.in[0], c.in[1], c.in[2]), c.out, c.what);
}

class D3DLanguage : public LanguageTest {
protected:
  double Ret(const std::string& program) { return Value(Returning(program)).real; }
};

TEST_F(D3DLanguage, AddAppliesAfterAndSetReplaces) {
  Value("d3d_transform_set_translation(10, 0, 0); d3d_transform_add_rotation_z(90); d3d_transform_add_scaling(2, 2, 2)");
  ExpectNear(TransformPoint(WorldMatrix(), 1, 0, 0), {0, -22, 0}, "translate, turn, scale");
  Value("d3d_transform_set_rotation_axis(0, 0, 1, 90); d3d_transform_add_translation(0, 0, 5)");
  ExpectNear(TransformPoint(WorldMatrix(), 1, 0, 0), {0, -1, 5}, "set replaces");
  Value("d3d_transform_set_identity()");
  EXPECT_EQ(WorldMatrix(), MatrixIdentity());
}

TEST_F(D3DLanguage, TransformStack) {
  // Push keeps the world matrix; pop brings it back and removes it; top
  // brings it back and keeps it; discard only removes.
  EXPECT_EQ(Ret("d3d_transform_stack_empty()"), 1);
  EXPECT_EQ(Ret("d3d_transform_set_translation(1, 2, 3); d3d_transform_stack_push()"), 1);
  EXPECT_EQ(Ret("d3d_transform_set_scaling(2, 2, 2); d3d_transform_stack_push()"), 1);
  EXPECT_EQ(TransformStackSize(), 2u);
  EXPECT_EQ(Ret("d3d_transform_set_identity(); d3d_transform_stack_top()"), 1);
  EXPECT_EQ(WorldMatrix(), MatrixScaling(2, 2, 2));
  EXPECT_EQ(Ret("d3d_transform_stack_discard()"), 1);
  EXPECT_EQ(Ret("d3d_transform_stack_pop()"), 1);
  EXPECT_EQ(WorldMatrix(), MatrixTranslation(1, 2, 3));
  EXPECT_EQ(Ret("d3d_transform_stack_empty()"), 1);
  // On an empty stack pop, top and discard answer 0 and leave the world.
  Value("d3d_transform_set_translation(7, 0, 0)");
  for (const char* f : {"d3d_transform_stack_pop()", "d3d_transform_stack_top()", "d3d_transform_stack_discard()"})
    EXPECT_EQ(Ret(f), 0) << f;
  EXPECT_EQ(WorldMatrix(), MatrixTranslation(7, 0, 0));
  // 1001 matrices fit; the next push stores nothing.
  EXPECT_EQ(Ret("n = 0; repeat (1001) n += d3d_transform_stack_push(); n"), 1001);
  EXPECT_EQ(Ret("d3d_transform_stack_push()"), 0);
  EXPECT_EQ(TransformStackSize(), kTransformStackSize);
  Value("d3d_transform_stack_clear()");
  EXPECT_EQ(Ret("d3d_transform_stack_empty()"), 1);
}

TEST_F(D3DLanguage, DepthOnlyCountsIn3DModeAndIsClamped) {
  Value("d3d_set_depth(500)");
  EXPECT_EQ(g_DrawDepth, 0);
  Value("d3d_start()");  // no device here: the mode alone changes
  EXPECT_TRUE(g_Mode3D);
  EXPECT_TRUE(g_RenderState.perspective && g_RenderState.hiddenSurfaceRemoval);
  for (auto [depth, want] : {std::pair{500.0, 500.0}, {20000.0, 16000.0}, {-16001.0, -16000.0}}) {
    Value("d3d_set_depth(" + std::to_string(depth) + ")");
    EXPECT_EQ(g_DrawDepth, want) << depth;
  }
  Value("d3d_end()");
  EXPECT_FALSE(g_Mode3D);
  EXPECT_FALSE(g_RenderState.perspective || g_RenderState.hiddenSurfaceRemoval);
  EXPECT_EQ(g_DrawDepth, 0);
}

TEST_F(D3DLanguage, LightsTakeTheirColourAndAtMostEightShine) {
  Value("d3d_light_define_direction(3, 1, 0, 0, make_color(255, 0, 51)); d3d_light_define_point(1, 5, 6, 7, 200, c_white)");
  EXPECT_TRUE(ActiveLights().empty());
  Value("d3d_light_enable(3, true); d3d_light_enable(1, true)");
  std::vector<platform::GfxLight> lights = ActiveLights();
  ASSERT_EQ(lights.size(), 2u);
  // In index order: the point light first.
  EXPECT_TRUE(lights[0].point);
  EXPECT_FLOAT_EQ(lights[0].range, 200);
  EXPECT_FLOAT_EQ(lights[0].attenuation, 0.02f);
  EXPECT_FALSE(lights[1].point);
  EXPECT_FLOAT_EQ(lights[1].red, 1.0f);
  EXPECT_FLOAT_EQ(lights[1].blue, 0.2f);
  // A light enabled without a definition is white along +z.
  Value("d3d_light_enable(9, true)");
  lights = ActiveLights();
  ASSERT_EQ(lights.size(), 3u);
  EXPECT_EQ(lights[2].z, 1.0f);
  EXPECT_EQ(lights[2].green, 1.0f);
  Value("for (i = 10; i < 20; i += 1) d3d_light_enable(i, true)");
  EXPECT_EQ(ActiveLights().size(), kMaxActiveLights);
  Value("d3d_light_enable(1, false)");
  EXPECT_EQ(ActiveLights().size(), kMaxActiveLights - 1);
}

// --- Shapes and models, recorded --------------------------------------------

class D3DShapes : public LanguageTest {
protected:
  double Ret(const std::string& program) { return Value(Returning(program)).real; }
  void SetUp() override {
    LanguageTest::SetUp();
    Set3DRecorder(&recorded_);
  }
  std::vector<RPrimitive3D> Record(const std::string& program) {
    recorded_.clear();
    Value(program);
    return recorded_;
  }
  std::vector<RPrimitive3D> recorded_;
};

size_t VertexCount(const std::vector<RPrimitive3D>& ps) {
  size_t n = 0;
  for (const RPrimitive3D& p : ps) n += p.vertices.size();
  return n;
}

TEST_F(D3DShapes, StepsAreClampedAndEmptyWallsDrawNothing) {
  using platform::Primitive;
  struct Case {
    const char* program;
    std::vector<Primitive> kinds;
    size_t vertices;
  };
  const Case cases[] = {
      // Steps 1 are 3: caps of centre + 4 rim points, a strip of 4 pairs.
      {"d3d_draw_cylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, true, 1)",
       {Primitive::TriangleFan, Primitive::TriangleStrip, Primitive::TriangleFan}, 5 + 8 + 5},
      {"d3d_draw_cylinder(0, 0, 0, 10, 10, 10, -1, 1, 1, false, 500)", {Primitive::TriangleStrip}, 2 * 129},
      {"d3d_draw_cone(0, 0, 0, 10, 10, 10, -1, 1, 1, true, 4)", {Primitive::TriangleStrip, Primitive::TriangleFan},
       10 + 6},
      // Steps 5 make 3 rings of 6 pairs.
      {"d3d_draw_ellipsoid(0, 0, 0, 10, 10, 10, -1, 1, 1, 5)",
       {Primitive::TriangleStrip, Primitive::TriangleStrip, Primitive::TriangleStrip}, 36},
      {"d3d_draw_block(0, 0, 0, 1, 1, 1, -1, 1, 1)", std::vector<Primitive>(6, Primitive::TriangleFan), 24},
      {"d3d_draw_wall(5, 5, 0, 5, 5, 10, -1, 1, 1)", {}, 0},
      {"d3d_draw_wall(0, 0, 0, 3, 4, 10, -1, 1, 1)", {Primitive::TriangleFan}, 4},
      {"d3d_draw_floor(0, 0, 0, 3, 4, 10, -1, 1, 1)", {Primitive::TriangleFan}, 4},
  };
  for (const Case& c : cases) {
    const std::vector<RPrimitive3D> ps = Record(c.program);
    std::vector<Primitive> kinds;
    for (const RPrimitive3D& p : ps) kinds.push_back(p.kind);
    EXPECT_EQ(kinds, c.kinds) << c.program;
    EXPECT_EQ(VertexCount(ps), c.vertices) << c.program;
    // Shapes repeat their texture while they draw, and only then.
    for (const RPrimitive3D& p : ps) EXPECT_TRUE(p.repeat) << c.program;
    EXPECT_FALSE(g_RenderState.textureRepeat);
  }
}

TEST_F(D3DShapes, GeometryNormalsTextureAndColour) {
  Value("draw_set_color(c_red); draw_set_alpha(0.5)");
  std::vector<RPrimitive3D> ps = Record("d3d_draw_block(0, 0, 0, 10, 20, 30, 7, 2, 3)");
  ASSERT_EQ(ps.size(), 6u);
  // The z1 face: its corners, outward normal and texture pairs.
  const platform::GfxVertex3D& v = ps[0].vertices[2];
  EXPECT_EQ(ps[0].texture, 7);
  EXPECT_EQ(std::tuple(v.x, v.y, v.z, v.nz, v.u, v.v), std::tuple(10.0f, 20.0f, 0.0f, -1.0f, 2.0f, 3.0f));
  EXPECT_EQ(v.color, 0x80FF0000u);
  // Every face's normal points away from the centre.
  for (const RPrimitive3D& p : ps)
    for (const platform::GfxVertex3D& c : p.vertices)
      EXPECT_GT((c.x - 5) * c.nx + (c.y - 10) * c.ny + (c.z - 15) * c.nz, 0);
  // The wall's normal is the direction turned a quarter to the right.
  ps = Record("d3d_draw_wall(0, 0, 0, 0, 8, 4, -1, 1, 1)");
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(std::tuple(ps[0].vertices[0].nx, ps[0].vertices[0].ny), std::tuple(1.0f, -0.0f));
  // The floor slopes from z1 at x1 to z2 at x2.
  ps = Record("d3d_draw_floor(0, 0, 2, 10, 10, 6, -1, 1, 1)");
  EXPECT_EQ(ps[0].vertices[1].z, 2.0f);
  EXPECT_EQ(ps[0].vertices[2].z, 6.0f);
  // The ellipsoid's points lie on it, with their normals.
  ps = Record("d3d_draw_ellipsoid(-10, -20, -30, 10, 20, 30, -1, 1, 1, 12)");
  for (const RPrimitive3D& p : ps)
    for (const platform::GfxVertex3D& c : p.vertices) {
      EXPECT_NEAR(c.x * c.x / 100 + c.y * c.y / 400 + c.z * c.z / 900, 1.0, 1e-5);
      EXPECT_NEAR(c.nx * c.nx + c.ny * c.ny + c.nz * c.nz, 1.0, 1e-5);
    }
}

TEST_F(D3DShapes, PrimitivesTakeTheDrawingColourAndKeep1001Vertices) {
  Value("draw_set_color(c_blue)");
  std::vector<RPrimitive3D> ps = Record(
      "d3d_primitive_begin_texture(pr_trianglelist, 4); d3d_vertex(1, 2, 3);"
      "d3d_vertex_normal_texture_color(4, 5, 6, 0, 1, 0, 0.25, 0.75, c_lime, 0.5); d3d_vertex_texture(0, 0, 0, 1, 1);"
      "d3d_primitive_end()");
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_EQ(ps[0].kind, platform::Primitive::Triangles);
  EXPECT_EQ(ps[0].texture, 4);
  EXPECT_FALSE(ps[0].repeat);
  EXPECT_EQ(ps[0].vertices[0].color, 0xFF0000FFu);
  EXPECT_EQ(ps[0].vertices[0].ny, 0.0f);
  const platform::GfxVertex3D& v = ps[0].vertices[1];
  EXPECT_EQ(std::tuple(v.ny, v.u, v.v, v.color), std::tuple(1.0f, 0.25f, 0.75f, 0x8000FF00u));
  ps = Record("d3d_primitive_begin(pr_pointlist); repeat (1500) d3d_vertex(0, 0, 0); d3d_primitive_end()");
  EXPECT_EQ(VertexCount(ps), 1001u);
  // A kind outside 1 ... 6 draws nothing.
  EXPECT_TRUE(Record("d3d_primitive_begin(9); d3d_vertex(0, 0, 0); d3d_primitive_end()").empty());
}

TEST_F(D3DShapes, ModelDrawnAtAPositionMovesEveryVertexAndShape) {
  const char* build =
      "m = d3d_model_create(); d3d_model_primitive_begin(m, pr_linestrip); d3d_model_vertex(m, 1, 2, 3);"
      "d3d_model_vertex_normal_color(m, 4, 5, 6, 0, 0, 1, c_red, 1); d3d_model_primitive_end(m);"
      "d3d_model_block(m, 0, 0, 0, 5, 5, 5, 1, 1); d3d_model_cylinder(m, 0, 0, 0, 4, 4, 8, 1, 2, 1, 6);"
      "d3d_model_wall(m, 0, 0, 0, 9, 0, 3, 1, 1); d3d_model_floor(m, 0, 0, 0, 9, 9, 0, 1, 1);"
      "d3d_model_ellipsoid(m, 0, 0, 0, 2, 2, 2, 1, 1, 8); d3d_model_cone(m, 0, 0, 0, 2, 2, 2, 1, 1, 0, 3);";
  Value(build);
  const std::vector<RPrimitive3D> here = Record("d3d_model_draw(m, 0, 0, 0, 3)");
  const std::vector<RPrimitive3D> raised = Record("d3d_model_draw(m, 0, 0, 10, 3)");
  ASSERT_EQ(here.size(), raised.size());
  ASSERT_GT(here.size(), 10u);
  for (size_t i = 0; i < here.size(); ++i) {
    EXPECT_EQ(raised[i].texture, 3);
    ASSERT_EQ(here[i].vertices.size(), raised[i].vertices.size());
    for (size_t j = 0; j < here[i].vertices.size(); ++j) {
      const platform::GfxVertex3D &a = here[i].vertices[j], &b = raised[i].vertices[j];
      EXPECT_EQ(std::tuple(a.x, a.y, a.z + 10, a.nz, a.color), std::tuple(b.x, b.y, b.z, b.nz, b.color));
    }
  }
  EXPECT_EQ(here[0].kind, platform::Primitive::LineStrip);
  EXPECT_EQ(here[0].vertices[1].color, 0xFFFF0000u);
  // Functions on a model that does not exist do nothing.
  EXPECT_TRUE(Record("d3d_model_block(99, 0, 0, 0, 1, 1, 1, 1, 1); d3d_model_draw(99, 0, 0, 0, -1);"
                     "d3d_model_clear(-1); d3d_model_destroy(99)").empty());
  EXPECT_EQ(Ret("d3d_model_save(99, 'x.txt') + d3d_model_load(99, 'x.txt')"), 0);
}

TEST_F(D3DLanguage, ModelIdsReuseDestroyedSlots) {
  EXPECT_EQ(Ret("a = d3d_model_create(); b = d3d_model_create(); c = d3d_model_create(); c"), 2);
  EXPECT_EQ(Ret("d3d_model_destroy(b); d3d_model_create()"), 1);
  EXPECT_EQ(Ret("d3d_model_create()"), 3);
}

// --- Model files ----------------------------------------------------------------

TEST_F(D3DLanguage, ModelFileFormatAndRoundTrip) {
  Value("m = d3d_model_create(); d3d_model_primitive_begin(m, 4); d3d_model_vertex_color(m, 1.5, -2.25, 1/3, c_red, 0.5);"
        "d3d_model_primitive_end(m); d3d_model_cylinder(m, 0, 0, 0, 10, 10, 10, 2, 1, true, 24)");
  EXPECT_EQ(Ret("d3d_model_save(m, 'Models\\cube.txt')"), 0);  // no such folder
  std::filesystem::create_directory("models");
  EXPECT_EQ(Ret("d3d_model_save(m, 'Models\\cube.txt')"), 1);
  const std::string text = test_util::ReadTextFile("models/cube.txt");
  EXPECT_EQ(text,
            "100\r\n4\r\n"
            "0 4.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "3 1.5000 -2.2500 0.3333 255.0000 0.5000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "1 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000\r\n"
            "11 0.0000 0.0000 0.0000 10.0000 10.0000 10.0000 2.0000 1.0000 1.0000 24.0000\r\n");
  EXPECT_EQ(Ret("n = d3d_model_create(); d3d_model_load(n, 'MODELS/CUBE.TXT')"), 1);
  C3D_Model* n = GetModel(1);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->Commands().size(), 4u);
  EXPECT_EQ(n->Commands()[1].reals[2], 0.3333);
  EXPECT_EQ(n->ToText(), text);
  // Loading replaces what the model held.
  EXPECT_EQ(Ret("d3d_model_load(m, 'models/cube.txt')"), 1);
  EXPECT_EQ(GetModel(0)->Commands().size(), 4u);
}

TEST_F(D3DLanguage, DamagedModelFilesFailWithoutHarm) {
  struct Case {
    const char* what;
    std::string content;
    size_t kept;  // commands read before the damage
  };
  const std::string good = "2 1.0 2.0 3.0 0 0 0 0 0 0 0\r\n";
  const Case cases[] = {
      {"empty", "", 0},
      {"wrong version", "101\r\n1\r\n" + good, 0},
      {"version not a number", "abc\r\n1\r\n" + good, 0},
      {"no count", "100\r\n", 0},
      {"cut in a line", "100\r\n3\r\n" + good + "2 1.0 2.0", 1},
      {"fewer lines than counted", "100\r\n5\r\n" + good + good, 2},
      {"letters for a real", "100\r\n2\r\n" + good + "2 1.0 x 3 0 0 0 0 0 0 0\r\n", 1},
      {"real for a type", "100\r\n1\r\n2.5 1 2 3 0 0 0 0 0 0 0\r\n", 0},
      {"binary", std::string("100\r\n1\r\n\x01\xff\x00\x7f", 12), 0},
      {"not a number", "100\r\n1\r\n2 nan 0 0 0 0 0 0 0 0 0\r\n", 0},
  };
  for (const Case& c : cases) {
    test_util::WriteTextFile("bad.txt", c.content);
    Value("m = d3d_model_create(); d3d_model_block(m, 0, 0, 0, 1, 1, 1, 1, 1)");
    EXPECT_EQ(Ret("d3d_model_load(m, 'bad.txt')"), 0) << c.what;
    EXPECT_EQ(GetModel(static_cast<int32_t>(Ret("m")))->Commands().size(), c.kept) << c.what;
    // What was read still draws.
    Value("d3d_model_draw(m, 0, 0, 0, -1)");
  }
  EXPECT_EQ(Ret("d3d_model_load(m, 'missing.txt')"), 0);
  EXPECT_EQ(Ret("d3d_model_load(m, '')"), 0);
  // Extra words on a line are passed over; unknown types are kept and
  // drawn as nothing.
  test_util::WriteTextFile("extra.txt", "100\r\n2\r\n" + std::string("2 1 2 3 0 0 0 0 0 0 0 99 99\r\n") +
                                        "77 0 0 0 0 0 0 0 0 0 0\r\n");
  EXPECT_EQ(Ret("d3d_model_load(m, 'extra.txt')"), 1);
  ASSERT_EQ(GetModel(static_cast<int32_t>(Ret("m")))->Commands().size(), 2u);
  EXPECT_EQ(GetModel(static_cast<int32_t>(Ret("m")))->Commands()[1].type, 77);
  Value("d3d_model_draw(m, 0, 0, 0, -1)");
}

// --- On a real device ---------------------------------------------------------------

class GfxD3D : public LanguageTest {
protected:
  double Ret(const std::string& program) { return Value(Returning(program)).real; }
  void SetUp() override {
    LanguageTest::SetUp();
    gfx_test::OpenDevice(96, 64, true);
  }
  // Switches 3D mode on; the reset leaves the viewport on the whole back
  // buffer, where a room's drawing would set it to its port.
  void Start3D() {
    Value("d3d_start()");
    SetViewport(0, 0, DrawingWidth(), DrawingHeight());
  }
  void TearDown() override {
    Reset3DState();
    ReleaseDevice();
    LanguageTest::TearDown();
  }
  static CBitmap32 Frame() { return Capture(0, 0, DrawingWidth(), DrawingHeight()); }
  // A texture of 8 x 8 texels in a checker of two colours.
  static int32_t Checker(uint32_t a, uint32_t b) {
    CBitmap32 image(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) image.At(x, y) = ((x / 4 + y / 4) % 2) ? a : b;
    return CreateImageTexture(image);
  }
  static uint32_t Rgb(const CBitmap32& f, int x, int y) { return f.At(x, y) & 0xFFFFFFu; }
};

TEST_F(GfxD3D, LitTexturedBlockAndCylinderInPerspectiveWithFog) {
  Value("global.tex = " + std::to_string(Checker(0xFFFFFFFFu, 0xFF8080FFu)));
  Start3D();
  Value(R"(
    draw_clear(make_color(30, 30, 60));
    d3d_set_projection_ext(60, -120, 90, 60, 40, 0, 0, 0, 1, 45, 96 / 64, 1, 1000);
    d3d_set_fog(true, make_color(30, 30, 60), 120, 260);
    d3d_light_define_direction(0, -1, 1, -1, c_white);
    d3d_light_define_point(1, 0, -30, 40, 150, make_color(255, 160, 0));
    d3d_light_enable(0, true); d3d_light_enable(1, true);
    d3d_set_lighting(true);
    draw_set_color(c_white);
    d3d_draw_floor(-100, -100, 0, 200, 300, 0, -1, 1, 1);
    d3d_draw_block(0, 0, 0, 40, 40, 40, global.tex, 2, 2);
    d3d_draw_cylinder(70, 20, 0, 110, 60, 60, global.tex, 3, 1, true, 24);
    d3d_draw_cylinder(20, 200, 0, 60, 240, 80, global.tex, 3, 1, true, 24);
  )");
  const CBitmap32 f = Frame();
  test_util::ExpectGoldenImage(f, "d3d_lit_fog.png");
}

// An orthographic look at the room from the front, as in 2D: z grows away
// from the eye.
constexpr const char* kOrtho = "d3d_set_projection_ortho(0, 0, 96, 64, 0); draw_clear(c_black);";

TEST_F(GfxD3D, OrthographicSceneWithWorldTransforms) {
  Value("global.tex = " + std::to_string(Checker(0xFFFFFF00u, 0xFF0000FFu)));
  Start3D();
  Value(std::string(kOrtho) + R"(
    draw_set_color(make_color(40, 80, 40));
    d3d_draw_floor(0, 0, 10, 96, 64, 10, -1, 1, 1);
    draw_set_color(c_white);
    d3d_draw_block(4, 4, -10, 28, 28, 0, global.tex, 2, 2);
    draw_set_color(make_color(255, 160, 64));
    d3d_draw_ellipsoid(34, 4, -10, 58, 28, 10, -1, 1, 1, 16);
    draw_set_color(c_aqua);
    d3d_draw_cone(64, 4, 0, 92, 28, -20, -1, 1, 1, true, 6);
    d3d_transform_set_rotation_z(30);
    d3d_transform_add_translation(20, 46, 0);
    draw_set_color(c_fuchsia);
    d3d_draw_block(-10, -10, -5, 10, 10, 5, -1, 1, 1);
    d3d_transform_set_rotation_x(90);
    d3d_transform_add_translation(70, 48, 0);
    draw_set_color(c_white);
    d3d_draw_cylinder(-20, -10, -10, 20, 10, 10, global.tex, 4, 1, false, 12);
    d3d_transform_set_identity();
  )");
  const CBitmap32 f = Frame();
  test_util::ExpectGoldenImage(f, "d3d_ortho.png");
  // The block's front face shows its texture repeated twice: four checker
  // squares of 6 pixels across its 24.
  EXPECT_EQ(Rgb(f, 6, 6), 0x0000FFu);
  EXPECT_EQ(Rgb(f, 9, 6), 0x0000FFu);
  EXPECT_EQ(Rgb(f, 12, 6), 0xFFFF00u);
  EXPECT_EQ(Rgb(f, 18, 6), 0x0000FFu);
  EXPECT_EQ(Rgb(f, 1, 62), 0x285028u);
  // The turned block covers its centre, not the corner of its unturned box.
  EXPECT_EQ(Rgb(f, 20, 46), 0xFF00FFu);
  EXPECT_NE(Rgb(f, 11, 55), 0xFF00FFu);
}

TEST_F(GfxD3D, HiddenSurfacesAndTheAlphaTest) {
  const char* scene = R"(
    draw_set_color(c_red); d3d_draw_block(10, 10, -50, 50, 50, -40, -1, 1, 1);
    draw_set_color(c_blue); d3d_draw_block(30, 20, -10, 80, 60, 0, -1, 1, 1);
  )";
  Start3D();
  Value(std::string(kOrtho) + scene);
  CBitmap32 f = Frame();
  // The near red block stays in front of the blue one drawn after it.
  EXPECT_EQ(Rgb(f, 40, 30), 0xFF0000u);
  EXPECT_EQ(Rgb(f, 70, 55), 0x0000FFu);
  EXPECT_EQ(Rgb(f, 5, 5), 0x000000u);
  Value(std::string("d3d_set_hidden(false); draw_clear(c_black);") + scene);
  EXPECT_EQ(Rgb(Frame(), 40, 30), 0x0000FFu);
  // The room drawing clears the depth of each view: then what is drawn
  // next is in front.
  Value(std::string("d3d_set_hidden(true); draw_clear(c_black);") + scene);
  Device()->ClearDepth();
  Value("draw_set_color(c_lime); d3d_draw_block(0, 0, -1, 96, 64, 10, -1, 1, 1)");
  EXPECT_EQ(Rgb(Frame(), 40, 30), 0x00FF00u);
  // Transparent texels write no depth: the half-transparent quad in front
  // lets the block drawn later show through its clear half.
  CBitmap32 half(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) half.At(x, y) = x < 4 ? 0x00FFFFFFu : 0xFFFFFFFFu;
  Value("global.tex = " + std::to_string(CreateImageTexture(half)));
  Value(R"(
    d3d_set_hidden(true); draw_clear(c_black); draw_set_color(c_white);
    d3d_primitive_begin_texture(pr_trianglefan, global.tex);
    d3d_vertex_texture(8, 8, -30, 0, 0); d3d_vertex_texture(88, 8, -30, 1, 0);
    d3d_vertex_texture(88, 56, -30, 1, 1); d3d_vertex_texture(8, 56, -30, 0, 1);
    d3d_primitive_end();
    draw_set_color(c_lime); d3d_draw_block(0, 0, 0, 96, 64, 10, -1, 1, 1);
  )");
  f = Frame();
  EXPECT_EQ(Rgb(f, 20, 30), 0x00FF00u);
  EXPECT_EQ(Rgb(f, 70, 30), 0xFFFFFFu);
  // 2D drawing in 3D mode lies at the drawing depth.
  Value("draw_clear(c_black); d3d_set_depth(-100); draw_set_color(c_green); draw_rectangle(10, 10, 40, 40, false);"
        "d3d_set_depth(0); draw_set_color(c_yellow); draw_rectangle(20, 20, 60, 60, false)");
  f = Frame();
  EXPECT_EQ(Rgb(f, 30, 30), 0x008000u);
  EXPECT_EQ(Rgb(f, 50, 50), 0xFFFF00u);
}

TEST_F(GfxD3D, TheDepthOfTheSceneOutlivesDrawingAnywhereElseOnTheBackBuffer) {
  Start3D();
  Value(std::string(kOrtho) + "draw_set_color(c_red); d3d_draw_block(10, 10, -50, 50, 50, -40, -1, 1, 1);");
  // A clear in the far corner of the back buffer, beyond the window.
  const int bw = Device()->BackBufferWidth(), bh = Device()->BackBufferHeight();
  SetViewport(bw - 10, bh - 10, 10, 10);
  Device()->Clear(0xFF00FF00u);
  SetViewport(0, 0, DrawingWidth(), DrawingHeight());
  // The far blue block stays behind the red one drawn before.
  Value("draw_set_color(c_blue); d3d_draw_block(30, 20, -10, 80, 60, 0, -1, 1, 1);");
  const CBitmap32 f = Frame();
  EXPECT_EQ(Rgb(f, 40, 30), 0xFF0000u);
  EXPECT_EQ(Rgb(f, 70, 55), 0x0000FFu);
  std::vector<uint32_t> corner;
  ASSERT_TRUE(Device()->ReadPixels(0, {bw - 1, bh - 1, 1, 1}, corner));
  EXPECT_EQ(corner.at(0), 0xFF00FF00u);
}

TEST_F(GfxD3D, CullingDropsFacesCounterClockwiseOnTheScreen) {
  const char* triangles = R"(
    draw_clear(c_black); draw_set_color(c_white);
    d3d_primitive_begin(pr_trianglelist);
    d3d_vertex(10, 10, 0); d3d_vertex(40, 10, 0); d3d_vertex(10, 40, 0);
    d3d_vertex(50, 10, 0); d3d_vertex(50, 40, 0); d3d_vertex(80, 10, 0);
    d3d_primitive_end();
  )";
  Start3D();
  Value(std::string(kOrtho) + triangles);
  CBitmap32 f = Frame();
  EXPECT_EQ(Rgb(f, 15, 15), 0xFFFFFFu);
  EXPECT_EQ(Rgb(f, 55, 15), 0xFFFFFFu);
  Value(std::string("d3d_set_culling(true);") + triangles);
  f = Frame();
  EXPECT_EQ(Rgb(f, 15, 15), 0xFFFFFFu);
  EXPECT_EQ(Rgb(f, 55, 15), 0x000000u);
  // A closed, lit block in the default perspective: culled, only its front
  // faces draw, so the picture needs no depth test; without culling the
  // back faces drawn later cover them unless the depth test is on.
  const char* block = "draw_clear(c_black); draw_set_color(c_white); d3d_set_projection_perspective(0, 0, 96, 64, 0);"
                      "d3d_set_lighting(true); d3d_light_define_direction(0, 1, 1, 2, c_white); d3d_light_enable(0, 1);"
                      "d3d_transform_set_rotation_x(30); d3d_transform_add_rotation_z(20);"
                      "d3d_transform_add_translation(48, 32, 0); d3d_draw_block(-15, -15, -15, 15, 15, 15, -1, 1, 1);";
  Value(std::string("d3d_set_culling(true); d3d_set_hidden(false);") + block);
  const CBitmap32 culled = Frame();
  Value(std::string("d3d_set_hidden(true);") + block);
  EXPECT_EQ(Frame(), culled);
  Value(std::string("d3d_set_culling(false);") + block);
  f = Frame();
  for (auto [x, y] : {std::pair{48, 32}, {44, 28}, {52, 36}}) {
    EXPECT_EQ(f.At(x, y), culled.At(x, y));
    EXPECT_NE(Rgb(f, x, y), 0u);
  }
  Value(std::string("d3d_set_hidden(false);") + block);
  EXPECT_NE(Frame(), culled);
}

TEST_F(GfxD3D, FlatShadingTakesTheClassicVertexOfEachTriangle) {
  Start3D();
  Value(std::string(kOrtho) + R"(
    d3d_set_shading(false);
    d3d_primitive_begin(pr_trianglestrip);
    d3d_vertex_color(4, 4, 0, c_red, 1); d3d_vertex_color(4, 44, 0, c_lime, 1);
    d3d_vertex_color(44, 4, 0, c_blue, 1); d3d_vertex_color(44, 44, 0, c_yellow, 1);
    d3d_primitive_end();
    d3d_primitive_begin(pr_trianglefan);
    d3d_vertex_color(70, 30, 0, c_red, 1); d3d_vertex_color(50, 4, 0, c_lime, 1);
    d3d_vertex_color(90, 4, 0, c_blue, 1); d3d_vertex_color(90, 60, 0, c_yellow, 1);
    d3d_primitive_end();
  )");
  CBitmap32 f = Frame();
  // A strip's triangle i takes vertex i; a fan's takes its second vertex.
  EXPECT_EQ(Rgb(f, 10, 10), 0xFF0000u);
  EXPECT_EQ(Rgb(f, 38, 38), 0x00FF00u);
  EXPECT_EQ(Rgb(f, 70, 10), 0x00FF00u);
  EXPECT_EQ(Rgb(f, 86, 30), 0x0000FFu);
  // Smooth shading blends them.
  Value("d3d_set_shading(true); draw_clear(c_black); d3d_primitive_begin(pr_trianglestrip);"
        "d3d_vertex_color(4, 4, 0, c_red, 1); d3d_vertex_color(4, 44, 0, c_lime, 1);"
        "d3d_vertex_color(44, 4, 0, c_blue, 1); d3d_primitive_end()");
  const uint32_t mixed = Rgb(Frame(), 14, 14);
  EXPECT_NE(mixed, 0xFF0000u);
  EXPECT_GT(mixed & 0xFF, 0u);
}

TEST_F(GfxD3D, LightingAndFogFollowTheClassicFormulas) {
  // A floor facing +z, coloured (200, 100, 50), under a light straight
  // along -z: full light; then at 45 degrees: cos 45.
  const char* floor = "draw_clear(c_black); draw_set_color(make_color(200, 100, 50));"
                      "d3d_draw_floor(0, 0, 0, 96, 64, 0, -1, 1, 1);";
  Start3D();
  Value(std::string(kOrtho) + "d3d_set_lighting(true); d3d_light_define_direction(0, 0, 0, -1, c_white);"
        "d3d_light_enable(0, true);" + floor);
  EXPECT_EQ(Rgb(Frame(), 48, 32), 0xC86432u);
  Value(std::string("d3d_light_define_direction(0, 0, -1, -1, c_white);") + floor);
  const uint32_t slanted = Rgb(Frame(), 48, 32);
  EXPECT_NEAR(static_cast<int>(slanted >> 16), 141, 1);
  EXPECT_NEAR(static_cast<int>((slanted >> 8) & 0xFF), 71, 1);
  // A point light 50 above a small floor with range 100: attenuation
  // 1 / (1 + 4 / 100 x 50) = 1 / 3. Out of range: dark.
  const char* small = "draw_clear(c_black); draw_set_color(c_white); d3d_draw_floor(46, 30, 0, 50, 34, 0, -1, 1, 1);";
  Value(std::string("d3d_light_enable(0, false); d3d_light_define_point(1, 48, 32, 50, 100, c_white);"
                    "d3d_light_enable(1, true);") + small);
  EXPECT_NEAR(static_cast<int>(Rgb(Frame(), 48, 32) & 0xFF), 85, 2);
  Value(std::string("d3d_light_define_point(1, 48, 32, 50, 40, c_white);") + small);
  EXPECT_EQ(Rgb(Frame(), 48, 32), 0x000000u);
  // Image drawing has no normals: with lighting on it is black.
  Value("draw_clear(c_blue); draw_set_color(c_white); draw_rectangle(10, 10, 20, 20, false)");
  EXPECT_EQ(Rgb(Frame(), 15, 15), 0x000000u);
  // Fog in perspective is by eye distance: the page at depth 0 lies 96
  // from the eye, half way from 0 to 192.
  Value("d3d_set_lighting(false); d3d_set_projection_perspective(0, 0, 96, 64, 0); d3d_set_fog(true, c_black, 0, 192);"
        "draw_clear(c_black); draw_set_color(c_white); draw_rectangle(10, 10, 80, 50, false)");
  EXPECT_NEAR(static_cast<int>(Rgb(Frame(), 48, 32) & 0xFF), 128, 2);
  // Under an orthographic projection it is by device depth 0 ... 1, where
  // depth 0 lies half way.
  Value("d3d_set_projection_ortho(0, 0, 96, 64, 0); d3d_set_fog(true, c_red, 0, 1);"
        "draw_clear(c_black); draw_set_color(c_white); draw_rectangle(10, 10, 80, 50, false)");
  const uint32_t fogged = Rgb(Frame(), 48, 32);
  EXPECT_NEAR(static_cast<int>(fogged >> 16), 255, 1);
  EXPECT_NEAR(static_cast<int>(fogged & 0xFF), 128, 2);
}

TEST_F(GfxD3D, SwitchingModesKeeps2DDrawingAsItWas) {
  CBitmap32 checker(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checker.At(x, y) = (x + y) % 2 ? 0xFFFFFFFFu : 0x80206080u;
  Value("global.tex = " + std::to_string(CreateImageTexture(checker)));
  const char* scene = R"(
    draw_clear(make_color(40, 40, 40)); draw_set_alpha(0.7); draw_set_color(make_color(255, 160, 64));
    draw_circle(30, 30, 20, false); draw_set_alpha(1); draw_line_color(0, 0, 95, 63, c_red, c_blue);
    draw_primitive_begin_texture(pr_trianglestrip, global.tex);
    draw_vertex_texture(60, 10, 0, 0); draw_vertex_texture(60, 50, 0, 1);
    draw_vertex_texture(90, 10, 1, 0); draw_vertex_texture(90, 50, 1, 1);
    draw_primitive_end();
  )";
  Value(scene);
  const CBitmap32 before = Frame();
  Value("s = surface_create(8, 8); d3d_light_enable(0, true); d3d_transform_set_scaling(2, 2, 2);"
        "d3d_transform_stack_push(); d3d_start()");
  EXPECT_TRUE(g_Mode3D);
  // The device was reset for its depth buffer: surfaces, lights and the
  // world transform do not survive that; the stack is the runner's.
  EXPECT_EQ(Ret("surface_exists(s)"), 0);
  EXPECT_TRUE(ActiveLights().empty());
  EXPECT_EQ(WorldMatrix(), MatrixIdentity());
  EXPECT_EQ(Ret("d3d_transform_stack_pop()"), 1);
  EXPECT_EQ(WorldMatrix(), MatrixScaling(2, 2, 2));
  Value("d3d_transform_set_identity()");
  Value("d3d_start(); d3d_end(); d3d_end()");
  EXPECT_FALSE(g_Mode3D);
  SetViewport(0, 0, 96, 64);
  SetViewTransform(0, 0, 96, 64, 0);
  Value(scene);
  EXPECT_EQ(Frame(), before);
}

}  // namespace
