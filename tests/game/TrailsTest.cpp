// Trails: the grid of a ribbon's recent points, newest first, and the strip that draws it, read
// from the vertices that reach the batch.
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using harness::Value;

// Checks the trail scripts through a game room shared by the tests, looking both at the data they
// keep and at the geometry they produce. A trail is a grid whose column 0 holds the point count in
// row 0 and the capacity in row 1; the points follow from column 1, x above y, newest first.
// Trails are built oldest point first, because creation stores one point and each accepted update
// puts a newer one before it. The drawing tests capture the batches of a single draw call and
// compare its strip, two vertices to a point.
constexpr int kScarfShader = 5;

// A vertex of the game's position-and-texture format.
struct RibbonVertex {
    // Captured vertices are read as this type, so the order and size of these four floats must
    // match the batch's vertex format.
    float x, y, u, v;
};

class TrailsTest : public SharedPlayerRoomTest {
protected:
    void TearDown() override {
        // The room outlives a single test, so grids left here would stay allocated in it.
        for (const Value& trail : trails_) Call("trail_destroy", {trail});
    }

    static Value Num(double number) { return PlayerRoom::Num(number); }
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }
    // Registers the trail for TearDown, so tests must not destroy it themselves.
    Value Make(double points, double x, double y) {
        trails_.push_back(Call("trail_create", {Num(points), Num(x), Num(y)}));
        return trails_.back();
    }
    static double Cell(const Value& trail, int column, int row) {
        return Call("ds_grid_get", {trail, Num(column), Num(row)}).Number();
    }
    static bool Update(const Value& trail, double x, double y) {
        return Call("trail_update", {trail, Num(x), Num(y)}).Number() != 0;
    }
    // The strip of one trail_draw call under the scarf shader.
    static std::vector<RibbonVertex> Draw(const Value& trail, double startWidth, double endWidth) {
        Call("shader_set", {Num(kScarfShader)});
        BatchCapture capture;
        Call("trail_draw", {trail, Num(startWidth), Num(endWidth)});
        std::vector<RibbonVertex> strip;
        for (const CapturedBatch& batch : capture.Take()) {
            // Only triangle strips count as ribbon; batches of other kinds caught in the capture
            // are skipped.
            if (batch.kind != PRIMITIVE_TRIANGLE_STRIP) continue;
            for (int32_t i = 0; i < batch.count; ++i) strip.push_back(batch.At<RibbonVertex>(i));
        }
        Call("shader_reset");
        return strip;
    }

    std::vector<Value> trails_;
};

TEST_F(TrailsTest, ATrailNeedsTwoPointsAndMakesNoGridWithFewer) {
    // Creating and freeing a grid shows which id the next grid will get. A refused trail that
    // still allocated one would take that id, and the later grid would get another.
    const Value probe = Call("ds_grid_create", {Num(1), Num(1)});
    Call("ds_grid_destroy", {probe});
    for (const double points : {1.0, 0.0, -3.0}) {
        EXPECT_EQ(Call("trail_create", {Num(points), Num(0), Num(0)}).Number(), 0) << points;
    }
    const Value next = Call("ds_grid_create", {Num(1), Num(1)});
    EXPECT_EQ(next.Number(), probe.Number()) << "no grid was taken in between";
    Call("ds_grid_destroy", {next});
}

TEST_F(TrailsTest, UpdatesKeepTheLatestPointsNewestFirstAndRefuseARepeatOfTheNewest) {
    const Value trail = Make(2, 1, 1);
    EXPECT_EQ(Cell(trail, 0, 0), 1);
    EXPECT_EQ(Cell(trail, 0, 1), 2);
    EXPECT_TRUE(Update(trail, 2, 2));
    EXPECT_TRUE(Update(trail, 3, 3));
    EXPECT_TRUE(Update(trail, 4, 5));
    // Column 0 reads count 2, capacity 2. The points (1, 1) and (2, 2) have dropped off the end.
    const double held[][2] = {{2, 2}, {4, 5}, {3, 3}};
    for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(Cell(trail, column, 0), held[column][0]) << column;
        EXPECT_EQ(Cell(trail, column, 1), held[column][1]) << column;
    }
    EXPECT_FALSE(Update(trail, 4, 5));
    EXPECT_EQ(Cell(trail, 1, 0), 4);
    EXPECT_EQ(Cell(trail, 2, 0), 3);
    EXPECT_TRUE(Update(trail, 3, 3)) << "an older point may come again";
    EXPECT_EQ(Cell(trail, 1, 1), 3);
    EXPECT_EQ(Cell(trail, 2, 1), 5);
}

