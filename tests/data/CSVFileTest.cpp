/*
 * Checks the CSV parser, which turns text into a table of strings, and the loader, which reads a
 * file from the game folder and returns the handle of a grid of strings. The first line sets the
 * width, and later rows are padded or cut to it. The loader returns -1 for a missing, empty or
 * oversized file; grids it does create are destroyed by the tests through their handle.
 */
#include "data/structures/CDSGrid.h"
#include "data/files/CSVFile.h"
#include "data/structures/DSHandleTables.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CSVFile, RowsAreLinesAndColumnsTheFieldsOfTheFirst) {
    struct Case {
        const char* what;
        std::string text;
        int32_t width, height;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"three kinds of line end", "a,b\r\nc,d\ne,f\rg,h", 2, 4, {"a", "b", "c", "d", "e", "f", "g", "h"}},
        {"quoted commas and doubled quotes", "\"x,y\",\"say \"\"hi\"\"\"\n1,2\n", 2, 2,
         {"x,y", "say \"hi\"", "1", "2"}},
        {"short rows leave cells empty, long ones are cut", "a,b,c\n1\n1,2,3,4\n", 3, 3,
         {"a", "b", "c", "1", "", "", "1", "2", "3"}},
        {"an empty line is a row", "a\n\nb", 1, 3, {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        CSVTable table;
        ASSERT_TRUE(CSV_Parse(c.text, &table)) << c.what;
        EXPECT_EQ(table.width, c.width) << c.what;
        EXPECT_EQ(table.height, c.height) << c.what;
        std::vector<std::string> cells;
        // Cells are collected row by row, the order in which the expected lists are written.
        for (int32_t y = 0; y < table.height; ++y)
            for (int32_t x = 0; x < table.width; ++x) cells.push_back(table.Cell(x, y));
        EXPECT_EQ(cells, c.cells) << c.what;
    }
    CSVTable table;
    // Empty text has no first line to take a width from, so parsing fails instead of giving an
    // empty table.
    EXPECT_FALSE(CSV_Parse("", &table));
}

TEST_F(Sandbox, LoadCSVMakesAGridOfTheFieldTexts) {
    WriteText(game / "levels.csv", "name,time\nlava,12\n");
    const int32_t handle = Support_LoadCSV("levels.csv");
    CDS_Grid* grid = DS_GridTable.Get(handle);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->width, 2);
    EXPECT_EQ(grid->height, 2);
    // Fields stay text: "12" is not turned into a number.
    ASSERT_EQ(Value_Kind(grid->Cell(1, 1)), VALUE_STRING);
    EXPECT_STREQ(grid->Cell(1, 1)->str->text, "12");
    EXPECT_STREQ(grid->Cell(0, 1)->str->text, "lava");
    DS_GridTable.Destroy(handle);
    WriteText(game / "empty.csv", "");
    EXPECT_EQ(Support_LoadCSV("empty.csv"), -1);
    EXPECT_EQ(Support_LoadCSV("missing.csv"), -1);
    // Wider and taller than any grid, from a small file: refused without building the table out.
    WriteText(game / "huge.csv", std::string(200000, ',') + std::string(200000, '\n'));
    // 200001 fields by 200000 rows would be about 40 thousand million cells from 400 KB.
    EXPECT_EQ(Support_LoadCSV("huge.csv"), -1);
}

TEST_F(Sandbox, LoadCSVRefusesATableFarLargerThanItsFile) {
    // 8 KB of commas and line ends that would make 16 million padding cells.
    WriteText(game / "padded.csv", std::string(3999, ',') + std::string(4000, '\n'));
    EXPECT_EQ(Support_LoadCSV("padded.csv"), -1);
    // 3999 commas separate 4000 fields, and 4000 line ends close 4000 rows, hence the numbers in
    // the message.
    EXPECT_NE(console.text.find("load_csv: a table of 4000 x 4000 cells is too large for its file\n"), std::string::npos)
        << console.text;

    // Padding within the bound shares one empty text.
    WriteText(game / "sparse.csv", std::string(99, ',') + std::string(100, '\n'));
    const int32_t handle = Support_LoadCSV("sparse.csv");
    CDS_Grid* grid = DS_GridTable.Get(handle);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(Value_Kind(grid->Cell(99, 99)), VALUE_STRING);
    // Pointers are compared, not texts: 99 commas and 100 line ends make 10000 cells, and the
    // padding at (99, 99) must reuse the string of the real empty field at (0, 0).
    EXPECT_EQ(grid->Cell(99, 99)->str, grid->Cell(0, 0)->str);
    EXPECT_STREQ(grid->Cell(99, 99)->str->text, "");
    DS_GridTable.Destroy(handle);
}

}  // namespace
