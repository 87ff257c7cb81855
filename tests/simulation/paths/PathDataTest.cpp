// Paths read from the data file's "PATH" chunk: names, holes in the table, kinds and precisions
// as stored, and the names that scripts find them by.
#include "core/BuiltinWorld.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PathDataTest : public world::BuiltinWorld {
protected:
    bool LoadPaths(std::vector<datafile::PathDef> paths) {
        extraChunks = [paths](datafile::DataFileWriter& writer) { datafile::WritePaths(writer, paths); };
        return Load({world::ObjectOf("obj")}, {world::RoomOf({})});
    }

    double IndexOf(const char* name) {
        std::vector<RValue> args(1);
        Value_InitString(&args[0], name);
        const RValue& answer = Call("asset_get_index", nullptr, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return answer.real;
    }
};

datafile::PathDef Path(const char* name, int32_t kind, int32_t closed, int32_t precision,
                       std::vector<datafile::PathPointDef> points) {
    datafile::PathDef path;
    path.name = name;
    path.kind = kind;
    path.closed = closed;
    path.precision = precision;
    path.points = std::move(points);
    return path;
}

TEST_F(PathDataTest, PathsLoadUnderTheirNamesAndHolesStayEmpty) {
    datafile::PathDef hole;
    hole.empty = true;
    ASSERT_TRUE(LoadPaths({hole, Path("pth_line", 0, 0, 4, {{0, 0, 100}, {30, 40, 50}}),
                           Path("pth_smooth", 1, 1, 3, {{0, 0, 100}, {64, 0, 100}, {64, 64, 100}, {0, 64, 100}})}));
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_STREQ(Path_GetName(0), "<undefined>");
    EXPECT_EQ(Path_Count(), 2);

    const CPath& line = *Path_Get(1);
    EXPECT_STREQ(Path_GetName(1), "pth_line");
    EXPECT_FALSE(line.GetClosed());
    EXPECT_FLOAT_EQ(line.GetLength(), 50);
    EXPECT_FLOAT_EQ(line.GetSpeed(1), 50);

    const CPath& smooth = *Path_Get(2);
    EXPECT_EQ(smooth.GetKind(), kPathKindSmooth);
    EXPECT_TRUE(smooth.GetClosed());
    EXPECT_EQ(smooth.GetPrecision(), 3);
    EXPECT_EQ(smooth.GetPointCount(), 4);
    // Four curves of 7 points each, and the closing copy of the first.
    EXPECT_EQ(smooth.GetComputedCount(), 29);
    // A smooth closed path starts on its first curve, just past the middle of its first side.
    EXPECT_NEAR(smooth.GetY(0), 0, 1);
    EXPECT_GT(smooth.GetX(0), 32);
    EXPECT_LT(smooth.GetX(0), 40);
    EXPECT_LT(smooth.GetLength(), 256);

    EXPECT_EQ(IndexOf("pth_line"), 1);
    EXPECT_EQ(IndexOf("pth_smooth"), 2);
    EXPECT_EQ(IndexOf("pth_none"), -1);
    EXPECT_EQ(Path_Add(), 3) << "new paths come after the data file's";
}

// A damaged record may store any kind and precision: they are kept as read, but no curve is split
// deeper than the run-time limit allows, whatever its size.
TEST_F(PathDataTest, AStoredPrecisionIsKeptButComputingStopsAtTheLimit) {
    ASSERT_TRUE(LoadPaths({Path("pth_wild", 1, 0, 1000, {{0, 0, 100}, {1e9f, 0, 100}, {1e9f, 1e9f, 100}}),
                           Path("pth_odd", 5, 0, -7, {{0, 0, 100}, {10, 0, 100}})}));
    const CPath& wild = *Path_Get(0);
    EXPECT_EQ(wild.GetPrecision(), 1000);
    EXPECT_EQ(wild.GetComputedCount(), (1 << kPathMaxPrecision) - 1 + 2);
    const CPath& odd = *Path_Get(1);
    EXPECT_EQ(odd.GetKind(), 5);
    EXPECT_EQ(odd.GetPrecision(), -7);
    EXPECT_EQ(odd.GetComputedCount(), 2) << "any kind but smooth is straight";
    EXPECT_FLOAT_EQ(odd.GetLength(), 10);
}

}  // namespace