TEST_F(TrailsTest, AMoveShiftsOnlyThePointsInUse) {
    const Value trail = Make(4, 10, 20);
    Call("trail_move", {trail, Num(2), Num(-3)});
    EXPECT_EQ(Cell(trail, 1, 0), 12);
    EXPECT_EQ(Cell(trail, 1, 1), 17);
    // Columns 2 to 4 are spare capacity and must stay zero; shifting them too would leave 2 and -3
    // there.
    for (int column = 2; column <= 4; ++column) {
        EXPECT_EQ(Cell(trail, column, 0), 0) << column;
        EXPECT_EQ(Cell(trail, column, 1), 0) << column;
    }
    EXPECT_EQ(Cell(trail, 0, 0), 1) << "the count stays";
    EXPECT_EQ(Cell(trail, 0, 1), 4) << "the capacity stays";
}

TEST_F(TrailsTest, AStraightTrailDrawsAStripWideningFromNewestToOldest) {
    const Value trail = Make(2, 10, 0);
    ASSERT_TRUE(Update(trail, 0, 0));
    const std::vector<RibbonVertex> strip = Draw(trail, 4, 6);
    // Half the width goes to each side: 2 at the newest point, 3 at the oldest. Here u runs along
    // the ribbon and v across it.
    const RibbonVertex expected[] = {{0, -2, 0, 0}, {0, 2, 0, 1}, {10, -3, 1, 0}, {10, 3, 1, 1}};
    ASSERT_EQ(strip.size(), std::size(expected));
    for (size_t i = 0; i < strip.size(); ++i) {
        EXPECT_NEAR(strip[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(strip[i].y, expected[i].y, 1e-4) << i;
        EXPECT_EQ(strip[i].u, expected[i].u) << i;
        EXPECT_EQ(strip[i].v, expected[i].v) << i;
    }
    const Value single = Make(3, 0, 0);
    EXPECT_EQ(Call("trail_draw", {single, Num(4), Num(6)}).Number(), 0) << "one point draws nothing";
}

// At a bend the ribbon lies across the heading that halves the turn: headings 350 and 10 give the
// normal of a run along +x, and a path turning straight back gives the normal 180.
TEST_F(TrailsTest, AMiddlePointLiesAcrossTheHalvingHeading) {
    const double kRad = 3.14159265358979323846 / 180;
    const struct {
        // A plain average of 350 and 10 is 180, which would turn the normal to 270 and swap the
        // ribbon's two sides.
        const char* what;
        double inHeading, outHeading, normal;
    } kCases[] = {{"across zero", 350, 10, 90}, {"turning back", 0, 180, 180}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Headings run counterclockwise while y grows downward, hence the negated sine.
        const double mx = 10 * std::cos(c.inHeading * kRad), my = -10 * std::sin(c.inHeading * kRad);
        const double ox = mx + 5 * std::cos(c.outHeading * kRad), oy = my - 5 * std::sin(c.outHeading * kRad);
        const Value trail = Make(3, ox, oy);
        ASSERT_TRUE(Update(trail, mx, my));
        ASSERT_TRUE(Update(trail, 0, 0));
        const std::vector<RibbonVertex> strip = Draw(trail, 4, 7);
        ASSERT_EQ(strip.size(), 6u);
        // Width follows the distance along the path: the middle point is 10 of 15 units in, so the
        // width is 4 + 3 * 10 / 15 = 6 and the half is 3.
        const double half = (4 + 3 * 10.0 / 15) / 2;
        // Vertices 2 and 3 belong to the middle point. When turning back from (10, 0), they lie at
        // x = 7 and x = 13.
        EXPECT_NEAR(strip[2].x, mx + half * std::cos(c.normal * kRad), 1e-4);
        EXPECT_NEAR(strip[2].y, my - half * std::sin(c.normal * kRad), 1e-4);
        EXPECT_NEAR(strip[3].x, mx - half * std::cos(c.normal * kRad), 1e-4);
        EXPECT_NEAR(strip[3].y, my + half * std::sin(c.normal * kRad), 1e-4);
        EXPECT_NEAR(strip[2].u, 10.0 / 15, 1e-6);
    }
}

}  // namespace
