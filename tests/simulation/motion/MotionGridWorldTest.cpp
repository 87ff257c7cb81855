// Motion-planning grids over a room's instances: the cells an instance blocks, and routes through
// a maze of walls.
#include "simulation/motion/MotionWorld.h"
#include "simulation/paths/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// The grid's cells as rows of text: '#' blocked, '.' free.
std::vector<std::string> Rows(int32_t grid, int32_t horizontal, int32_t vertical) {
    std::vector<std::string> rows(size_t(vertical), std::string(size_t(horizontal), '.'));
    for (int32_t v = 0; v < vertical; ++v)
        for (int32_t h = 0; h < horizontal; ++h)
            if (MotionGrid_GetCell(grid, h, v) == -1) rows[size_t(v)][size_t(h)] = '#';
    return rows;
}

using MotionGridWorldTest = MotionWorld;

TEST_F(MotionGridWorldTest, AnInstanceBlocksTheCellsItCovers) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        bool wholePixels;
        int32_t sprite;
        float x, y;
        bool precise;
        std::vector<std::string> rows;
    } cases[] = {
        {"a box on cell borders", false, 0, 16, 16, false, {"....", ".#..", "....", "...."}},
        {"a box a pixel over", false, 0, 17, 16, false, {"....", ".##.", "....", "...."}},
        {"whole pixels: a box on cell borders", true, 0, 16, 16, false, {"....", ".#..", "....", "...."}},
        // Its last pixel column and row, 32, lie in the next cells: with whole pixels nothing is
        // taken off the box's far edges.
        {"whole pixels: a box of 17", true, 1, 16, 16, false, {"....", ".##.", ".##.", "...."}},
        {"a mask under its whole box", false, 2, 0, 0, false, {"##..", "##..", "....", "...."}},
        {"a mask tested precisely", false, 2, 0, 0, true, {"#...", "....", "....", "...."}},
        {"half a cell left of the grid", false, 0, -8, 0, false, {"#...", "....", "....", "...."}},
        {"far outside the room", false, 0, -3e38f, 3e38f, false, {"....", "....", "....", "...."}},
        {"nowhere", false, 0, nan, nan, false, {"....", "....", "....", "...."}},
    };
    CInstance* block = StartRoom({{kGhost, 0, 0}})[0];
    for (const auto& c : cases) {
        g_GameOptions.wholePixelCollision = c.wholePixels;
        block->SetSpriteIndex(c.sprite);
        block->SetPosition(c.x, c.y);
        block->ComputeBoundingBox(true);
        const int32_t grid = MotionGrid_Create(0, 0, 4, 4, 16, 16);
        MotionGrid_AddInstance(grid, block, c.precise);
        EXPECT_EQ(Rows(grid, 4, 4), c.rows) << c.what;
        MotionGrid_Destroy(grid);
    }
}

TEST_F(MotionGridWorldTest, RoutesThroughAMazeOfWallsPassCellCentres) {
    // Five columns and four rows of 16 x 16; walls down the middle column but for its last row.
    std::vector<std::array<int32_t, 3>> placed = {{kWall, 32, 0}, {kWall, 32, 16}, {kWall, 32, 32}};
    const std::vector<CInstance*> walls = StartRoom(placed);
    const int32_t grid = MotionGrid_Create(0, 0, 5, 4, 16, 16);
    for (CInstance* wall : walls) MotionGrid_AddInstance(grid, wall, false);
    EXPECT_EQ(Rows(grid, 5, 4), (std::vector<std::string>{"..#..", "..#..", "..#..", "....."}));

    struct Point {
        float x, y;
    };
    const struct {
        bool diagonal;
        std::vector<Point> route;
    } cases[] = {
        // Down the first column, since the walk back from the goal takes left neighbours first.
        {false, {{4, 6}, {8, 24}, {8, 40}, {8, 56}, {24, 56}, {40, 56}, {56, 56}, {70, 60}}},
        // One step to (1, 1) across the start's corner, then down and round the wall's end.
        {true, {{4, 6}, {24, 24}, {24, 40}, {24, 56}, {40, 56}, {56, 56}, {70, 60}}},
    };
    for (const auto& c : cases) {
        CPath path;
        ASSERT_TRUE(MotionGrid_Path(grid, path, 4, 6, 70, 60, c.diagonal)) << c.diagonal;
        ASSERT_EQ(path.GetPointCount(), int32_t(c.route.size())) << c.diagonal;
        for (int32_t i = 0; i < path.GetPointCount(); ++i) {
            const CPathPoint point = path.GetPoint(i);
            EXPECT_EQ(point.x, c.route[size_t(i)].x) << c.diagonal << " point " << i;
            EXPECT_EQ(point.y, c.route[size_t(i)].y) << c.diagonal << " point " << i;
            EXPECT_EQ(MotionGrid_GetCell(grid, int32_t(point.x) / 16, int32_t(point.y) / 16), 0)
                << c.diagonal << " point " << i << " lies in a free cell";
        }
    }
}

}  // namespace
