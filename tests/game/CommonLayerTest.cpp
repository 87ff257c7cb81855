/*
 * Boots the game for each test and drives the layer between the game's translated code and the
 * runtime: with-visits, scripts called by name, handler entries, bound methods, try blocks, array
 * writes and number texts. Most tests create instances through the runtime's own functions, wrap
 * one of them as a Code and run the layer's calls on that. The effects are then read back from the
 * variables of the instances or from the globals, so a write that lands on the wrong self shows
 * up. Code_CurrentSelf and StackTrace_Head are shared by the whole process and have to be null
 * again once a call has returned.
 */
#include "common/Exceptions.h"
#include "common/GameCode.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the common layer gives the game's code, run in the booted game: with-statements, scripts
// that run as their caller, and handler entries with their stack-trace frame.
class CommonLayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game_.boot()); }

    int Create(int object) {
        // Position and depth are all 0, since the tests look only at variables and ids; the last
        // argument is the object's index.
        return int(game_.call("instance_create_depth", {harness::Value::Of(0), harness::Value::Of(0), harness::Value::Of(0),
                                                       harness::Value::Of(object)})
                       .Number());
    }
    game::Code As(int instance) {
        TVObjectBase* self = Instance_FindById(instance);
        // Self and other start out as the same instance, the way a top-level event runs. The
        // pointer is looked up once, so the instance has to outlive the Code.
        return {self, self};
    }

    harness::GameHarness game_{harness::Options(GAME_DATA)};
};

TEST_F(CommonLayerTest, WithVisitsWhatItsTargetDenotesAsSelfWithTheCallerAsOther) {
    // Object 330 is a child of 48, and so is the room's camera, which the visits also count.
    std::vector<int> all = game_.instances(48);
    // Created only after the list above was taken: the three ids are appended to it by hand below
    // and would otherwise be in it twice.
    const int caller = Create(48), parent = Create(48), child = Create(330);
    const game::Code code = As(caller);
    auto visit = [&](const game::Value& target) {
        std::vector<int> visited;
        code.With(target, [&](const game::Code& inner) {
            EXPECT_EQ(inner.other, code.self);
            visited.push_back(static_cast<CInstance*>(inner.self)->id);
            // Counts on the visited instance itself, which is why every instance in reach is given
            // a 0 before the first visit.
            inner.Set(game::Var<"with_visits">, inner.Get(game::Var<"with_visits">).Real() + 1);
        });
        // Sorted because the test is about which instances are visited, not in which order.
        std::sort(visited.begin(), visited.end());
        return visited;
    };
    code.Set(game::Var<"with_visits">, 0);
    game_.call("variable_instance_set", {harness::Value::Of(parent), harness::Value::Of("with_visits"), harness::Value::Of(0)});
    for (const int other : all) {
        game_.call("variable_instance_set",
                   {harness::Value::Of(other), harness::Value::Of("with_visits"), harness::Value::Of(0)});
    }
    game_.call("variable_instance_set", {harness::Value::Of(child), harness::Value::Of("with_visits"), harness::Value::Of(0)});
    all.insert(all.end(), {caller, parent, child});
    std::sort(all.begin(), all.end());

    EXPECT_EQ(visit(game::Value(48)), all) << "an object and its descendants";
    EXPECT_EQ(visit(game::Value(child)), (std::vector<int>{child}));
    EXPECT_TRUE(visit(game::Value(-4)).empty()) << "noone";
    // The child was visited through object 48 and again by its own id, 0 + 1 + 1 = 2; the parent
    // only through the object.
    EXPECT_EQ(game_.var(child, "with_visits").Number(), 2);
    EXPECT_EQ(game_.var(parent, "with_visits").Number(), 1);
    EXPECT_EQ(Code_CurrentSelf, nullptr) << "self is put back";
}

TEST_F(CommonLayerTest, AScriptCalledByNameRunsAsItsCaller) {
    const int caller = Create(48);
    As(caller).CallScript<"scr_init_levels">();
    // The script leaves its list in a variable of its self, so the place where the list turns up
    // tells which self it ran with.
    const harness::Value worlds = game_.var(caller, "list_worlds");
    EXPECT_EQ(game_.call("ds_list_size", {worlds}).Number(), 5);
    EXPECT_TRUE(game_.global("list_worlds").IsUndefined()) << "not on the global object";
}

