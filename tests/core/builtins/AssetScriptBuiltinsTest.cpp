/*
 * Checks the builtins that look up assets by name and those that name, test and execute scripts,
 * calling them by name as game code does. SetUp loads a game of two objects, a room and a
 * timeline, then registers two scripts and two builtins of the test's own. The callees leave their
 * arguments in Received and answer 7 or "walked", so a test can tell both which one ran and what
 * reached it. Scripts are numbered from CALLABLE_SCRIPT_BASE, builtins by the index they get on
 * registration.
 */
#include "core/BuiltinWorld.h"

#include "core/builtins/ResourceBuiltins.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueBuilders.h"

#include "runtime/code/CompiledCode.h"
#include "runtime/gc/GarbageCollector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datafile::ObjectDef;
using datafile::RoomDef;
using world::BuiltinWorld;

// What the last call of the recording builtin or script received.
std::vector<double>& Received() {
    // Keeps its contents between calls. A test that expects no arguments first stores {-1}, so
    // that an empty list proves a call with none and an untouched {-1} proves no call.
    static std::vector<double> received;
    return received;
}

void Record(int argc, const RValue* const* args) {
    Received().clear();
    // Takes the real field without looking at the kind, so the tests pass reals to whatever
    // records.
    for (int i = 0; i < argc; ++i) Received().push_back(args[i]->real);
}

void RecordingBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Builtins receive their arguments as one array of values, scripts as an array of pointers;
    // this converts the first form to the second so that both share Record.
    std::vector<const RValue*> pointers;
    for (int i = 0; i < argc; ++i) pointers.push_back(&args[i]);
    Record(argc, pointers.data());
    Value_SetReal(&result, 7);
}

// A builtin of two arguments that answers the kind of its second.
void SecondArgumentKind(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Reads the second argument whatever count is passed, so it depends on the caller to fill in
    // the ones left out.
    Value_SetReal(&result, Value_Kind(&args[1]));
}

RValue* ovl_Script_walk(TVObjectBase*, TVObjectBase*, RValue* result, int argc, RValue** args) {
    Record(argc, args);
    Value_InitString(result, "walked");
    return result;
}

class AssetScriptBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        ObjectDef player;
        player.name = "player";
        ObjectDef shared;
        // Shares its name with a script added below, to show which of the two a lookup by name
        // finds.
        shared.name = "walk";
        RoomDef room;
        room.name = "rm_start";
        room.views.resize(8);
        timelines = {{"tl_walk", false, {}}};
        ASSERT_TRUE(Load({player, shared}, {room}));
        scripts.Add("ovl_Script_walk", ovl_Script_walk);
        // Scripts are numbered in the order they are added: walk is CALLABLE_SCRIPT_BASE and jump
        // is one above it. They run the same function and differ only by name.
        scripts.Add("ovl_Script_jump", ovl_Script_walk);
        // A count of -1 accepts any number of arguments, while the 2 below fixes the count.
        Code_Function_Add("record_arguments", RecordingBuiltin, -1);
        // The index is handed back through the pointer; tests use it as the function id, since it
        // depends on what was registered before.
        Code_Function_IndexOf("record_arguments", &recorder);
        Code_Function_Add("second_argument_kind", SecondArgumentKind, 2);
        Code_Function_IndexOf("second_argument_kind", &secondKind);
    }

    // script_execute_ext of f over an array of the items, with the offset and count given.
    const RValue& CallExt(double f, const std::vector<double>& items, const std::vector<double>& range) {
        std::vector<RValue> values;
        for (double item : items) values.push_back(RealValue(item));
        // The fixture owns the array and keeps it until TearDown, so it outlives the call and the
        // answer.
        RefDynamicArrayOfRValue* array = arrays.emplace_back(new RefDynamicArrayOfRValue());
        FillArray(array, values);
        std::vector<RValue> args{RealValue(f), ArrayValue(array)};
        // The range supplies the optional third and fourth arguments: {} gives neither, {1} an
        // offset, {1, 1} an offset and a count.
        for (double n : range) args.push_back(RealValue(n));
        return Call("script_execute_ext", nullptr, args);
    }

    void TearDown() override {
        for (RefDynamicArrayOfRValue* array : arrays) {
            // The collector has to drop the array before it is deleted, or it would be left with a
            // pointer to freed memory.
            GC_ForgetObject(array);
            delete array;
        }
        BuiltinWorld::TearDown();
    }

    TestScripts scripts;
    int32_t recorder = -1;
    int32_t secondKind = -1;
    std::vector<RefDynamicArrayOfRValue*> arrays;
};

