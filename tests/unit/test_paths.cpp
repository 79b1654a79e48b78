// Paths: the polyline computed from the defined points (straight and
// smooth, open and closed, the subdivision), positions along it, the edits
// and transformations, the line strip that draws it, the table operations
// and the path section.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "resources/Path_Main.h"
#include "runner/Runner_Format.h"
#include "runner/Support_Stream.h"

namespace {

struct XY {
  double x, y;
};

CPath MakePath(int32_t kind, bool closed, int32_t precision, const std::vector<records::PathPoint>& points) {
  records::PathData data;
  data.kind = kind;
  data.closed = closed;
  data.precision = precision;
  data.points = points;
  return CPath(data);
}

void ExpectComputed(const CPath& path, const std::vector<XY>& want) {
  const auto& got = path.ComputedPoints();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << "point " << i;
    EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << "point " << i;
  }
}

void ExpectPoint(const records::PathPoint& p, double x, double y, double speed) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.speed, speed, 1e-9);
}

const std::vector<records::PathPoint> kTriangle = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
const std::vector<records::PathPoint> kSquare = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}};

}  // namespace

TEST(PathPolyline, StraightClosedTriangleReturnsToItsStart) {
  CPath path = MakePath(0, true, 4, kTriangle);
  ExpectComputed(path, {{0, 0}, {100, 0}, {100, 100}, {0, 0}});
  EXPECT_NEAR(path.Length(), 200 + 100 * std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(path.Length(), 341.42, 0.005);
  EXPECT_DOUBLE_EQ(path.ComputedPoints()[2].distance, 200);

  path.SetClosed(false);
  ExpectComputed(path, {{0, 0}, {100, 0}, {100, 100}});
  EXPECT_DOUBLE_EQ(path.Length(), 200);
}

TEST(PathPolyline, SmoothOpenPathsKeepTheirEnds) {
  // Two points make no curve piece: just the ends.
  ExpectComputed(MakePath(1, false, 4, {{0, 0, 100}, {50, 80, 100}}), {{0, 0}, {50, 80}});
  // Precision 0 splits nothing, whatever the number of points.
  ExpectComputed(MakePath(1, false, 0, kSquare), {{0, 0}, {0, 100}});
  // One split: the start, the midpoint of the piece between the first legs'
  // midpoints (S + 2K + E) / 4, the end.
  ExpectComputed(MakePath(1, false, 1, kTriangle), {{0, 0}, {87.5, 12.5}, {100, 100}});
}

TEST(PathPolyline, SmoothClosedWithoutSplitsHasNoPoints) {
  CPath path = MakePath(1, true, 0, kSquare);
  EXPECT_TRUE(path.ComputedPoints().empty());
  EXPECT_EQ(path.Length(), 0);
  EXPECT_EQ(path.PositionAt(0.5), (PathPosition{0, 0, 100}));
  path.SetPrecision(1);
  // One midpoint per corner, then the first again.
  ExpectComputed(path, {{87.5, 12.5}, {87.5, 87.5}, {12.5, 87.5}, {12.5, 12.5}, {87.5, 12.5}});
}

TEST(PathPolyline, SmoothClosedSquareIsSymmetricAndRoundish) {
  CPath path = MakePath(1, true, 4, kSquare);
  const auto& pts = path.ComputedPoints();
  // Legs of 50 pixels halve at every level and stay above 4 through depth
  // 4: 15 points per corner, plus the closing point.
  ASSERT_EQ(pts.size(), 4u * 15u + 1u);
  EXPECT_DOUBLE_EQ(pts.back().x, pts.front().x);
  EXPECT_DOUBLE_EQ(pts.back().y, pts.front().y);
  // In curve order: along the first corner x and y both grow.
  for (size_t i = 1; i < 15; ++i) {
    EXPECT_GT(pts[i].x, pts[i - 1].x);
    EXPECT_GT(pts[i].y, pts[i - 1].y);
  }
  // A quarter turn about the centre maps corner k onto corner k + 1.
  for (size_t i = 0; i < 15; ++i) {
    for (size_t k = 0; k + 1 < 4; ++k) {
      const PathComputedPoint& a = pts[k * 15 + i];
      const PathComputedPoint& b = pts[(k + 1) * 15 + i];
      EXPECT_NEAR(b.x, 100 - a.y, 1e-9);
      EXPECT_NEAR(b.y, a.x, 1e-9);
    }
    EXPECT_NEAR(pts[i].speed, 100, 1e-9);
  }
  // Between the circle through the edge midpoints and the square's sides.
  EXPECT_GT(path.Length(), 2 * M_PI * 50);
  EXPECT_LT(path.Length(), 400);

  // At depth 8 the legs fall to 3.125 after four splits, where the
  // subdivision stops on its own: 31 points per corner.
  path.SetPrecision(8);
  EXPECT_EQ(path.ComputedPoints().size(), 4u * 31u + 1u);
}

TEST(PathPosition, InterpolatesPlaceAndSpeedAlongTheLength) {
  CPath path = MakePath(0, false, 4, {{0, 0, 100}, {200, 0, 50}});
  EXPECT_EQ(path.PositionAt(0.5), (PathPosition{100, 0, 75}));
  EXPECT_EQ(path.PositionAt(-1), (PathPosition{0, 0, 100}));
  EXPECT_EQ(path.PositionAt(7), (PathPosition{200, 0, 50}));
  EXPECT_EQ(path.PositionAt(std::nan("")), (PathPosition{0, 0, 100}));

  // On the triangle, 3/4 of 200 + 141.42 lies on the closing leg.
  CPath triangle = MakePath(0, true, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 0}});
  const double d = 0.75 * triangle.Length() - 200, f = d / (100 * std::sqrt(2.0));
  PathPosition p = triangle.PositionAt(0.75);
  EXPECT_NEAR(p.x, 100 - 100 * f, 1e-9);
  EXPECT_NEAR(p.y, 100 - 100 * f, 1e-9);
  EXPECT_NEAR(p.speed, 100 * f, 1e-9);
  // A leg of length 0 is passed over.
  CPath repeated = MakePath(0, false, 4, {{0, 0, 100}, {10, 0, 100}, {10, 0, 20}, {20, 0, 20}});
  EXPECT_EQ(repeated.PositionAt(0.5), (PathPosition{10, 0, 20}));

  EXPECT_EQ(CPath().PositionAt(0.3), (PathPosition{0, 0, 100}));
  EXPECT_EQ(MakePath(0, false, 4, {{5, 6, 70}}).PositionAt(0.3), (PathPosition{5, 6, 70}));
  EXPECT_EQ(MakePath(0, true, 4, {{5, 6, 70}}).PositionAt(0.3), (PathPosition{5, 6, 70}));
}

