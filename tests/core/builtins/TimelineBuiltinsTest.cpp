/*
 * Calls the timeline builtins by name, then runs the resulting moments and looks at which scripts
 * ran. Two recording scripts append their names to one static list, which is emptied before each
 * test. Since the list shows only what ran and in which order, the builtins' edits are judged by
 * their effect as well as by the sizes they report. SetUp must load a game and add the scripts
 * before a test can refer to them by index.
 */
#include "core/BuiltinWorld.h"

#include "core/timelines/TimeLine.h"
#include "core/timelines/TimeLineEvents.h"
#include "core/timelines/TimeLineTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueBuilders.h"

#include "runtime/code/CompiledCode.h"
#include "runtime/objects/Method.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;

// A function-local static, because the recording scripts are plain functions and cannot reach the
// fixture. It outlives each test, so SetUp clears it.
std::vector<std::string>& Ran() {
    static std::vector<std::string> ran;
    return ran;
}

// The name is a template argument since a plain function pointer carries no data of its own; each
// name gives a separate function to register.
template <const char* kName>
RValue* Record(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) {
    Ran().push_back(kName);
    return result;
}
// Named arrays, because a string literal cannot be a template argument.
constexpr char kFirst[] = "first", kSecond[] = "second";

class TimelineBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({0})}));
        // The order counts: the script added first is the one the tests reach as
        // CALLABLE_SCRIPT_BASE.
        scripts.Add("ovl_Script_first", Record<kFirst>);
        scripts.Add("ovl_Script_second", Record<kSecond>);
        Ran().clear();
    }

    // Runs every moment of the timeline in order, as the timeline pass would.
    void RunMoments(int32_t timeline) {
        // The timeline must exist, as the result of TimeLine_Get is used without a check. The
        // scripts run with null for both instances, which Record ignores.
        for (int32_t k = 0; k < TimeLine_Get(timeline)->MomentCount(); ++k) TimeLine_RunMoment(nullptr, nullptr, timeline, k);
    }

    TestScripts scripts;
};

TEST_F(TimelineBuiltinsTest, AddingAtAStepThatHasAMomentReplacesWhatItRuns) {
    const double timeline = Real("timeline_add", {});
    Call("timeline_moment_add_script", {timeline, 5, CALLABLE_SCRIPT_BASE});
    // The second script comes as a method value, which gives its function index.
    RValue method;
    VM_MakeMethod(&method, Record<kSecond>, nullptr);
    // Built by hand as RValues, since a method value cannot go into the list of plain numbers used
    // by the other calls.
    std::vector<RValue> args{RealValue(timeline), RealValue(5), method};
    Call("timeline_moment_add_script", nullptr, args);
    EXPECT_EQ(Real("timeline_size", {timeline}), 1);
    RunMoments(int32_t(timeline));
    EXPECT_EQ(Ran(), std::vector<std::string>{"second"});
}

TEST_F(TimelineBuiltinsTest, SizeAndLastMoment) {
    const double timeline = Real("timeline_add", {});
    EXPECT_EQ(Real("timeline_max_moment", {timeline}), 0) << "a new timeline";
    EXPECT_EQ(Real("timeline_size", {timeline}), 0);
    // Added out of order on purpose: the last moment must be the highest step, 10, and not the
    // step added last, 7.
    for (double step : {10, 5, 7}) Call("timeline_moment_add_script", {timeline, step, CALLABLE_SCRIPT_BASE});
    EXPECT_EQ(Real("timeline_size", {timeline}), 3);
    EXPECT_EQ(Real("timeline_max_moment", {timeline}), 10);

    Call("timeline_moment_clear", {timeline, 6});
    EXPECT_EQ(Real("timeline_size", {timeline}), 3) << "no moment at that step";
    Call("timeline_moment_clear", {timeline, 5});
    RunMoments(int32_t(timeline));
    EXPECT_EQ(Ran(), (std::vector<std::string>{"first", "first"})) << "7 and 10 are left, and an empty moment";

    Call("timeline_clear", {timeline});
    EXPECT_EQ(Real("timeline_size", {timeline}), 0);
    EXPECT_EQ(Real("timeline_max_moment", {99}), -1) << "a missing timeline";
    EXPECT_EQ(Real("timeline_size", {99}), -1);
}

TEST_F(TimelineBuiltinsTest, ExistenceNamesAndDeletion) {
    EXPECT_EQ(Real("timeline_add", {}), 0);
    EXPECT_EQ(Real("timeline_add", {}), 1);
    EXPECT_EQ(Real("timeline_exists", {1}), 1);
    EXPECT_EQ(Real("timeline_exists", {2}), 0);
    EXPECT_STREQ(Call("timeline_get_name", {1}).str->text, "__newtimeline1");
    EXPECT_STREQ(Call("timeline_get_name", {7}).str->text, "<undefined>");

    ReportCapture capture;
    EXPECT_EQ(Real("timeline_delete", {0}), 1);
    EXPECT_STREQ(Call("timeline_get_name", {0}).str->text, "__newtimeline1");
    // Deleting 0 moved the second timeline down to index 0, as its name above shows, so index 1 is
    // now missing. The answer is 0 and an error is reported.
    EXPECT_EQ(Real("timeline_delete", {1}), 0);
    // Editing a missing timeline does nothing.
    Call("timeline_moment_add_script", {1, 0, CALLABLE_SCRIPT_BASE});
    Call("timeline_clear", {1});
    Call("timeline_moment_clear", {1, 0});
    Call("timeline_moment_add", {0, 0, 0});
    // Exactly two lines, so the three edits of the missing timeline were silent as well as without
    // effect.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"ERROR!!! :: Trying to delete non-existing timeline.\n",
                                                          "timeline_moment_add :: deprecated function\n"}));
    // The deprecated timeline_moment_add only reports: the timeline that is left still has no
    // moments.
    EXPECT_EQ(Real("timeline_size", {0}), 0);
}

}  // namespace