TEST_F(AssetScriptBuiltinsTest, NamesAreFoundByKindInOrder) {
    // Scripts are found with or without their compiled prefix, and lookup is case-sensitive:
    // "Player" finds nothing and gives -1.
    const struct {
        const char* name;
        double index;
        double kind;
    } cases[] = {
        {"player", 0, ASSET_OBJECT},
        {"walk", 1, ASSET_OBJECT},  // an object hides a script of the same name
        {"jump", CALLABLE_SCRIPT_BASE + 1, ASSET_SCRIPT},
        {"ovl_Script_jump", CALLABLE_SCRIPT_BASE + 1, ASSET_SCRIPT},
        {"rm_start", 0, ASSET_ROOM},
        {"tl_walk", 0, ASSET_TIMELINE},
        {"Player", -1, ASSET_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("asset_get_index", nullptr, {StringValue(c.name)}).real, c.index) << c.name;
        EXPECT_EQ(Call("asset_get_type", nullptr, {StringValue(c.name)}).real, c.kind) << c.name;
    }
}

TEST_F(AssetScriptBuiltinsTest, AssetsAreNamedByIndexAndKind) {
    // A script is named by its plain index or by its callable id: 0 is walk and
    // CALLABLE_SCRIPT_BASE + 1 is jump, while 2 is past the last script. Kinds -1 and 14 match no
    // asset.
    const struct {
        int32_t index, kind;
        const char* name;  // null: no such asset
    } cases[] = {
        {0, ASSET_OBJECT, "player"},
        {5, ASSET_OBJECT, nullptr},
        {0, ASSET_ROOM, "rm_start"},
        {0, ASSET_SCRIPT, "walk"},
        {CALLABLE_SCRIPT_BASE + 1, ASSET_SCRIPT, "jump"},
        {2, ASSET_SCRIPT, nullptr},
        {0, ASSET_TIMELINE, "tl_walk"},
        {1, ASSET_TIMELINE, nullptr},
        {0, ASSET_SOUND, nullptr},
        {0, ASSET_BACKGROUND, nullptr},
        {0, ASSET_TILESET, nullptr},
        {0, ASSET_PARTICLE_SYSTEM, nullptr},
        {0, -1, nullptr},
        {0, 14, nullptr},
    };
    for (const auto& c : cases) {
        const char* name = Asset_GetName(c.index, c.kind);
        // STREQ accepts null on either side, and null equals only null, so the cases without a
        // name need no separate check.
        EXPECT_STREQ(name, c.name) << c.index << " of kind " << c.kind;
    }
}

TEST_F(AssetScriptBuiltinsTest, CacheControlsAnswerZero) {
    for (const char* name : {"sprite_set_cache_size", "sprite_set_cache_size_ext", "font_set_cache_size", "sprite_get_tpe"}) {
        const RValue& answer = Call(name, {1, 2, 3});
        ASSERT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        EXPECT_EQ(answer.real, 0) << name;
    }
}

TEST_F(AssetScriptBuiltinsTest, ScriptNamesAndExistence) {
    EXPECT_EQ(Real("script_exists", {CALLABLE_SCRIPT_BASE + 1}), 1);
    // The plain index 1 and the callable id one above the base mean the same script, jump; the
    // base plus 2 is past the end.
    EXPECT_EQ(Real("script_exists", {1}), 1);
    EXPECT_EQ(Real("script_exists", {CALLABLE_SCRIPT_BASE + 2}), 0);

    // The two placeholders differ: an id in the script range without a script, or a negative one,
    // is "<undefined>", while an id below the base that no builtin has is "<unknown>".
    const struct {
        double f;
        std::string name;
    } cases[] = {
        {CALLABLE_SCRIPT_BASE, "walk"},
        {CALLABLE_SCRIPT_BASE + 9, "<undefined>"},
        {-1, "<undefined>"},
        {double(recorder), "record_arguments"},
        {CALLABLE_SCRIPT_BASE - 1, "<unknown>"},
    };
    for (const auto& c : cases) {
        const RValue& answer = Call("script_get_name", {c.f});
        ASSERT_EQ(Value_Kind(&answer), VALUE_STRING) << c.f;
        EXPECT_EQ(answer.str->text, c.name);
    }
}

