// Paths made and changed in code: the computed polyline of straight and smooth paths, positions
// along it, the edits and transforms, the path table's indices and names, and the line strip a
// path draws.
#include "graphics/drawing/DrawState.h"
#include "runtime/ReportCapture.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// True when some line contains the text, so a test can look for a message without matching what
// stands around it.
bool HasLine(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The tests work on two sorts of path: entries of the shared path table, and local CPath values
// built by Made, which never enter the table.
class PathTest : public ::testing::Test {
protected:
    // The table outlives a test, and the tests expect exact indices such as 0 and names such as
    // "__newpath1", so each one has to leave it empty.
    void TearDown() override { Path_FreeAll(); }

    // Kind, precision and closedness go in before the points, so the polyline computed after the
    // last AddPoint already follows all of them.
    static CPath Made(std::vector<CPathPoint> points, bool closed, int32_t kind = kPathKindStraight,
                      int32_t precision = 4) {
        CPath path;
        path.SetKind(kind);
        path.SetPrecision(precision);
        path.SetClosed(closed);
        for (const CPathPoint& p : points) path.AddPoint(p.x, p.y, p.speed);
        return path;
    }

    // The strips a path draws: the vertex count of each.
    static std::vector<int32_t> Strips(const CPath& path, float x = 0, float y = 0, bool absolute = true) {
        // The capture has to stand before Draw is called; a path with nothing to draw gives an
        // empty vector.
        BatchCapture capture;
        path.Draw(x, y, absolute);
        std::vector<int32_t> counts;
        for (const CapturedBatch& batch : capture.Take()) {
            EXPECT_EQ(batch.kind, PRIMITIVE_LINE_STRIP);
            counts.push_back(batch.count);
        }
        return counts;
    }
};

TEST_F(PathTest, ANewPathIsAnEmptyClosedStraightOneNamedAfterItsIndex) {
    // This one takes index 0. With the second at index 1, the name check shows that the number in
    // the name follows the index.
    Path_Add();
    const int32_t index = Path_Add();
    EXPECT_EQ(index, 1);
    EXPECT_STREQ(Path_GetName(index), "__newpath1");
    const CPath& path = *Path_Get(index);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetKind(), kPathKindStraight);
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetLength(), 0);
    // With no points there is nothing to interpolate: the answer is the origin at speed 100, not a
    // speed of 0.
    const PathPosition at = path.GetPosition(0.5f);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(at.speed, 100);
}

// A straight path computes to its own points, plus a copy of the first when closed: 3 + 1 = 4. An
// open smooth path computes to its two ends plus the points of its curves, and one curve of
// precision p adds at most 2^p - 1, so precision 4 gives 2 + 15 = 17.
TEST_F(PathTest, ComputedPointsAndLengths) {
    const std::vector<CPathPoint> triangle = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
    struct Case {
        const char* name;
        CPath path;
        int32_t computed;
        // 0 leaves the length unchecked, as in most of the smooth rows.
        float length;
    };
    // The closed triangle measures 100 + 100 + 141.42. Two points make no curve, so the smooth
    // line is just its ends, 50 apart by the 30-40-50 triangle. A single smooth point serves as
    // both ends, hence 2. The small curve runs from (3, 0) about (6, 0) to (6, 3): its midpoint is
    // added and neither half is split again, which gives 3 at precision 8 too.
    const Case cases[] = {
        {"straight closed triangle", Made(triangle, true), 4, 200 + std::sqrt(20000.0f)},
        {"straight open triangle", Made(triangle, false), 3, 200},
        {"smooth open line", Made({{0, 0, 100}, {30, 40, 100}}, false, kPathKindSmooth), 2, 50},
        {"smooth open single point", Made({{7, 9, 100}}, false, kPathKindSmooth), 2, 0},
        // One curve: precision 0 adds none of its points, 1 its midpoint, 4 all 15.
        {"smooth precision 0", Made(triangle, false, kPathKindSmooth, 0), 2, 0},
        {"smooth precision 1", Made(triangle, false, kPathKindSmooth, 1), 3, 0},
        {"smooth precision 4", Made(triangle, false, kPathKindSmooth, 4), 17, 0},
        // Control points within 4 pixels of the curve's ends stop the splitting at once.
        {"small smooth curve at precision 8", Made({{0, 0, 100}, {6, 0, 100}, {6, 6, 100}}, false, kPathKindSmooth, 8), 3, 0},
        // No curve point to close on: nothing at all.
        {"smooth closed precision 0", Made(triangle, true, kPathKindSmooth, 0), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.path.GetComputedCount(), c.computed) << c.name;
        if (c.length > 0) {
            EXPECT_NEAR(c.path.GetLength(), c.length, 0.01) << c.name;
        }
    }
    // The midpoint of the curve from (50, 0) about (100, 0) to (100, 50), between the ends.
    const CPath one = Made(triangle, false, kPathKindSmooth, 1);
    // The midpoint is 50/4 + 100/2 + 100/4 = 87.5 across and 12.5 down. It lies 88.39 pixels from
    // either end, so half of the path's length falls right on it.
    EXPECT_NEAR(one.GetX(0.5f), 87.5f, 1.5f);
    EXPECT_FLOAT_EQ(one.GetX(1), 100);
    EXPECT_FLOAT_EQ(one.GetY(1), 100);
    const CPath single = Made({{7, 9, 100}}, false, kPathKindSmooth);
    // Both computed points are (7, 9), so the path has no length and either end must still answer
    // that point.
    EXPECT_EQ(single.GetX(1), 7);
    EXPECT_EQ(single.GetY(0), 9);
}

