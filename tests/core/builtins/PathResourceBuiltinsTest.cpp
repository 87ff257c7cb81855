// The resource module's path family called by name: registration, queries of existing and missing
// paths, edits, and the reports of duplicating, assigning, appending and deleting.
#include "core/BuiltinWorld.h"

#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"
#include "support/MakePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A game whose table holds one open straight path, index 0: (10, 20) at speed 50, then (40, 60)
// at speed 100.
class PathResourceBuiltinsTest : public world::BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({})}));
        // Index 0 is asserted because the tests address the path by that number. The false leaves
        // the path open.
        ASSERT_EQ(MakePath({{10, 20, 50}, {40, 60, 100}}, false), 0);
    }
    // An answer that is no string gives a text that no expected name equals, so the comparison
    // fails and shows the reason.
    std::string Text(const char* name, std::initializer_list<double> reals) {
        const RValue& answer = Call(name, reals);
        return Value_Kind(&answer) == VALUE_STRING ? answer.str->text : "<not a string>";
    }
    static std::vector<float> Xs(int32_t index) {
        // A missing path gives an empty list, the same as a path without points; tests that must
        // tell them apart ask Path_Exists.
        std::vector<float> xs;
        const CPath* path = Path_Get(index);
        for (int32_t i = 0; path && i < path->GetPointCount(); ++i) xs.push_back(path->GetPoint(i).x);
        return xs;
    }
};