TEST(PathEdits, SettersClampAndIndicesOutsideDoNothing) {
  CPath path;
  path.SetPrecision(12);
  EXPECT_EQ(path.precision, 8);
  path.SetPrecision(-3);
  EXPECT_EQ(path.precision, 0);
  path.SetKind(1);
  EXPECT_EQ(path.kind, 1);
  path.SetKind(2);
  EXPECT_EQ(path.kind, 0);
  path.SetKind(-1);
  EXPECT_EQ(path.kind, 0);

  path.SetClosed(false);
  EXPECT_EQ(path.AddPoint(10, 0, 100), 0);
  EXPECT_EQ(path.AddPoint(20, 0, 100), 1);
  path.InsertPoint(2, 30, 0, 100);   // at count: appends
  path.InsertPoint(4, 99, 99, 100);  // beyond count: nothing
  path.InsertPoint(-1, 99, 99, 100);
  path.InsertPoint(0, 0, 0, 100);
  ASSERT_EQ(path.PointCount(), 4);
  ExpectComputed(path, {{0, 0}, {10, 0}, {20, 0}, {30, 0}});

  path.ChangePoint(1, 10, 10, 40);
  path.ChangePoint(4, 99, 99, 99);
  path.DeletePoint(2);
  path.DeletePoint(-1);
  path.DeletePoint(3);
  ASSERT_EQ(path.PointCount(), 3);
  ExpectPoint(path.Point(1), 10, 10, 40);
  ExpectPoint(path.Point(2), 30, 0, 100);
  ExpectPoint(path.Point(3), 0, 0, 1);
  ExpectPoint(path.Point(-1), 0, 0, 1);
  EXPECT_NEAR(path.Length(), std::sqrt(200.0) + std::sqrt(500.0), 1e-9);

  path.ClearPoints();
  EXPECT_EQ(path.PointCount(), 0);
  EXPECT_TRUE(path.ComputedPoints().empty());
  EXPECT_EQ(path.Length(), 0);
}