TEST_F(PathTest, ASmoothCurveStaysInsideItsControlTriangleAndReachesItsEnds) {
    const CPath path = Made({{0, 0, 100}, {100, 0, 100}, {100, 100, 0}}, false, kPathKindSmooth, 8);
    // A full split at precision 8 would give 255 curve points and the two ends, 257. Fewer are
    // expected because splitting stops early where the pieces get small.
    EXPECT_LT(path.GetComputedCount(), 257);
    float previousX = 0;
    for (int i = 0; i <= 20; ++i) {
        const PathPosition p = path.GetPosition(float(i) / 20);
        // The curve bends towards the corner (100, 0), so x never runs backwards and stays at or
        // above y. The 0.001 allows for float rounding.
        EXPECT_GE(p.x, previousX - 0.001f) << i;
        EXPECT_GE(p.x, p.y - 0.001f) << "above the diagonal: " << i;
        previousX = p.x;
    }
    // The last point has speed 0 and the others 100, so exactly 0 here means the path ends on the
    // point itself and not on the curve before it.
    EXPECT_FLOAT_EQ(path.GetSpeed(1), 0);
}

TEST_F(PathTest, AClosedSmoothPathOfPrecisionZeroAnswersAsAnEmptyPath) {
    // A closed smooth path has no ends of its own, only curve points, and precision 0 adds none.
    // Its three points remain, yet the speed answered below is the empty path's 100 and not their
    // 50.
    const CPath path = Made({{10, 10, 50}, {90, 10, 50}, {50, 80, 50}}, true, kPathKindSmooth, 0);
    EXPECT_EQ(path.GetLength(), 0);
    for (float t : {0.0f, 0.5f, 1.0f}) {
        const PathPosition p = path.GetPosition(t);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(p.y, 0);
        EXPECT_EQ(p.speed, 100);
    }
    EXPECT_TRUE(Strips(path).empty());
}

TEST_F(PathTest, PositionsInterpolateByDistance) {
    const CPath line = Made({{0, 0, 100}, {100, 0, 50}}, false);
    const PathPosition half = line.GetPosition(0.5f);
    EXPECT_FLOAT_EQ(half.x, 50);
    EXPECT_FLOAT_EQ(half.y, 0);
    // Speed is interpolated like the coordinates: halfway between 100 and 50.
    EXPECT_FLOAT_EQ(half.speed, 75);
    // Outside 0..1, and NaN, the ends.
    EXPECT_FLOAT_EQ(line.GetX(-3), 0);
    EXPECT_FLOAT_EQ(line.GetX(7), 100);
    EXPECT_FLOAT_EQ(line.GetX(std::nanf("")), 0);
    // A repeated point makes a segment of no length, never a division by zero.
    const CPath repeated = Made({{0, 0, 100}, {0, 0, 20}, {10, 0, 100}}, false);
    // The whole length of 10 lies in the second segment, so half of it is x = 5.
    EXPECT_FLOAT_EQ(repeated.GetX(0.5f), 5);
    // Just past the start, next to the segment of no length, where dividing by that length would
    // give NaN.
    EXPECT_FALSE(std::isnan(repeated.GetSpeed(0.0001f)));
}