// A handler that records the name of the innermost stack-trace frame and marks its self.
std::string s_frameName;
void MarkingHandler(const game::Code& code) {
    // The name is copied into a string because the frame is gone by the time the test looks.
    s_frameName = StackTrace_Head ? StackTrace_Head->name : "";
    code.Set(game::Var<"handled">, true);
}

TEST_F(CommonLayerTest, AHandlerRunsInItsOwnFrameOnItsInstance) {
    const int instance = Create(48);
    const game::HandlerDecl handler = GAME_HANDLER(Create_0, MarkingHandler);
    EXPECT_STREQ(handler.event, "Create_0");
    *handler.frameName = "ovl_Object_obj_test_Create_0";
    TVObjectBase* self = Instance_FindById(instance);
    handler.function(self, self);
    EXPECT_EQ(s_frameName, "ovl_Object_obj_test_Create_0");
    EXPECT_EQ(StackTrace_Head, nullptr) << "the frame is popped";
    EXPECT_TRUE(game_.var(instance, "handled").Number());
}

// A method body that records the instance it runs as.
game::Value RecordSelf(const game::Script& script) {
    script.Set(game::Var<"method_ran_here">, true);
    // Handing back the argument lets the test check the arguments and the result in one go.
    return script.Arg(0);
}

TEST_F(CommonLayerTest, AnInstanceMethodRunsAsItsInstanceWhoeverCallsIt) {
    const int owner = Create(48), caller = Create(48);
    const game::Value method = game::MethodOf<RecordSelf>("recordSelf", Instance_FindById(owner));
    const game::Value values[] = {game::Value("passed")};
    EXPECT_EQ(As(caller).CallScriptValue(method, values).Text(), "passed");
    EXPECT_TRUE(game_.var(owner, "method_ran_here").Number());
    EXPECT_TRUE(game_.var(caller, "method_ran_here").IsUndefined());
}

TEST_F(CommonLayerTest, TryCatchesWhatIsThrownAndRunTimeErrors) {
    const game::Code code = As(Create(48));
    std::vector<std::string> caught;
    auto keep = [&](const game::Value& thrown) {
        // A thrown text is kept as it is; any other thrown value is turned into text first, so
        // both kinds can be searched alike.
        caught.push_back(thrown.IsString() ? thrown.Text() : code.Call<"string">(thrown).Text());
    };
    game::Try([&] { game::Throw(game::Value("thrown text")); }, keep);
    game::Try([&] { code.Call<"json_parse">("{not json"); }, keep);
    // Nothing is thrown here, so keep must not run: three tries leave two entries.
    game::Try([] {}, keep);
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_EQ(caught[0], "thrown text");
    EXPECT_NE(caught[1].find("JSON parse error"), std::string::npos) << caught[1];
    EXPECT_TRUE(game_.running());
}

TEST_F(CommonLayerTest, AnElementOfAnUnsetGlobalMakesItAnArray) {
    const game::Code code = As(Create(48));
    code.SetAt(game::Global<"common_layer_record">, 2, 7);
    const game::Value record = code.Get(game::Global<"common_layer_record">);
    // Writing index 2 makes room for 0, 1 and 2, hence a length of 3.
    EXPECT_EQ(code.Call<"array_length">(record).Real(), 3);
    EXPECT_EQ(record.At(2).Real(), 7);
}

}  // namespace

TEST_F(CommonLayerTest, ANumberTextIsOneThatConvertsToAFiniteNumber) {
    // A number at the start is enough, so 2.5x passes for its 2.5.
    for (const char* text : {"65", "-32786", " 7", "1e3", "2.5x", "0x1F"}) EXPECT_TRUE(game::IsNumberText(text)) << text;
    // A digit further on does not help, as in a1, and 1e999 overflows to infinity, which is not
    // finite.
    for (const char* text : {"", "abc", "a1", "-", "nan", "inf", "1e999"}) EXPECT_FALSE(game::IsNumberText(text)) << text;
    EXPECT_FALSE(game::IsNumberText(game::Value(12))) << "a number is no text";
}
