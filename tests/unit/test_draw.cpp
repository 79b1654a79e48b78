// The drawing functions: colour arithmetic and drawing state through the
// language, the geometry of the shapes without a device, and the shapes on
// a real OpenGL context, batched and one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gfx_util.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Texture.h"
#include "graphics/Graphics_Window.h"
#include "lang_util.h"
#include "resources/Path_Main.h"
#include "resources/Resource_Textures.h"

using namespace lang_test;

namespace {

class DrawState : public LanguageTest {};

// Each program's return value is compared as a real. Colours pack red in the low byte, green in
// the next and blue in the third, so make_color(1, 2, 3) is 1 + 512 + 196608 = 197121. In
// make_color_rgb(300, 0, -1) the blue -1 adds -65536 to 300, which shows the arguments are summed
// without clamping.
TEST_F(DrawState, ColourArithmetic) {
  // In the merge row, red 255 moves toward 0 by twice the gap and gives -255, whose low byte is
  // 0x01. Blue 0 moves toward 255 twice over and gives 510, whose low byte is 0xFE. Together these
  // give 0xFE0001.
  const struct {
    const char* program;
    double value;
  } cases[] = {
      {"return make_color(1, 2, 3)", 1 + 2 * 256 + 3 * 65536},
      {"return make_color_rgb(300, 0, -1)", 300 - 65536},  // not clamped
      {"return make_color_hsv(0, 0, 255)", 0xFFFFFF},
      {"return make_color_hsv(0, 0, 128)", 127 * 0x010101},
      {"return make_color_hsv(256, 255, 255)", 0x0000FF},  // only the low 8 bits of the hue count
      {"return make_color_hsv(85, 255, 255)", 0x00FF00},
      {"return make_color_hsv(170, 255, 255)", 0xFF0000},
      {"return make_color_hsv(42.5, 255, 255)", 0x00FCFF},  // 42.5 rounds to 42: not quite yellow
      {"return color_get_red(-1)", -1},
      {"return color_get_green(c_lime)", 255},
      {"return color_get_blue(make_color(1, 2, 3))", 3},
      {"return color_get_value(make_color(128, 128, 128))", 127},
      {"return color_get_hue(c_blue)", 170},
      {"return color_get_saturation(c_red)", 255},
      {"return color_get_saturation(c_gray)", 0},
      {"return color_get_hue(make_color_hsv(100, 200, 250))", 100},
      {"return merge_color(c_black, c_white, 0.5)", 0x808080},
      {"return merge_color(c_red, c_blue, 2)", 0xFE0001},  // amount not clamped: channels keep their low 8 bits
      {"draw_set_color(c_red); return draw_get_color()", 255},
      {"draw_set_alpha(2); return draw_get_alpha()", 1},
      {"draw_set_alpha(-1); return draw_get_alpha()", 0},
  };
  for (const auto& c : cases) {
    // The trace puts the failing program's text into the message, since the loop shares one
    // assertion.
    SCOPED_TRACE(c.program);
    EXPECT_VALUE(c.program, Real(c.value));
  }
}

// DrawColor is the device form, with alpha in the top byte and the channels in the opposite order
// to the language's. So c_blue, 0xFF0000 in the language, becomes 0x0000FF, and alpha 0.5 becomes
// 0x80.
TEST_F(DrawState, ColourKeepsTheAlphaAndCirclePrecisionSnaps) {
  Value("draw_set_alpha(0.5); draw_set_color(c_blue)");
  EXPECT_EQ(DrawColor(), 0x800000FFu);
  Value("draw_set_alpha(1)");
  EXPECT_EQ(DrawColor(), 0xFF0000FFu);
  // The requested precision goes down to a multiple of 4 and is held between 4 and 64: 7 and -5
  // give 4, 30 gives 28 and 100 gives 64. The checks on the tables show cosTable[precision] ends a
  // full turn and sinTable[precision / 4] sits at a quarter turn.
  for (const auto& [asked, got] : {std::pair{7, 4}, {100, 64}, {30, 28}, {-5, 4}, {24, 24}}) {
    Value("draw_set_circle_precision(" + std::to_string(asked) + ")");
    EXPECT_EQ(g_DrawState.precision, got) << asked;
    EXPECT_NEAR(g_DrawState.cosTable[static_cast<size_t>(got)], 1.0, 1e-12);
    EXPECT_NEAR(g_DrawState.sinTable[static_cast<size_t>(got / 4)], 1.0, 1e-12);
  }
}

// Of the 2000 vertices only the first 1001 are kept. Vertex 1000 still has x 1000, so later
// vertices are dropped rather than written over earlier ones.
TEST_F(DrawState, PrimitiveBufferHoldsAtMost1001Vertices) {
  Value("draw_primitive_begin(pr_linestrip); for (i = 0; i < 2000; i += 1) draw_vertex(i, 0);");
  EXPECT_EQ(g_DrawState.vertexCount, 1001);
  EXPECT_EQ(g_DrawState.vertices[1000].x, 1000.0f);
  // Without a device, ending draws nothing and keeps the buffer.
  Value("draw_primitive_end(); draw_primitive_end()");
  EXPECT_EQ(g_DrawState.vertexCount, 1001);
  // Beginning a new primitive starts the count again, so the one textured vertex is at index 0.
  // c_red with alpha 0.5 is stored in device form as 0x80FF0000.
  Value("draw_primitive_begin_texture(pr_trianglelist, 12345); draw_vertex_texture_color(1, 2, 0.5, 0.25, c_red, 0.5)");
  EXPECT_EQ(g_DrawState.primitiveTexture, 12345);
  ASSERT_EQ(g_DrawState.vertexCount, 1);
  EXPECT_EQ(g_DrawState.vertices[0].color, 0x80FF0000u);
  EXPECT_EQ(g_DrawState.vertices[0].u, 0.5f);
}

TEST_F(DrawState, MissingPathIsReported) {
  // Path 99 was never added, so the call sets the error flag. The check then looks for that exact
  // message text in the last error.
  Value("draw_path(99, 0, 0, true)");
  EXPECT_TRUE(g_Error.errorOccurred);
  EXPECT_NE(g_Error.errorLast.Str().find("Trying to drawn non-existing path."), std::string::npos);
}

// --- Geometry ----------------------------------------------------------------

TEST(DrawGeometry, EllipsesAndRoundedRectanglesFollowThePrecision) {
  // The precision lives in the shared draw state, so it is reset here to keep earlier tests from
  // changing the counts.
  ResetDrawState();
  for (int32_t n : {4, 24, 64}) {
    DrawSetCirclePrecision(n);
    // The arguments are the corners (0,0) and (20,10), colour 1 and colour 2, and the outline
    // flag. The filled fan is a centre vertex with colour 1 at x 10, then n + 1 rim points, the
    // last repeating the first to close the shape.
    const RShape filled = BuildEllipse(0, 0, 20, 10, 1, 2, false);
    ASSERT_EQ(filled.vertices.size(), static_cast<size_t>(n) + 2) << n;
    EXPECT_EQ(filled.kind, platform::Primitive::TriangleFan);
    EXPECT_EQ(filled.vertices[0].x, 10.0f);
    EXPECT_EQ(filled.vertices[0].color, 1u);
    EXPECT_EQ(filled.vertices[1].x, 20.0f);  // k = 0 on the right
    EXPECT_NEAR(filled.vertices[static_cast<size_t>(n) + 1].x, filled.vertices[1].x, 1e-5);
    // The outline starts at the last point before the end and closes on it.
    const RShape outline = BuildEllipse(0, 0, 20, 10, 1, 2, true);
    ASSERT_EQ(outline.vertices.size(), static_cast<size_t>(n) + 1) << n;
    EXPECT_EQ(outline.kind, platform::Primitive::LineStrip);
    EXPECT_EQ(outline.vertices[0].x, outline.vertices.back().x);
    EXPECT_EQ(outline.vertices[0].y, outline.vertices.back().y);
    EXPECT_EQ(outline.vertices[0].color, 2u);

    // For precision 24 the filled rounded rectangle has 30 vertices, and its second vertex comes
    // back as its last.
    const RShape round = BuildRoundRect(0, 0, 40, 30, 1, 2, false);
    ASSERT_EQ(round.vertices.size(), static_cast<size_t>(n) + 6) << n;
    EXPECT_EQ(round.vertices[1].x, round.vertices.back().x);
    // Quarter 1 starts at the right edge, 5 below the corner arc's centre.
    EXPECT_FLOAT_EQ(round.vertices[1].x, 40.0f);
    EXPECT_FLOAT_EQ(round.vertices[1].y, 25.0f);
    const RShape roundOutline = BuildRoundRect(0, 0, 40, 30, 1, 2, true);
    EXPECT_EQ(roundOutline.vertices[0].x, roundOutline.vertices[1].x);
    EXPECT_EQ(roundOutline.vertices[0].color, 2u);
  }
  // A corner never exceeds the rectangle: a 4 wide one has 4 wide corners.
  const RShape thin = BuildRoundRect(0, 0, 4, 30, 1, 2, false);
  for (const platform::GfxVertex& v : thin.vertices) {
    EXPECT_GE(v.x, -1e-5f);
    EXPECT_LE(v.x, 4.0f + 1e-5f);
  }
}

TEST(DrawGeometry, RectanglesAndTriangles) {
  const uint32_t c[4] = {1, 2, 3, 4};
  // There are four corner colours. The filled fan has vertex 2 at the far corner (5,6). The
  // outline adds a fifth vertex that goes back to the first corner with its colour 1.
  const RShape filled = BuildRectangle(1, 2, 5, 6, c, false);
  EXPECT_EQ(filled.kind, platform::Primitive::TriangleFan);
  ASSERT_EQ(filled.vertices.size(), 4u);
  EXPECT_EQ(filled.vertices[2].x, 5.0f);
  EXPECT_EQ(filled.vertices[2].y, 6.0f);
  EXPECT_EQ(filled.vertices[3].color, 4u);
  const RShape outline = BuildRectangle(1, 2, 5, 6, c, true);
  ASSERT_EQ(outline.vertices.size(), 5u);
  EXPECT_EQ(outline.vertices[4].color, 1u);
  EXPECT_EQ(BuildTriangle(0, 0, 1, 0, 0, 1, 1, 2, 3, true).vertices.size(), 4u);
  EXPECT_EQ(BuildTriangle(0, 0, 1, 0, 0, 1, 1, 2, 3, false).kind, platform::Primitive::Triangles);
}

// --- On a device ---------------------------------------------------------------

class GfxDraw : public LanguageTest {
protected:
  void SetUp() override {
    // The language is set up before the 96 by 64 device opens. Teardown runs in the reverse order,
    // and the paths are cleared so that a path id added in one test is gone in the next.
    LanguageTest::SetUp();
    gfx_test::OpenDevice(96, 64);
  }
  void TearDown() override {
    ReleaseDevice();
    g_Paths.Clear();
    LanguageTest::TearDown();
  }
  static CBitmap32 Frame() {
    // The viewport is reset to the whole target before capture, so that a viewport the program
    // left behind doesn't crop the picture.
    SetViewport(0, 0, DrawingWidth(), DrawingHeight());
    return Capture(0, 0, DrawingWidth(), DrawingHeight());
  }
  // Clears to dark grey and runs `program`.
  CBitmap32 Draw(const std::string& program) {
    // The background is 40 in every channel, which is 0x282828, the value the later pixel checks
    // compare against.
    Value("draw_clear(make_color(40, 40, 40)); " + program);
    return Frame();
  }
};

// Every kind of shape, strip and fan, overlapping and half transparent,
// with a textured primitive among them.
constexpr const char* kScene = R"(
  draw_set_alpha(0.6);
  for (i = 0; i < 6; i += 1) {
    draw_set_color(make_color_hsv(i * 40, 255, 255));
    draw_circle(10 + i * 14, 12, 9, i mod 2);
    draw_rectangle(4 + i * 14, 24, 16 + i * 14, 36, i mod 2 == 0);
    draw_triangle(4 + i * 14, 40, 16 + i * 14, 42, 8 + i * 14, 60, i mod 3 == 0);
    draw_roundrect(2 + i * 14, 30, 20 + i * 14, 50, i mod 2);
    draw_line_color(0, i * 10, 95, 63 - i * 10, c_red, c_blue);
    draw_point(3 + i * 15, 62);
  }
  draw_set_alpha(1);
  draw_arrow(5, 5, 90, 55, 10);
  draw_healthbar(10, 52, 80, 58, 65, c_black, c_red, c_lime, 0, true, true);
  draw_primitive_begin_texture(pr_trianglestrip, global.tex);
  draw_vertex_texture(60, 10, 0, 0); draw_vertex_texture(60, 40, 0, 1);
  draw_vertex_texture(90, 10, 1, 0); draw_vertex_texture(90, 40, 1, 1);
  draw_primitive_end();
  draw_primitive_begin(pr_linestrip);
  for (i = 0; i < 12; i += 1) draw_vertex_color(i * 8, 30 + (i mod 2) * 8, c_white, 0.8);
  draw_primitive_end();
)";