TEST_F(AssetScriptBuiltinsTest, ExecuteCallsABuiltinOrAScriptWithTheRestOfItsArguments) {
    EXPECT_EQ(Real("script_execute", {double(recorder), 1, 2}), 7);
    // The first argument picks the function and is not passed on.
    EXPECT_EQ(Received(), (std::vector<double>{1, 2}));

    const RValue& walked = Call("script_execute", {CALLABLE_SCRIPT_BASE, 3});
    ASSERT_EQ(Value_Kind(&walked), VALUE_STRING);
    EXPECT_STREQ(walked.str->text, "walked");
    EXPECT_EQ(Received(), std::vector<double>{3});

    // Arguments that a builtin of a fixed count reads but the script left out are undefined.
    EXPECT_EQ(Real("script_execute", {double(secondKind), 1, 2}), VALUE_REAL);
    EXPECT_EQ(Real("script_execute", {double(secondKind), 1}), VALUE_UNDEFINED);
    // Offset 2 of a three-item array leaves one item, so the second argument is again missing.
    EXPECT_EQ(CallExt(secondKind, {1, 2, 3}, {2}).real, VALUE_UNDEFINED);

    ReportCapture capture;
    // An id without a script and a call without any arguments are reported with the same line,
    // hence two copies of it below.
    EXPECT_EQ(Value_Kind(&Call("script_execute", {CALLABLE_SCRIPT_BASE + 9})), VALUE_UNDEFINED);
    Call("script_execute", {});
    EXPECT_EQ(capture.Lines(), std::vector<std::string>(2, "ERROR!!! :: Trying to execute non-existing script.\n"));
}

TEST_F(AssetScriptBuiltinsTest, ExecuteExtPassesARunOfTheArray) {
    // Taking {1, 2, 3}: offset 1 passes 2 and 3, and offset 1 with count 1 passes 2. Offset 3
    // equals the length and is still valid, passing nothing.
    const struct {
        std::vector<double> range;
        std::vector<double> received;
    } cases[] = {
        {{}, {1, 2, 3}},
        {{1}, {2, 3}},
        {{1, 1}, {2}},
        {{3}, {}},
        {{0, -2}, {}},  // a negative count calls with no arguments
    };
    for (const auto& c : cases) {
        Received() = {-1};
        EXPECT_EQ(CallExt(recorder, {1, 2, 3}, c.range).real, 7);
        EXPECT_EQ(Received(), c.received) << c.range.size() << " range arguments";
    }
    Received() = {-1};
    const RValue& walked = CallExt(CALLABLE_SCRIPT_BASE, {4, 5}, {1});
    ASSERT_EQ(Value_Kind(&walked), VALUE_STRING);
    EXPECT_EQ(Received(), std::vector<double>{5});
}

TEST_F(AssetScriptBuiltinsTest, ExecuteExtRefusesBadOffsetsAndNonArrays) {
    ReportCapture capture;
    Received() = {-1};
    // Offsets 4 and -1 lie just outside the accepted 0 to 3, the length itself being allowed.
    CallExt(recorder, {1, 2, 3}, {4});
    CallExt(recorder, {1, 2, 3}, {-1});
    Call("script_execute_ext", {double(recorder), 5});
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ERROR!!! :: array base offset 4 is out of range 0..3\n",
                                   "ERROR!!! :: array base offset -1 is out of range 0..3\n",
                                   "ERROR!!! :: script_execute_ext : argument 2 is not an array\n",
                               }));
    // The marker is still there, so none of the three refused calls reached the builtin.
    EXPECT_EQ(Received(), std::vector<double>{-1});
}

}  // namespace