// An unknown kind falls back to straight, so 7 becomes 0 and not the nearest kind, while precision
// is clamped to 0..8. This holds for the setters; a path loaded from the data file keeps the
// values stored there.
TEST_F(PathTest, KindAndPrecisionAreKeptInRange) {
    const struct {
        int32_t given, kind;
    } kinds[] = {{0, 0}, {1, 1}, {7, 0}, {-1, 0}};
    for (const auto& k : kinds) {
        CPath path;
        path.SetKind(k.given);
        EXPECT_EQ(path.GetKind(), k.kind) << k.given;
    }
    const struct {
        int32_t given, precision;
    } precisions[] = {{0, 0}, {5, 5}, {8, 8}, {12, 8}, {-3, 0}};
    for (const auto& p : precisions) {
        CPath path;
        path.SetPrecision(p.given);
        EXPECT_EQ(path.GetPrecision(), p.precision) << p.given;
    }
}

TEST_F(PathTest, PointEditsRecomputeAndIgnoreIndicesOutOfRange) {
    CPath path = Made({{0, 0, 100}, {10, 0, 100}}, false);
    // The answer is the index of the new point, 2 in a path that held two.
    EXPECT_EQ(path.AddPoint(10, 10, 100), 2);
    EXPECT_FLOAT_EQ(path.GetLength(), 20);
    path.InsertPoint(1, 0, 10, 100);  // (0,0) (0,10) (10,0) (10,10)
    EXPECT_NEAR(path.GetLength(), 10 + std::sqrt(200.0f) + 10, 0.001);
    // Moving the inserted point onto (0, 0) and deleting the old first one brings back the three
    // points from before the insertion, so the length is 20 again.
    path.ChangePoint(1, 0, 0, 100);
    path.DeletePoint(0);  // (0,0) (10,0) (10,10)
    EXPECT_FLOAT_EQ(path.GetLength(), 20);
    // Three points are left, so 3 is the first index out of range for a change or a deletion.
    for (int32_t bad : {-1, 3, 99}) {
        path.ChangePoint(bad, 500, 500, 100);
        path.DeletePoint(bad);
    }
    path.InsertPoint(4, 500, 500, 100);
    path.InsertPoint(-1, 500, 500, 100);
    EXPECT_EQ(path.GetPointCount(), 3);
    // A point at (500, 500) would show in the length had any of the refused edits got through.
    EXPECT_FLOAT_EQ(path.GetLength(), 20);
    // A point out of range reads as all zeros, speed included, unlike the speed of 100 that an
    // empty path's position gives.
    const CPathPoint outside = path.GetPoint(3);
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.speed, 0);
    // Reversed, the points are (10, 10) (10, 0) (0, 0); the shift then makes them (15, 5) (15, -5)
    // (5, -5).
    path.Reverse();
    EXPECT_EQ(path.GetPoint(0).y, 10);
    path.Shift(5, -5);
    EXPECT_EQ(path.GetPoint(0).x, 15);
    EXPECT_EQ(path.GetPoint(0).y, 5);
    // Source and target are the same list here, so the append must copy just the three points it
    // began with. The joining segment from (5, -5) back to (15, 5) adds the root of 200.
    path.Append(path);
    EXPECT_EQ(path.GetPointCount(), 6);
    EXPECT_FLOAT_EQ(path.GetLength(), 20 + std::sqrt(200.0f) + 20);
}

