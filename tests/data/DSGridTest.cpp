/*
 * Checks grids through cell, region, disk and grid-to-grid operations, then their statistics,
 * resizing, shuffling and sorting. Regions are given by two inclusive corners in either order and
 * are clipped to the grid, so the tests pass coordinates well outside it. Most expected results
 * come from cell contents that encode their position, or from the list of cells that hold a marker
 * value. Errors and warnings are read from a ReportCapture, and the fixture turns the runtime
 * checks back on because one test switches them off.
 */
#include "data/structures/CDSGrid.h"
#include "data/DSTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/RuntimeChecks.h"

#include <string>
#include <vector>

using namespace ds_test;

namespace {

class Grids : public DSTest {
protected:
    void TearDown() override {
        RuntimeChecksEnabled = true;
        DSTest::TearDown();
    }
};

// The cells that hold the value, as "x,y" in visiting order.
std::vector<std::string> CellsHolding(const CDS_Grid& grid, double value) {
    std::vector<std::string> cells;
    for (int32_t x = 0; x < grid.width; ++x) {
        for (int32_t y = 0; y < grid.height; ++y) {
            if (IsReal(grid.Cell(x, y), value)) cells.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    }
    return cells;
}

// Each cell gets x + 100 * y, so a value tells where it came from: 201 is column 1, row 2.
void Fill(CDS_Grid& grid) {
    for (int32_t x = 0; x < grid.width; ++x) {
        for (int32_t y = 0; y < grid.height; ++y) {
            RValue v = Real(x + 100 * y);
            grid.OpAt(0, DS_GRID_SET, x, y, &v);
        }
    }
}

TEST_F(Grids, RegionsAndDisksClipToTheGrid) {
    CDS_Grid grid(10, 5);
    RValue one = Real(1);
    // The corners are in reverse order for y and reach past two edges; what remains is columns 8
    // to 9 and rows 0 to 3, eight cells.
    grid.OpRegion(DS_GRID_SET, 8, 3, 20, -2, &one);
    EXPECT_EQ(CellsHolding(grid, 1), (std::vector<std::string>{"8,0", "8,1", "8,2", "8,3", "9,0", "9,1", "9,2", "9,3"}));

    CDS_Grid disk(5, 5);
    // Radius 1 includes the four direct neighbours at distance 1 but not the diagonal ones at
    // about 1.41.
    disk.OpDisk(DS_GRID_SET, 2, 2, 1, &one);
    EXPECT_EQ(CellsHolding(disk, 1), (std::vector<std::string>{"1,2", "2,1", "2,2", "2,3", "3,2"}));
    // Centres and radii far out of range touch nothing and convert nothing out of range.
    disk.OpDisk(DS_GRID_SET, 1e300, -1e300, 5, &one);
    // Converting an infinite, NaN or too large double to an integer is undefined in C++, so
    // clipping has to come before any conversion.
    disk.OpDisk(DS_GRID_SET, 2, 2, 1.0 / 0.0, &one);
    disk.OpDisk(DS_GRID_SET, 0.0 / 0.0, 1, 1, &one);
    EXPECT_EQ(CellsHolding(disk, 1).size(), 25u);  // the infinite radius covers the grid
}

TEST_F(Grids, CellActionsOnStringsAndNumbers) {
    CDS_Grid grid(3, 1);
    RValue cd = Str("cd"), ab = Str("ab"), one = Real(1), two = Real(2);
    grid.OpAt(0, DS_GRID_SET, 0, 0, &cd);
    grid.OpAt(0, DS_GRID_ADD, 0, 0, &ab);
    EXPECT_EQ(TextOf(grid.Cell(0, 0)), "cdab");
    grid.OpAt(0, DS_GRID_SET, 1, 0, &cd);
    // Multiplying a string cell by a number leaves the string alone.
    grid.OpAt(0, DS_GRID_MULTIPLY, 1, 0, &two);
    EXPECT_EQ(TextOf(grid.Cell(1, 0)), "cd");
    // Adding a number to a string cell replaces the string with the number.
    grid.OpAt(0, DS_GRID_ADD, 1, 0, &one);
    EXPECT_TRUE(IsReal(grid.Cell(1, 0), 1));
    // A new cell holds real 0, so this gives 2 and the multiplication then gives 4.
    grid.OpAt(0, DS_GRID_ADD, 2, 0, &two);
    grid.OpAt(0, DS_GRID_MULTIPLY, 2, 0, &two);
    EXPECT_TRUE(IsReal(grid.Cell(2, 0), 4));

    ReportCapture capture;
    // The first argument serves as the grid number in the report; column 3 is the first one past a
    // width of 3.
    grid.OpAt(7, DS_GRID_SET, 3, 0, &one);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "Grid 7, index out of bounds writing [3,0] - size is [3,1]\n");
    Value_Free(&cd);
    Value_Free(&ab);
}

TEST_F(Grids, StatisticsPassOverOrReportWhatIsNoNumber) {
    CDS_Grid grid(3, 1);
    RValue two = Real(2), x = Str("x"), four = Real(4), result = Undefined();
    grid.OpAt(0, DS_GRID_SET, 0, 0, &two);
    grid.OpAt(0, DS_GRID_SET, 1, 0, &x);
    grid.OpAt(0, DS_GRID_SET, 2, 0, &four);
    // The string counts neither in the sum nor in the divisor: (2 + 4) / 2 is 3, where dividing by
    // all three cells would give 2.
    grid.GetMean(&result, 0, 0, 2, 0);
    EXPECT_TRUE(IsReal(&result, 3));
    {
        ReportCapture capture;
        // The sum skips the string too, but unlike the mean it reports it.
        grid.GetSum(&result, 0, 0, 2, 0);
        EXPECT_TRUE(IsReal(&result, 6));
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
    grid.GetDiskSum(&result, 1, 0, 1);
    EXPECT_TRUE(IsReal(&result, 6));

    ReportCapture capture;
    grid.GetMax(&result, 0, 0, 2, 0);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n");
    // With checks off the mixed cells draw no further warning, so the captured count stays at 1.
    RuntimeChecksEnabled = false;
    grid.GetDiskMin(&result, 1, 0, 5);
    EXPECT_EQ(capture.Lines().size(), 1u);

    RValue untouched = Undefined();
    // The region misses the grid entirely, and the result keeps whatever the caller put in it.
    grid.GetMax(&untouched, 5, 5, 9, 9);
    EXPECT_EQ(untouched.kind, uint32_t(VALUE_UNDEFINED));
    // The search answers the column of the match, or -1 if no cell in the region matches.
    grid.ValueX(&result, 0, 0, 2, 0, &four);
    EXPECT_TRUE(IsReal(&result, 2));
    RValue absent = Real(9);
    grid.ValueY(&result, 0, 0, 2, 0, &absent);
    EXPECT_TRUE(IsReal(&result, -1));
    Value_Free(&x);
    Value_Free(&result);
}

TEST_F(Grids, ResizeKeepsTheCellsThatFitBothSizes) {
    CDS_Grid grid(3, 3);
    Fill(grid);
    ASSERT_TRUE(grid.Resize(2, 4));
    EXPECT_TRUE(IsReal(grid.Cell(1, 2), 201));
    EXPECT_TRUE(IsReal(grid.Cell(0, 3), 0));
    // This asks for 2^32 cells, a product that wraps to 0 in 32 bits. The refusal must leave the
    // old size in place.
    EXPECT_FALSE(grid.Resize(0x10000, 0x10000));
    EXPECT_EQ(grid.width, 2);
}

TEST_F(Grids, GridRegionsCopyEvenOntoThemselves) {
    CDS_Grid row(6, 1);
    Fill(row);
    // Source and target overlap by three cells. Copying left to right in place would spread the 0
    // from column 0 across the row, but columns 1 to 4 must receive 0, 1, 2, 3.
    row.OpGridRegion(DS_GRID_SET, &row, 0, 0, 3, 0, 1, 0);
    for (int32_t x = 1; x <= 4; ++x) EXPECT_TRUE(IsReal(row.Cell(x, 0), x - 1)) << x;

    CDS_Grid source(20, 5);
    Fill(source);
    CDS_Grid target(20, 5);
    RValue marker = Real(-1);
    target.Clear(&marker);
    // The region is 4 columns by 2 rows, so 8 cells change, and target cell 13,1 receives source
    // cell 3,1, which holds 103.
    target.OpGridRegion(DS_GRID_SET, &source, 0, 0, 3, 1, 10, 0);
    int32_t written = 0;
    for (int32_t x = 0; x < 20; ++x) {
        for (int32_t y = 0; y < 5; ++y) written += !IsReal(target.Cell(x, y), -1);
    }
    EXPECT_EQ(written, 8);
    EXPECT_TRUE(IsReal(target.Cell(13, 1), 103));
    // Offsets at the ends of the int32 range stay in range.
    target.OpGridRegion(DS_GRID_SET, &source, -2147483647 - 1, 0, 2147483647, 4, -2147483647 - 1, 2147483647);
}

TEST_F(Grids, ShuffleSortAndSelfAssign) {
    CDS_Grid grid(4, 3);
    Fill(grid);
    DrawCounter::draws = 0;
    grid.Shuffle(DrawCounter::Draw);
    // Twelve cells at 32 draws each, twice the 16 per element that a list takes.
    EXPECT_EQ(DrawCounter::draws, 384);

    CDS_Grid rows(2, 3);
    const double keys[] = {5, 1, 3};
    for (int32_t y = 0; y < 3; ++y) {
        RValue key = Real(keys[y]), tag = Real(y);
        rows.OpAt(0, DS_GRID_SET, 0, y, &key);
        rows.OpAt(0, DS_GRID_SET, 1, y, &tag);
    }
    // Whole rows move with their key: keys 5, 1, 3 become 1, 3, 5, so the tags read 1, 2, 0.
    rows.SortColumn(0, 1);
    EXPECT_TRUE(IsReal(rows.Cell(1, 0), 1) && IsReal(rows.Cell(1, 1), 2) && IsReal(rows.Cell(1, 2), 0));
    rows.SortColumn(-1, 1);
    rows.SortColumn(2, 1);

    // A grid assigned to itself keeps its size, but all six cells become real 0.
    rows.Assign(&rows);
    EXPECT_EQ(rows.width, 2);
    EXPECT_EQ(CellsHolding(rows, 0).size(), 6u);
}

TEST_F(Grids, SizesWithoutCellsAreKept) {
    CDS_Grid grid(-3, 2);
    // A negative side is kept as given and simply means no cells, so the operations below must
    // rely on the cell count and not on the product of the sides.
    EXPECT_EQ(grid.CellCount(), 0);
    EXPECT_EQ(grid.width, -3);
    RValue one = Real(1);
    grid.OpRegion(DS_GRID_SET, 0, 0, 5, 5, &one);
    grid.Clear(&one);
    DrawCounter::draws = 0;
    grid.Shuffle(DrawCounter::Draw);
    EXPECT_EQ(DrawCounter::draws, 0);
    CDS_Grid huge(-2147483647 - 1, -2147483647 - 1);
    huge.OpRegion(DS_GRID_SET, 0, 0, 5, 5, &one);
    // 100000 times 100000 is 10^10, beyond int32, while a negative side asks for no cells and
    // therefore fits.
    EXPECT_FALSE(DS_GridSizeFits(100000, 100000));
    EXPECT_TRUE(DS_GridSizeFits(-100000, 100000));
}

}  // namespace