TEST(PathEdits, TransformationsAboutTheCentre) {
  const std::vector<records::PathPoint> start = {{0, 0, 100}, {100, 0, 50}, {100, 50, 25}};
  struct Case {
    const char* name;
    void (*apply)(CPath&);
    std::vector<XY> want;
  };
  const Case cases[] = {
      {"reverse", [](CPath& p) { p.Reverse(); }, {{100, 50}, {100, 0}, {0, 0}}},
      {"mirror", [](CPath& p) { p.Mirror(); }, {{100, 0}, {0, 0}, {0, 50}}},
      {"flip", [](CPath& p) { p.Flip(); }, {{0, 50}, {100, 50}, {100, 0}}},
      {"scale", [](CPath& p) { p.Scale(2, 0.5); }, {{-50, 12.5}, {150, 12.5}, {150, 37.5}}},
      {"shift", [](CPath& p) { p.Shift(5, -7); }, {{5, -7}, {105, -7}, {105, 43}}},
      // A quarter turn counter-clockwise on the screen (y down) about (50, 25).
      {"rotate", [](CPath& p) { p.Rotate(90); }, {{25, 75}, {25, -25}, {75, -25}}},
      {"rotate back", [](CPath& p) { p.Rotate(-90); }, {{75, -25}, {75, 75}, {25, 75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPath path = MakePath(0, false, 4, start);
    c.apply(path);
    ASSERT_EQ(path.PointCount(), 3);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(path.Point(i).x, c.want[static_cast<size_t>(i)].x, 1e-9);
      EXPECT_NEAR(path.Point(i).y, c.want[static_cast<size_t>(i)].y, 1e-9);
    }
    // The polyline follows the change.
    EXPECT_NEAR(path.ComputedPoints()[0].x, c.want[0].x, 1e-9);
  }
  // Speeds travel with their points.
  CPath reversed = MakePath(0, false, 4, start);
  reversed.Reverse();
  EXPECT_EQ(reversed.Point(0).speed, 25);
  // Without points the centre is (0, 0) and nothing breaks.
  CPath empty;
  empty.Rotate(45);
  empty.Mirror();
  EXPECT_EQ(empty.PointCount(), 0);
}

TEST(PathEdits, AppendAndCopy) {
  CPath a = MakePath(0, false, 4, {{0, 0, 100}, {10, 0, 100}});
  CPath b = MakePath(1, true, 2, {{50, 50, 30}});
  a.Append(b);
  ASSERT_EQ(a.PointCount(), 3);
  ExpectPoint(a.Point(2), 50, 50, 30);
  EXPECT_EQ(a.kind, 0);
  a.Append(a);
  ASSERT_EQ(a.PointCount(), 6);
  ExpectPoint(a.Point(5), 50, 50, 30);

  a.Copy(b);
  EXPECT_EQ(a.kind, 1);
  EXPECT_TRUE(a.closed);
  EXPECT_EQ(a.precision, 2);
  ASSERT_EQ(a.PointCount(), 1);
  EXPECT_EQ(a.ComputedPoints().size(), b.ComputedPoints().size());
}

TEST(PathDrawing, SamplesEveryFourPixelsFromTheGivenStart) {
  CPath path = MakePath(0, false, 4, {{0, 0, 100}, {100, 0, 100}});
  std::vector<PathPosition> strip = path.DrawPoints(10, 20, false);
  ASSERT_EQ(strip.size(), 26u);
  EXPECT_EQ(strip.front(), (PathPosition{10, 20, 100}));
  EXPECT_EQ(strip[1], (PathPosition{14, 20, 100}));
  EXPECT_EQ(strip.back(), (PathPosition{110, 20, 100}));
  strip = path.DrawPoints(10, 20, true);
  EXPECT_EQ(strip.front(), (PathPosition{0, 0, 100}));
  EXPECT_EQ(strip.back(), (PathPosition{100, 0, 100}));

  // 10 / 4 = 2.5 rounds to the even 2.
  EXPECT_EQ(MakePath(0, false, 4, {{0, 0, 100}, {10, 0, 100}}).DrawPoints(0, 0, true).size(), 3u);
  // Too short for a single segment: the start point alone.
  strip = MakePath(0, false, 4, {{3, 4, 100}, {5, 4, 100}}).DrawPoints(0, 0, false);
  ASSERT_EQ(strip.size(), 1u);
  EXPECT_EQ(strip[0], (PathPosition{0, 0, 100}));
  strip = CPath().DrawPoints(7, 8, false);
  ASSERT_EQ(strip.size(), 1u);
  EXPECT_EQ(strip[0], (PathPosition{7, 8, 100}));
}

class PathTable : public ::testing::Test {
protected:
  void SetUp() override { g_Paths.Clear(); }
  void TearDown() override { g_Paths.Clear(); }
};

TEST_F(PathTable, NewDuplicateAssignDelete) {
  EXPECT_EQ(NewPath(), 0);
  EXPECT_EQ(NewPath(), 1);
  EXPECT_EQ(g_Paths.Name(1), "__newpath1");
  CPath* first = g_Paths.Get(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->closed);
  EXPECT_EQ(first->precision, 4);
  first->AddPoint(0, 0, 100);
  first->AddPoint(30, 40, 100);

  EXPECT_EQ(DuplicatePath(0), 2);
  EXPECT_EQ(g_Paths.Name(2), "__newpath2");
  first->ClearPoints();
  ASSERT_EQ(g_Paths.Get(2)->PointCount(), 2);
  EXPECT_DOUBLE_EQ(g_Paths.Get(2)->Length(), 100);
  EXPECT_EQ(DuplicatePath(7), -1);

  EXPECT_TRUE(AssignPath(1, 2));
  EXPECT_EQ(g_Paths.Name(1), "__newpath1");
  EXPECT_DOUBLE_EQ(g_Paths.Get(1)->Length(), 100);
  EXPECT_TRUE(AssignPath(1, 1));
  EXPECT_EQ(g_Paths.Get(1)->PointCount(), 2);

  EXPECT_TRUE(DeletePath(0));
  EXPECT_FALSE(DeletePath(0));
  EXPECT_EQ(g_Paths.Name(0), "<undefined>");
  EXPECT_FALSE(AssignPath(1, 0));
  EXPECT_FALSE(AssignPath(3, 2));
  // An empty target slot gets a path first.
  EXPECT_TRUE(AssignPath(0, 2));
  ASSERT_NE(g_Paths.Get(0), nullptr);
  EXPECT_EQ(g_Paths.Get(0)->PointCount(), 2);
}

namespace {
CStream PathSection(int32_t sectionVersion, const records::PathData& path, int32_t recordVersion) {
  CStream record;
  records::WritePath(record, path);
  record.Seek(0);
  WriteInt(record, recordVersion);
  CStream s;
  WriteInt(s, sectionVersion);
  WriteInt(s, 2);
  WriteBool(s, false);
  WriteBool(s, true);
  WriteString(s, "pt_curve");
  s.WriteRaw(record.Data(), record.Size());
  s.Seek(0);
  return s;
}
}  // namespace

TEST_F(PathTable, SectionBuildsThePolylinesAsItReads) {
  records::PathData data;
  data.kind = 1;
  data.closed = false;
  data.precision = 1;
  data.points = kTriangle;
  CStream s = PathSection(format::kPathSectionVersion, data, records::kPathVersion);
  ASSERT_TRUE(ReadPathSection(s));
  EXPECT_EQ(g_Paths.Count(), 2);
  EXPECT_FALSE(g_Paths.Exists(0));
  EXPECT_EQ(g_Paths.Find("pt_curve"), 1);
  ExpectComputed(*g_Paths.Get(1), {{0, 0}, {87.5, 12.5}, {100, 100}});

  CStream wrongSection = PathSection(421, data, records::kPathVersion);
  EXPECT_FALSE(ReadPathSection(wrongSection));
  CStream wrongRecord = PathSection(format::kPathSectionVersion, data, 520);
  EXPECT_FALSE(ReadPathSection(wrongRecord));

  CStream cut = PathSection(format::kPathSectionVersion, data, records::kPathVersion);
  std::vector<uint8_t> bytes = cut.TakeBytes();
  bytes.resize(bytes.size() - 5);
  CStream truncated(std::move(bytes));
  EXPECT_THROW(ReadPathSection(truncated), EStreamError);
}