TEST_F(PathTest, TransformsKeepTheCentreAndClearDoesNotRecompute) {
    // A square of side 20 about the centre (20, 30), with a perimeter of 80.
    const std::vector<CPathPoint> square = {{10, 20, 100}, {30, 20, 100}, {30, 40, 100}, {10, 40, 100}};
    struct Case {
        const char* name;
        void (*transform)(CPath&);
        CPathPoint first;  // where (10, 20) goes
        float length;
    };
    // From the centre, the first point lies at (-10, -10). Rotating by 90 takes it to (-10, 10),
    // which is anti-clockwise on screen with y down; flipping negates y, mirroring negates x, and
    // scaling by 2 gives (-20, -20), which is (0, 10) on the path.
    const Case cases[] = {
        {"rotate 90", [](CPath& p) { p.Rotate(90); }, {10, 40, 100}, 80},
        {"flip", [](CPath& p) { p.Flip(); }, {10, 40, 100}, 80},
        {"mirror", [](CPath& p) { p.Mirror(); }, {30, 20, 100}, 80},
        {"scale 2", [](CPath& p) { p.Scale(2, 2); }, {0, 10, 100}, 160},
    };
    for (const Case& c : cases) {
        CPath path = Made(square, true);
        c.transform(path);
        const PathPosition centre = path.GetCentre();
        EXPECT_NEAR(centre.x, 20, 0.001) << c.name;
        EXPECT_NEAR(centre.y, 30, 0.001) << c.name;
        EXPECT_NEAR(path.GetPoint(0).x, c.first.x, 0.001) << c.name;
        EXPECT_NEAR(path.GetPoint(0).y, c.first.y, 0.001) << c.name;
        EXPECT_EQ(path.GetPoint(0).speed, 100) << c.name;
        EXPECT_NEAR(path.GetLength(), c.length, 0.01) << c.name << ": recomputed";
    }
    // Kind, closedness and precision all differ from those of a new path, so the checks below can
    // tell keeping them from resetting them.
    CPath cleared = Made(square, false, kPathKindSmooth, 6);
    cleared.Clear();
    EXPECT_EQ(cleared.GetPointCount(), 0);
    EXPECT_EQ(cleared.GetComputedCount(), 0);
    EXPECT_EQ(cleared.GetLength(), 0);
    EXPECT_EQ(cleared.GetKind(), kPathKindSmooth);
    EXPECT_FALSE(cleared.GetClosed());
    EXPECT_EQ(cleared.GetPrecision(), 6);
    // With no points to take a centre from, the answer is 0.
    EXPECT_EQ(CPath().GetCentre().x, 0);
}

TEST_F(PathTest, TheTableKeepsIndicesOfDeletedPathsEmpty) {
    // The declarators run in order, so a is 0 and b is 1.
    const int32_t a = Path_Add(), b = Path_Add();
    Path_Get(a)->AddPoint(3, 4, 100);
    ASSERT_TRUE(Path_Delete(b));
    EXPECT_FALSE(Path_Delete(b));
    EXPECT_FALSE(Path_Exists(b));
    EXPECT_STREQ(Path_GetName(b), "<undefined>");
    EXPECT_EQ(Path_Find("__newpath1"), -1);
    EXPECT_EQ(Path_Find("__newpath0"), a);
    EXPECT_EQ(Path_Count(), 1);
    EXPECT_EQ(Path_Add(), 2) << "a deleted index is not reused";

    // The copy is named after its own index, not after its source.
    const int32_t copy = Path_Duplicate(a);
    EXPECT_EQ(copy, 3);
    EXPECT_STREQ(Path_GetName(copy), "__newpath3");
    EXPECT_EQ(Path_Get(copy)->GetPoint(0).y, 4);
    // Below the table, a deleted slot and past the end are all refused alike.
    for (int32_t bad : {-1, b, 99}) EXPECT_EQ(Path_Duplicate(bad), -1) << bad;

    // Assigning into the deleted slot makes a path there, under no name.
    ASSERT_TRUE(Path_Assign(b, a));
    EXPECT_EQ(Path_Get(b)->GetPoint(0).x, 3);
    // Both sides must lie within the table. A deleted slot is accepted as the target, as above,
    // but refused as the source, as below.
    EXPECT_FALSE(Path_Assign(99, a));
    EXPECT_FALSE(Path_Assign(a, 99));
    ASSERT_TRUE(Path_Delete(copy));
    EXPECT_FALSE(Path_Assign(a, copy));

    ReportCapture reports;
    // Refused with a report, and the path keeps its point.
    EXPECT_FALSE(Path_Assign(a, a));
    EXPECT_TRUE(HasLine(reports.Lines(), "ERROR: Can not assign a path to itself!"));
    EXPECT_EQ(Path_Get(a)->GetPointCount(), 1);

    Path_FreeAll();
    EXPECT_EQ(Path_Count(), 0);
    // Freeing the table also starts the indices again from 0, unlike deleting single paths.
    EXPECT_EQ(Path_Add(), 0);
}

