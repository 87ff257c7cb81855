#include "data/CSVFile.h"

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
        EXPECT_EQ(table.cells, c.cells) << c.what;
    }
    CSVTable table;
    EXPECT_FALSE(CSV_Parse("", &table));
}

TEST_F(Sandbox, LoadCSVHandsTheTableToTheGridMaker) {
    static CSVTable s_made;
    CSV_SetGridMaker(nullptr);
    WriteText(game / "levels.csv", "name,time\nlava,12\n");
    EXPECT_EQ(Support_LoadCSV("levels.csv"), -1) << "no grids without the data-structure module";
    CSV_SetGridMaker([](const CSVTable& table) {
        s_made = table;
        return int32_t(7);
    });
    EXPECT_EQ(Support_LoadCSV("levels.csv"), 7);
    EXPECT_EQ(s_made.cells, (std::vector<std::string>{"name", "time", "lava", "12"}));
    WriteText(game / "empty.csv", "");
    EXPECT_EQ(Support_LoadCSV("empty.csv"), -1);
    EXPECT_EQ(Support_LoadCSV("missing.csv"), -1);
    CSV_SetGridMaker(nullptr);
}

}  // namespace
