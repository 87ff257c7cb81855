// Motion-planning grids made and marked in code: the table's indices, cells and rectangles, and
// the breadth-first route search with and without diagonal steps.
#include "runtime/memory/MemoryManager.h"
#include "simulation/motion/GridQueue.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/paths/Path.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Path points cut down to their position, so expected routes can be written as plain pairs; the
// speed of a point is checked separately.
struct Point {
    float x, y;
};

std::vector<Point> Points(const CPath& path) {
    std::vector<Point> points;
    for (int32_t i = 0; i < path.GetPointCount(); ++i) points.push_back({path.GetPoint(i).x, path.GetPoint(i).y});
    return points;
}

// Used for the failure message when a route has the wrong number of points, since the
// point-by-point comparison is not reached then.
std::string Text(const std::vector<Point>& points) {
    std::string text;
    for (const Point& p : points) text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

// The grid's cells as rows of text: '#' blocked, '.' free, '?' anything else.
std::vector<std::string> Rows(int32_t grid, int32_t horizontal, int32_t vertical) {
    // Built row by row so that the expected grids in the tests read as they lie on screen. The '?'
    // catches distances left behind by a route search, which are neither -1 nor 0.
    std::vector<std::string> rows;
    for (int32_t v = 0; v < vertical; ++v) {
        std::string row;
        for (int32_t h = 0; h < horizontal; ++h) {
            const int32_t cell = MotionGrid_GetCell(grid, h, v);
            row += cell == -1 ? '#' : cell == 0 ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Blocks the cells marked '#'.
void Mark(int32_t grid, const std::vector<std::string>& rows) {
    // A '.' leaves its cell alone and does not clear it, so this is meant for a fresh grid. An
    // empty list leaves the grid open.
    for (size_t v = 0; v < rows.size(); ++v)
        for (size_t h = 0; h < rows[v].size(); ++h)
            if (rows[v][h] == '#') MotionGrid_AddCell(grid, int32_t(h), int32_t(v));
}

class MotionGridTest : public ::testing::Test {
protected:
    // The grid table is global, and several tests count on the first grid they create getting
    // index 0.
    void TearDown() override { MotionGrid_DestroyAll(); }
};

// A refused size must return -1 and leave the table as it was. Both large cases would pass a check
// on a 32-bit product: 65536 x 65536 wraps to 0, and INT_MAX x INT_MAX wraps to 1, which would
// look like a grid of one cell.
TEST_F(MotionGridTest, SizesBelowOneOrBeyondWhatAStructureHoldsMakeNoGrid) {
    const struct {
        const char* what;
        int32_t horizontal, vertical, cellWidth, cellHeight;
    } cases[] = {
        {"no columns", 0, 4, 16, 16},
        {"negative rows", 4, -5, 16, 16},
        {"65536 x 65536 cells", 65536, 65536, 1, 1},
        {"cells counted past 32 bits", INT_MAX, INT_MAX, 1, 1},
        {"a cell width of 0", 4, 4, 0, 16},
        {"a negative cell height", 4, 4, 16, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MotionGrid_Create(0, 0, c.horizontal, c.vertical, c.cellWidth, c.cellHeight), -1) << c.what;
        int32_t highest = 0, slots = 0;
        EXPECT_EQ(MotionGrid_Count(&highest, &slots), 0) << c.what;
        EXPECT_EQ(slots, 0) << c.what << ": no slot taken";
    }
    // Getting index 0 also confirms that none of the refused sizes used up an index.
    EXPECT_EQ(MotionGrid_Create(0, 0, 1, 1, 1, 1), 0) << "the smallest grid";
}

TEST_F(MotionGridTest, ADestroyedIndexIsTakenAgainAndMissingCellsReadBlocked) {
    for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(MotionGrid_Create(0, 0, 4, 3, 16, 16), i);
    MotionGrid_Destroy(1);
    // Destroying an index that is already empty, or one past the table, must do nothing; the
    // counts below would be off otherwise.
    MotionGrid_Destroy(1);
    MotionGrid_Destroy(7);
    int32_t highest = 0, slots = 0;
    // Destroying a grid empties its slot without shortening the table: two grids are left at
    // indices 0 and 2, in three slots.
    EXPECT_EQ(MotionGrid_Count(&highest, &slots), 2);
    EXPECT_EQ(highest, 2);
    EXPECT_EQ(slots, 3);
    EXPECT_EQ(MotionGrid_Create(0, 0, 2, 2, 8, 8), 1) << "the first empty slot";
    EXPECT_EQ(MotionGrid_Count(), 3);

    EXPECT_EQ(MotionGrid_GetCell(0, 3, 2), 0) << "the last cell, free";
    const struct {
        const char* what;
        int32_t grid, h, v;
    } outside[] = {
        {"left of the grid", 0, -1, 0}, {"right of it", 0, 4, 0}, {"above it", 0, 0, -1},
        {"below it", 0, 0, 3},          {"a missing grid", 9, 0, 0}, {"a negative index", -1, 0, 0},
    };
    for (const auto& c : outside) {
        MotionGrid_AddCell(c.grid, c.h, c.v);
        MotionGrid_ClearCell(c.grid, c.h, c.v);
        // Reads -1 even straight after ClearCell, so the blocked answer comes from the bounds or
        // index check and not from a stored mark.
        EXPECT_EQ(MotionGrid_GetCell(c.grid, c.h, c.v), -1) << c.what;
    }
    EXPECT_EQ(Rows(0, 4, 3), (std::vector<std::string>{"....", "....", "...."})) << "writes outside change nothing";

    MotionGrid_AddCell(0, 2, 1);
    EXPECT_EQ(MotionGrid_GetCell(0, 2, 1), -1);
    MotionGrid_ClearCell(0, 2, 1);
    EXPECT_EQ(MotionGrid_GetCell(0, 2, 1), 0);
    MotionGrid_AddRectangle(0, 0, 0, 1000, 1000);
    MotionGrid_ClearAll(0);
    EXPECT_EQ(Rows(0, 4, 3), (std::vector<std::string>{"....", "....", "...."}));

    // Unlike MotionGrid_Destroy, which keeps the slots for reuse, this gives up the slots too.
    MotionGrid_DestroyAll();
    EXPECT_EQ(MotionGrid_Count(&highest, &slots), 0);
    EXPECT_EQ(slots, 0) << "the table is freed";
}

// Each case is marked, marked again with its corners swapped, and then cleared from a full grid
// using the other two corners. Both corner cells are included: 112 to 135 covers columns (112 -
// 100) / 10 = 1 to 3, and 110 to 120 covers columns 1 and 2. Parts outside the grid are cut off.
// For the widest corners, INT_MIN - 100 does not fit in 32 bits, so the offsets from the grid's
// origin must not wrap.
TEST_F(MotionGridTest, RectanglesMarkTheCellsUnderTheirCornersInEitherOrder) {
    // Six columns and four rows of 10 x 10 from (100, 50).
    const struct {
        const char* what;
        int32_t x1, y1, x2, y2;
        std::vector<std::string> rows;
    } cases[] = {
        {"inside", 112, 61, 135, 79, {"......", ".###..", ".###..", "......"}},
        {"corners on borders", 110, 60, 120, 70, {"......", ".##...", ".##...", "......"}},
        {"within a cell left of and above the grid", 91, 41, 105, 55, {"#.....", "......", "......", "......"}},
        {"further left and above", 89, 39, 105, 55, {"#.....", "......", "......", "......"}},
        {"beyond the far edges", 150, 80, 400, 400, {"......", "......", "......", ".....#"}},
        {"wholly left of the grid", 0, 0, 80, 200, {"......", "......", "......", "......"}},
        {"the widest corners", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {"######", "######", "######", "######"}},
    };
    for (const auto& c : cases) {
        const int32_t grid = MotionGrid_Create(100, 50, 6, 4, 10, 10);
        MotionGrid_AddRectangle(grid, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(Rows(grid, 6, 4), c.rows) << c.what;
        MotionGrid_ClearAll(grid);
        MotionGrid_AddRectangle(grid, c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(Rows(grid, 6, 4), c.rows) << c.what << ", corners swapped";
        // Covers the whole grid, which spans 100 to 160 across and 50 to 90 down, so that clearing
        // has something to remove everywhere.
        MotionGrid_AddRectangle(grid, 0, 0, 1000, 1000);
        MotionGrid_ClearRectangle(grid, c.x2, c.y1, c.x1, c.y2);
        // Clearing must touch exactly the cells that marking does, so the expected picture is the
        // marked one with both signs exchanged.
        std::vector<std::string> cleared = c.rows;
        for (std::string& row : cleared)
            for (char& cell : row) cell = cell == '#' ? '.' : '#';
        EXPECT_EQ(Rows(grid, 6, 4), cleared) << c.what << ", cleared";
        MotionGrid_Destroy(grid);
    }
}

// A route holds the exact start, the centres of the cells between, and the exact goal; the centres
// of the start and goal cells are left out. From cell (0, 0) to (1, 1) without diagonals, both (0,
// 1) and (1, 0) are one step away, and the walk back from the goal picks the left one, so the
// route passes (105, 65). A diagonal step needs both cells beside it free: with (0, 1) blocked,
// the route goes by (115, 55) instead.
TEST_F(MotionGridTest, RoutesRunFromTheStartThroughCellCentresToTheGoal) {
    // Four columns and four rows of 10 x 10 from (100, 50); the centre of cell (h, v) is
    // (105 + 10h, 55 + 10v).
    const struct {
        const char* what;
        std::vector<std::string> blocked;
        int32_t xs, ys, xg, yg;
        bool diagonal;
        std::vector<Point> route;
    } cases[] = {
        {"start and goal in one cell", {}, 101, 51, 108, 58, false, {{101, 51}, {108, 58}}},
        {"the walk back prefers the left neighbour", {}, 102, 52, 117, 68, false, {{102, 52}, {105, 65}, {117, 68}}},
        {"a diagonal step", {}, 102, 52, 117, 68, true, {{102, 52}, {117, 68}}},
        {"no diagonal past a blocked corner", {"....", "#...", "....", "...."}, 102, 52, 117, 68, true,
         {{102, 52}, {115, 55}, {117, 68}}},
        {"around a wall without diagonals", {".#..", ".#..", ".#..", "...."}, 100, 50, 139, 50, false,
         {{100, 50}, {105, 65}, {105, 75}, {105, 85}, {115, 85}, {125, 85}, {125, 75}, {125, 65}, {125, 55}, {139, 50}}},
        {"around a wall with diagonals", {".#..", ".#..", ".#..", "...."}, 100, 50, 139, 50, true,
         {{100, 50}, {105, 65}, {105, 75}, {105, 85}, {115, 85}, {125, 85}, {135, 75}, {135, 65}, {139, 50}}},
        {"a point up to a cell left of the grid falls in column 0", {}, 91, 52, 102, 52, false, {{91, 52}, {102, 52}}},
    };
    for (const auto& c : cases) {
        const int32_t grid = MotionGrid_Create(100, 50, 4, 4, 10, 10);
        // The cases with an empty list search an open grid.
        Mark(grid, c.blocked);
        CPath path;
        ASSERT_TRUE(MotionGrid_Path(grid, path, c.xs, c.ys, c.xg, c.yg, c.diagonal)) << c.what;
        const std::vector<Point> points = Points(path);
        // Asserted before the loop, which indexes both lists by the same counter.
        ASSERT_EQ(points.size(), c.route.size()) << c.what << ": " << Text(points);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].x, c.route[i].x) << c.what << " point " << i;
            EXPECT_EQ(points[i].y, c.route[i].y) << c.what << " point " << i;
            EXPECT_EQ(path.GetPoint(int32_t(i)).speed, 100) << c.what;
        }
        EXPECT_EQ(path.GetKind(), kPathKindStraight) << c.what;
        // A path starts out closed, as the failing searches below show, so a successful search
        // must have opened it.
        EXPECT_FALSE(path.GetClosed()) << c.what;
        const std::vector<std::string> open = {"....", "....", "....", "...."};
        // The search keeps its step counts in the cells themselves, so afterwards the grid must
        // again hold nothing but its blocked and free marks.
        EXPECT_EQ(Rows(grid, 4, 4), c.blocked.empty() ? open : c.blocked) << c.what << ": the distances are gone";
        MotionGrid_Destroy(grid);
    }
}

// Each case runs with and without diagonals. Points outside the grid must be refused by column and
// row, not by cell number. An offset of less than one cell to the left or above counts as column
// or row 0, so the cases here lie further out: (89 - 100) / 10 gives -1.
TEST_F(MotionGridTest, ASearchThatCannotSucceedLeavesThePathAndTheCellsAsTheyWere) {
    const struct {
        const char* what;
        int32_t grid, xs, ys, xg, yg;
    } cases[] = {
        {"a walled-in goal", 0, 105, 55, 135, 85},
        {"a blocked goal", 0, 105, 55, 125, 75},
        {"a blocked start", 0, 125, 75, 105, 55},
        // Column 0, row 4 would be cell 4 of a column-by-column count: column 1's first row.
        {"a start below the last row", 0, 105, 95, 115, 55},
        {"a goal right of the last column", 0, 105, 55, 145, 55},
        {"a start more than a cell left of the grid", 0, 89, 55, 105, 55},
        {"a start more than a cell above the grid", 0, 105, 39, 105, 55},
        {"a missing grid", 3, 105, 55, 115, 55},
    };
    // Cell (3, 3), under the point (135, 85), is free, but its three neighbours (2, 2), (3, 2) and
    // (2, 3) are blocked, so even diagonal steps cannot reach it. The blocked start and goal both
    // use cell (2, 2).
    const std::vector<std::string> walls = {"....", "....", "..##", "..#."};
    ASSERT_EQ(MotionGrid_Create(100, 50, 4, 4, 10, 10), 0);
    Mark(0, walls);
    for (const auto& c : cases) {
        CPath path;
        // A point put in beforehand shows whether a failed search emptied, extended or reopened
        // the path.
        path.AddPoint(1, 2, 50);
        EXPECT_FALSE(MotionGrid_Path(c.grid, path, c.xs, c.ys, c.xg, c.yg, true)) << c.what;
        EXPECT_FALSE(MotionGrid_Path(c.grid, path, c.xs, c.ys, c.xg, c.yg, false)) << c.what;
        ASSERT_EQ(path.GetPointCount(), 1) << c.what;
        EXPECT_EQ(path.GetPoint(0).x, 1) << c.what;
        EXPECT_TRUE(path.GetClosed()) << c.what << ": the path is not touched";
        EXPECT_EQ(Rows(0, 4, 4), walls) << c.what;
    }
}

// Without diagonals the way takes 398 steps, with 397 cells between the corners; with them it
// takes 199 steps, with 198 cells between. The start and goal add two points. Both lie on the
// centres of their cells, so the lengths come out as whole steps of 10, or of 10 times the root of
// 2.
TEST_F(MotionGridTest, AnOpenGridIsCrossedCornerToCorner) {
    // 200 x 200 cells of 10 x 10: 199 cells across and down between the two corner cells.
    const struct {
        bool diagonal;
        int32_t points;
        float length;
    } cases[] = {
        {false, 2 + 397, 2 * 1990},
        {true, 2 + 198, 199 * 10 * std::sqrt(2.0f)},
    };
    for (const auto& c : cases) {
        const int32_t grid = MotionGrid_Create(0, 0, 200, 200, 10, 10);
        CPath path;
        ASSERT_TRUE(MotionGrid_Path(grid, path, 5, 5, 1995, 1995, c.diagonal));
        EXPECT_EQ(path.GetPointCount(), c.points) << c.diagonal;
        // The length is summed from up to 398 segments in floating point, so a small tolerance is
        // allowed.
        EXPECT_NEAR(path.GetLength(), c.length, 0.05) << c.diagonal;
        MotionGrid_Destroy(grid);
    }
}

TEST_F(MotionGridTest, TheSharedQueueGrowsOnceAndEverySearchLeavesNoDistanceBehind) {
    // From the middle of an open grid with diagonal steps, the flood's front holds more cells
    // than the queue's first 4096 entries.
    constexpr int32_t kSide = 1200;
    // One-pixel cells make pixel positions and cell numbers the same. From cell (600, 600), the
    // cells at distance d form a ring of 8d cells, so at distance 599 the ring has 4792, more than
    // 4096. The goal (0, 1199) is 600 steps away, so the flood has to get past that ring to reach
    // it.
    const int32_t grid = MotionGrid_Create(0, 0, kSide, kSide, 1, 1);
    CPath path;
    ASSERT_TRUE(MotionGrid_Path(grid, path, kSide / 2, kSide / 2, 0, kSide - 1, true));
    EXPECT_GT(GridQueue_Capacity(), 4096u);
    // Taken after the first search, which has already grown the queue. The second search is
    // identical and reuses the same path, so any storage it needs should already be there.
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    ASSERT_TRUE(MotionGrid_Path(grid, path, kSide / 2, kSide / 2, 0, kSide - 1, true));
    const MemoryManagerCounters after = MemoryManager_GetCounters();
    EXPECT_EQ(after.heapBlocks, before.heapBlocks) << "the second search allocates nothing that stays";
    EXPECT_EQ(after.heapBytes, before.heapBytes);
    // The grid has 1,440,000 cells, so leftover distances are counted instead of being compared as
    // text. A leftover would be positive, while free cells read 0 and blocked ones -1.
    int32_t positive = 0;
    for (int32_t h = 0; h < kSide; ++h)
        for (int32_t v = 0; v < kSide; ++v) positive += MotionGrid_GetCell(grid, h, v) > 0;
    EXPECT_EQ(positive, 0);
}

}  // namespace