TEST_F(PathTest, APathDrawsAStripOfAVertexAboutEveryFourPixels) {
    struct Case {
        const char* name;
        CPath path;
        std::vector<int32_t> strips;
    };
    // The length is divided by 4 and rounded, with halves going to the even number: 2 gives 0.5
    // and so 0, 6 gives 1.5 and so 2, 10 gives 2.5 and so 2. An open path draws that many
    // vertices; a closed one draws one more to meet its start.
    const Case cases[] = {
        {"length 2 rounds to no vertex", Made({{0, 0, 100}, {2, 0, 100}}, false), {}},
        {"length 6 open: 2 vertices (1.5 rounds to even)", Made({{0, 0, 100}, {6, 0, 100}}, false), {2}},
        {"length 6 closed: 2 segments", Made({{0, 0, 100}, {3, 0, 100}}, true), {3}},
        {"length 10 open: 2.5 rounds to even", Made({{0, 0, 100}, {10, 0, 100}}, false), {2}},
        {"empty path", CPath(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Strips(c.path), c.strips) << c.name;
}

TEST_F(PathTest, AStripStartsAtTheGivenPlaceUnlessAbsoluteAndEndsClosedWhereItBegan) {
    // The draw colour is global, so it is put back at the end for the tests that follow.
    const uint32_t savedColour = g_DrawState.colour;
    g_DrawState.colour = 0x80FF0000;
    const CPath square = Made({{10, 10, 100}, {30, 10, 100}, {30, 30, 100}, {10, 30, 100}}, true);
    for (const bool absolute : {true, false}) {
        BatchCapture capture;
        square.Draw(absolute ? 0 : 50, absolute ? 0 : 60, absolute);
        const std::vector<CapturedBatch>& batches = capture.Take();
        // Asserted, because the next line indexes the first batch.
        ASSERT_EQ(batches.size(), 1u);
        const CapturedBatch& strip = batches[0];
        ASSERT_EQ(strip.count, 21) << "80 pixels: 20 steps and the closing vertex";
        EXPECT_EQ(strip.texture, nullptr);
        // A relative draw moves the path so that its first point (10, 10) lands on the given (50,
        // 60), a shift of (40, 50).
        const float ox = absolute ? 0 : 40, oy = absolute ? 0 : 50;
        const VertexColour first = strip.At<VertexColour>(0), fifth = strip.At<VertexColour>(5);
        const VertexColour last = strip.At<VertexColour>(20);
        EXPECT_FLOAT_EQ(first.x, 10 + ox);
        EXPECT_FLOAT_EQ(first.y, 10 + oy);
        // Vertices are 4 pixels apart, so the fifth step is 20 pixels along, at the corner (30,
        // 10).
        EXPECT_NEAR(fifth.x, 30 + ox, 0.001);
        EXPECT_NEAR(fifth.y, 10 + oy, 0.001);
        EXPECT_NEAR(last.x, first.x, 0.01);
        EXPECT_NEAR(last.y, first.y, 0.01);
        EXPECT_EQ(first.colour, 0x80FF0000u);
    }
    g_DrawState.colour = savedColour;
}

// Far too long for one reservation in the batch: a coarser strip, not an overrun or a failure.
TEST_F(PathTest, AHugePathDrawsTheMostVerticesOneReservationHolds) {
    // The number of vertices that fit in the largest single reservation. A closed strip reaches it
    // with its closing vertex; an open one has no such vertex and stops one short.
    const int32_t most = GR_VertexBuilder_Max_Bytes() / int32_t(sizeof(VertexColour));
    EXPECT_EQ(Strips(Made({{0, 0, 100}, {1e18f, 0, 100}}, true)), std::vector<int32_t>{most});
    EXPECT_EQ(Strips(Made({{0, 0, 100}, {1e18f, 0, 100}}, false)), std::vector<int32_t>{most - 1});
    // The two ends are 6e38 apart, more than a float can hold, so the length is infinite and
    // nothing is drawn.
    EXPECT_EQ(Strips(Made({{-3e38f, 0, 100}, {3e38f, 0, 100}}, false)), std::vector<int32_t>{}) << "infinite length";
}

}  // namespace