TEST_F(GfxDraw, BatchedDrawingGivesThePixelsOfDrawingOneByOne) {
  // The 4 by 4 checker alternates white with a blue-grey, so the textured strip in the scene shows
  // whether texture coordinates agree between the two runs.
  CBitmap32 checker(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) checker.At(x, y) = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF2060A0u;
  const int32_t tex = CreateImageTexture(checker);
  Value("global.tex = " + std::to_string(tex));
  // The scene is drawn once without batching and once with it. The pixels must be equal and the
  // batched run must need fewer draw calls.
  Device()->SetBatching(false);
  const uint64_t before = Device()->DrawCalls();
  const CBitmap32 single = Draw(kScene);
  const uint64_t singleCalls = Device()->DrawCalls() - before;
  Device()->SetBatching(true);
  const uint64_t start = Device()->DrawCalls();
  const CBitmap32 batched = Draw(kScene);
  const uint64_t batchedCalls = Device()->DrawCalls() - start;
  EXPECT_EQ(batched, single);
  EXPECT_LT(batchedCalls, singleCalls);
  DeleteTexture(tex);
  // Shapes of one class in a row go to the GPU together.
  const uint64_t runStart = Device()->DrawCalls();
  // Circles, rectangles and triangles alternate 150 times here, yet the bound below holds. So
  // switching between these filled kinds doesn't end a batch.
  Draw("for (i = 0; i < 50; i += 1) { draw_circle(i, 20, 5, false); draw_rectangle(i, 0, i + 3, 9, false);"
       "draw_triangle(i, 40, i + 5, 40, i, 45, false) }");
  EXPECT_LE(Device()->DrawCalls() - runStart, 2u);  // the clear's batch aside
}