TEST_F(PathResourceBuiltinsTest, TheFamilyIsRegisteredInOrderWithItsCounts) {
    // object_exists closes the list though it is no path builtin, which fixes the family's place
    // ahead of the object family.
    const Registration expected[] = {
        {"path_exists", 1},        {"path_get_name", 1},        {"path_get_length", 1},
        {"path_get_kind", 1},      {"path_get_closed", 1},      {"path_get_precision", 1},
        {"path_get_number", 1},    {"path_get_point_x", 2},     {"path_get_point_y", 2},
        {"path_get_point_speed", 2}, {"path_get_x", 2},         {"path_get_y", 2},
        {"path_get_speed", 2},     {"path_add", 0},             {"path_duplicate", 1},
        {"path_assign", 2},        {"path_append", 2},          {"path_delete", 1},
        {"path_add_point", 4},     {"path_insert_point", 5},    {"path_change_point", 5},
        {"path_delete_point", 2},  {"path_clear_points", 1},    {"path_reverse", 1},
        {"path_mirror", 1},        {"path_flip", 1},            {"path_rotate", 2},
        {"path_rescale", 3},       {"path_shift", 3},           {"path_set_kind", 2},
        {"path_set_closed", 2},    {"path_set_precision", 2},   {"object_exists", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(PathResourceBuiltinsTest, QueriesAnswerThePathOrTheirValueForNone) {
    // The points lie 30 apart in x and 40 in y, so the length is 50, and halfway gives (25, 40) at
    // speed 75. Positions past 1 stay at the end, so 2 answers x 40. The value for nothing varies:
    // a missing path mostly answers -1, but exists and closed answer 0, and so does a point index
    // out of range on a path that exists.
    const RealAnswerCase cases[] = {
        {"exists", "path_exists", {0}, 1},
        {"a missing path does not exist", "path_exists", {3}, 0},
        {"length", "path_get_length", {0}, 50},
        {"length of a missing path", "path_get_length", {3}, -1},
        {"kind", "path_get_kind", {0}, 0},
        {"kind of a missing path", "path_get_kind", {-1}, -1},
        {"closed", "path_get_closed", {0}, 0},
        {"closed of a missing path", "path_get_closed", {3}, 0},
        {"precision", "path_get_precision", {0}, 4},
        {"precision of a missing path", "path_get_precision", {3}, -1},
        {"number", "path_get_number", {0}, 2},
        {"number of a missing path", "path_get_number", {3}, -1},
        {"point x", "path_get_point_x", {0, 1}, 40},
        {"point y", "path_get_point_y", {0, 1}, 60},
        {"point speed", "path_get_point_speed", {0, 0}, 50},
        {"point x at the point count", "path_get_point_x", {0, 2}, 0},
        {"point x before the first", "path_get_point_x", {0, -1}, 0},
        {"point x of a missing path", "path_get_point_x", {3, 0}, -1},
        {"x halfway", "path_get_x", {0, 0.5}, 25},
        {"y halfway", "path_get_y", {0, 0.5}, 40},
        {"speed halfway", "path_get_speed", {0, 0.5}, 75},
        {"x beyond the end", "path_get_x", {0, 2}, 40},
        {"speed of a missing path", "path_get_speed", {3, 0.5}, -1},
    };
    for (const RealAnswerCase& c : cases) EXPECT_DOUBLE_EQ(Real(c.name, c.args), c.expected) << c.what;
    EXPECT_EQ(Text("path_get_name", {0}), "__newpath0");
    EXPECT_EQ(Text("path_get_name", {3}), "<undefined>");
}

TEST_F(PathResourceBuiltinsTest, EditsChangeThePathAndPassOverAMissingOne) {
    // The rows build on each other, each editing what the one before left, so their order matters.
    // Mirroring turns x into 2 * 50 - x, so 90, 40, 10 becomes 10, 60, 90. Rescaling by 2 about 60
    // turns 20 into 60 - 40 * 2 = -20, 70 into 80 and 100 into 140. The last row finds path 0
    // already cleared and must leave it empty.
    const struct {
        const char* what;
        const char* name;
        std::initializer_list<double> args;
        std::vector<float> xs;
    } cases[] = {
        {"add a point", "path_add_point", {0, 70, 0, 100}, {10, 40, 70}},
        {"insert before point 1", "path_insert_point", {0, 1, 5, 0, 100}, {10, 5, 40, 70}},
        {"change point 3", "path_change_point", {0, 3, 90, 0, 100}, {10, 5, 40, 90}},
        {"delete point 1", "path_delete_point", {0, 1}, {10, 40, 90}},
        {"reverse", "path_reverse", {0}, {90, 40, 10}},
        {"mirror about the centre, 50", "path_mirror", {0}, {10, 60, 90}},
        {"shift", "path_shift", {0, 10, 0}, {20, 70, 100}},
        {"rescale about the centre, 60", "path_rescale", {0, 2, 1}, {-20, 80, 140}},
        {"clear", "path_clear_points", {0}, {}},
        {"a missing path", "path_add_point", {3, 1, 1, 100}, {}},
    };
    for (const auto& c : cases) {
        Call(c.name, c.args);
        EXPECT_EQ(Xs(0), c.xs) << c.what;
    }
    // The path has no points by now; kind, closed and precision are stored all the same.
    Call("path_set_kind", {0, 1});
    Call("path_set_closed", {0, 1});
    Call("path_set_precision", {0, 6});
    EXPECT_EQ(Path_Get(0)->GetKind(), kPathKindSmooth);
    EXPECT_TRUE(Path_Get(0)->GetClosed());
    EXPECT_EQ(Path_Get(0)->GetPrecision(), 6);
    EXPECT_FALSE(Path_Exists(3)) << "no edit makes a path";
}

TEST_F(PathResourceBuiltinsTest, NewPathsAreNamedAfterTheirIndex) {
    EXPECT_EQ(Real("path_add", {}), 1);
    EXPECT_EQ(Text("path_get_name", {1}), "__newpath1");
    EXPECT_EQ(Real("path_duplicate", {0}), 2);
    // The copy is named after its own index 2 and does not take over the source's name,
    // __newpath0, while its points are the source's.
    EXPECT_EQ(Text("path_get_name", {2}), "__newpath2");
    EXPECT_EQ(Xs(2), (std::vector<float>{10, 40}));
}

TEST_F(PathResourceBuiltinsTest, FailuresAreReportedWithTheirOwnTexts) {
    // A second path, with a single point, gives assign an existing target when the source is
    // missing, and its one x value would show any change.
    ASSERT_EQ(MakePath({{1, 1, 100}}, false), 1);
    // NaN marks the builtins that answer undefined, which is why the loop asks isnan: NaN equals
    // nothing, itself included. A failed duplicate answers 0, which is also the index of a real
    // path, so only the report tells the two apart. Appending between two missing paths gives two
    // reports, so both are checked even after the first has failed.
    const struct {
        const char* what;
        const char* name;
        std::initializer_list<double> args;
        std::vector<std::string> reports;
        double result;  // NaN: undefined
    } cases[] = {
        {"duplicate a missing path", "path_duplicate", {3}, {"Trying to duplicate non-existing path."}, 0},
        {"assign a path to itself", "path_assign", {0, 0},
         {"ERROR: Can not assign a path to itself!", "Error assigning a path."}, NAN},
        {"assign a missing path", "path_assign", {1, 3}, {"Error assigning a path."}, NAN},
        {"append to a missing path", "path_append", {3, 0}, {"Appending to non-existing path."}, NAN},
        {"append a missing path", "path_append", {0, 3}, {"Appending a non-existing path."}, NAN},
        {"append between missing paths", "path_append", {3, 4},
         {"Appending to non-existing path.", "Appending a non-existing path."}, NAN},
        {"delete a missing path", "path_delete", {3}, {"Trying to delete non-existing path."}, 0},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        const RValue& answer = Call(c.name, c.args);
        std::vector<std::string> expected;
        // The prefix and line end are the same for every report, so the table holds only the part
        // that differs.
        for (const std::string& report : c.reports) expected.push_back("ERROR!!! :: " + report + "\n");
        EXPECT_EQ(capture.Lines(), expected) << c.what;
        if (std::isnan(c.result)) {
            EXPECT_EQ(Value_Kind(&answer), VALUE_UNDEFINED) << c.what;
        } else {
            EXPECT_EQ(answer.real, c.result) << c.what;
        }
        EXPECT_EQ(Xs(0), (std::vector<float>{10, 40})) << c.what << ": the path is unchanged";
        EXPECT_EQ(Xs(1), (std::vector<float>{1})) << c.what;
    }

    // Assigning replaces the single point of path 1. Appending then adds path 0's points after the
    // existing ones and keeps equal points, giving four.
    Call("path_assign", {1, 0});
    EXPECT_EQ(Xs(1), (std::vector<float>{10, 40}));
    Call("path_append", {1, 0});
    EXPECT_EQ(Xs(1), (std::vector<float>{10, 40, 10, 40}));
    EXPECT_EQ(Real("path_delete", {1}), 1);
    EXPECT_FALSE(Path_Exists(1));
}

}  // namespace