TEST_F(GfxDraw, FilledShapesCoverTheirPixelsExactly) {
  const CBitmap32 f = Draw("draw_set_color(c_white); draw_rectangle(2, 3, 6, 8, false); draw_point(20, 20);"
                           "draw_rectangle(30, 30, 40, 40, true)");
  auto white = [&](int x, int y) { return (f.At(x, y) & 0xFFFFFF) == 0xFFFFFF; };
  // The filled rectangle covers x 2 to 5 and y 3 to 7.
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(white(x, y), x >= 2 && x < 6 && y >= 3 && y < 8) << x << "," << y;
  // A point lights only its own pixel, and its neighbour to the right stays background.
  EXPECT_TRUE(white(20, 20));
  EXPECT_FALSE(white(21, 20));
  // The outline runs through both corners.
  EXPECT_TRUE(white(30, 30));
  EXPECT_TRUE(white(40, 35));
  EXPECT_FALSE(white(35, 35));
}

TEST_F(GfxDraw, BadArgumentsDrawNothingAndKeepTheDeviceUsable) {
  // This background-only frame is the reference for a pixel far from every call that follows.
  const CBitmap32 empty = Draw("");
  const CBitmap32 f = Draw(R"(
    draw_set_color(c_white);
    draw_circle(power(10, 300), 0, 5, false);
    draw_circle(10, 10, -5, false);
    draw_set_circle_precision(1000);
    draw_circle(sqrt(-1), 10, 5, false);
    draw_rectangle(-power(10, 308), -power(10, 308), power(10, 308), power(10, 308), true);
    draw_line(0, 0, power(10, 400), 5);
    draw_ellipse(0, 0, sqrt(-1), 10, false);
    draw_arrow(5, 5, 5, 5, 10);
    draw_arrow(0, 0, sqrt(-1), 1, 10);
    draw_healthbar(0, 0, 10, 10, sqrt(-1), c_red, c_red, c_red, 0, false, false);
    draw_set_alpha(3);
    draw_set_blend_mode_ext(100, -3);
    draw_primitive_begin(77); draw_vertex(1, 1); draw_primitive_end();
    draw_primitive_begin(pr_trianglelist); draw_vertex(1, 1); draw_vertex(5, 1); draw_primitive_end();
    draw_set_blend_mode(bm_normal);
  )");
  // Shapes at unreachable places are left out; the others drew nothing
  // visible or stayed within the target.
  EXPECT_EQ(f.At(90, 60), empty.At(90, 60));
  // Whatever the odd calls left, plain drawing still works afterwards.
  const CBitmap32 after = Draw("draw_set_color(c_lime); draw_rectangle(10, 10, 20, 20, false)");
  // Inside the lime square the colour is 0x00FF00. Just outside it the grey background is
  // unchanged, so no blend mode or alpha from the odd calls carried over.
  EXPECT_EQ(after.At(15, 15) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(after.At(25, 25) & 0xFFFFFF, 0x282828u);
}

TEST_F(GfxDraw, PathsDrawThroughThePrimitiveBuffer) {
  auto path = std::make_unique<CPath>();
  path->points = {{0, 0, 100}, {40, 0, 100}};
  path->closed = false;
  path->Recompute();
  const int32_t id = g_Paths.Append(std::move(path), "pth");
  // The path runs from (0,0) to (40,0) and is drawn offset by (10,20). So (30,20) lies on the line
  // and (30,21), one row below, keeps the background.
  const CBitmap32 f = Draw("draw_set_color(c_white); draw_path(" + std::to_string(id) + ", 10, 20, false)");
  EXPECT_EQ(f.At(30, 20) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(f.At(30, 21) & 0xFFFFFF, 0x282828u);
  EXPECT_EQ(g_DrawState.vertexCount, 11);  // 40 long: ten pieces of four
}

}  // namespace
