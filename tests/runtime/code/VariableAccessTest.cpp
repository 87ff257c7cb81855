/*
 * Checks how script variables are read and written through a target, which may be an instance id,
 * an object index, a keyword such as self or all, or an object value. The fixture replaces the
 * global instance lists with callbacks over a small test world, registers a few builtin variables
 * and spawns instances into the id map and usually the room. Tests vary flags and deferred-change
 * lists, then compare results, stored members and captured reports. The callbacks read the world
 * through a global pointer, so setup must run before them, and teardown restores what it replaced.
 */
#include "runtime/code/VariableAccess.h"

#include "runtime/values/Array.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/code/GlobalVariables.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Bits that Spawn sets on an instance. Either one hides it from writes through its object, but a
// deactivated instance still answers to its own id, while a destroyed one is refused there too.
constexpr uint32_t kDestroyed = 0x1;
constexpr uint32_t kDeactivated = 0x2;

// Objects: 0 obj_enemy, 1 obj_boss (a child of obj_enemy), 2 obj_empty with no instances.
constexpr int32_t kEnemy = 0;
constexpr int32_t kBoss = 1;
constexpr int32_t kEmpty = 2;
// Has no entry in the test world, unlike kEmpty, which is a known object that merely lacks
// instances.
constexpr int32_t kNoObject = 7;

// The room and objects of the running game, as the room and object modules would show them.
struct TestWorld {
    // When false, reads and writes through "all" fail without a report.
    bool hasRoom = true;
    // Visited in this order, so the first live match spawned is the one a read finds.
    std::vector<CInstance*> room;
    std::map<int32_t, std::string> names = {{kEnemy, "obj_enemy"}, {kBoss, "obj_boss"}, {kEmpty, "obj_empty"}};
    // A parent of -1 ends the chain.
    std::map<int32_t, int32_t> parents = {{kEnemy, -1}, {kBoss, kEnemy}, {kEmpty, -1}};
};
// The callbacks below capture nothing, so they find the running test's world here. It is null
// between tests.
TestWorld* s_world = nullptr;

bool IsOfObject(const CInstance* instance, int32_t objectIndex) {
    // Climbs from the instance's object to its ancestors: a boss tries 1, then 0, and stops at -1,
    // so it counts as both, while an enemy matches just 0. An object that is spawned must be
    // listed in parents, because operator[] would add a missing index with parent 0 and so make it
    // a child of obj_enemy.
    for (int32_t index = instance->objectIndex; index >= 0; index = s_world->parents[index]) {
        if (index == objectIndex) return true;
    }
    return false;
}

const InstanceLists kTestLists = {
    [](InstanceVisitor visit, void* context) {
        // Passes on deactivated and destroyed instances as well; leaving them out is up to the
        // code being tested.
        for (CInstance* instance : s_world->room) visit(instance, context);
    },
    [](int32_t objectIndex, InstanceVisitor visit, void* context) {
        // False means that the object is unknown. A known object returns true even when no
        // instance was visited.
        if (!s_world->names.count(objectIndex)) return false;
        for (CInstance* instance : s_world->room) {
            if (IsOfObject(instance, objectIndex)) visit(instance, context);
        }
        return true;
    },
    IsOfObject,
    [] { return s_world->hasRoom; },
    [](int32_t objectIndex) -> const char* {
        auto found = s_world->names.find(objectIndex);
        // Null for an unknown object shows up as '(null)' in the reports.
        return found == s_world->names.end() ? nullptr : found->second.c_str();
    },
};

// The builtin x reads and writes the instance's own x; counted so tests see whether it ran.
int s_setterCalls = 0;
bool GetX(CInstance* self, int32_t, RValue* result) {
    Value_InitReal(result, self->x);
    return true;
}
bool SetX(CInstance* self, int32_t, const RValue* value) {
    // Lets a test tell a write that went through the builtin from one that went straight into the
    // members.
    ++s_setterCalls;
    self->x = float(value->real);
    return true;
}
bool GetId(CInstance* self, int32_t, RValue* result) {
    Value_InitReal(result, self->id);
    return true;
}
// A fixed value that no test stores, so reading 1000 would reveal that the builtin answered
// instead of a member.
bool GetScore(CInstance*, int32_t, RValue* result) {
    Value_InitReal(result, 1000);
    return true;
}

// Does nothing, as only its address is used, to recognise the method made from it.
void ShowMessage(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

RValue Number(double n) {
    RValue value;
    Value_InitReal(&value, n);
    return value;
}

RValue ObjectValue(TVObjectBase* object) {
    RValue value;
    value.object = object;
    value.flags = 0;
    value.kind = VALUE_OBJECT;
    return value;
}

// Matches part of a line, so tests can give the telling words without the rest of the report.
bool Reported(const ReportCapture& capture, const std::string& text) {
    for (const std::string& line : capture.Lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class VariableAccess : public ObjectTest {
protected:
    void SetUp() override {
        s_world = &world;
        // Global state is saved here and put back in TearDown, because the lists and the global
        // object outlive the test.
        savedLists = Instance_Lists;
        Instance_Lists = kTestLists;
        savedGlobal = g_GlobalObject;
        g_GlobalObject = nullptr;
        // Starts from an empty table so that "x" gets id 0, which several tests use as a plain
        // number.
        Variable_BuiltIn_Free();
        Variable_BuiltIn_Add("x", GetX, SetX);
        Variable_BuiltIn_Add("id", GetId, nullptr);
        // Divides the table: "x" and "id" before it belong to instances, while "score" after it is
        // global and its id acts as an ordinary member on an instance.
        Variable_BuiltIn_EndInstanceList();
        Variable_BuiltIn_Add("score", GetScore, nullptr);
        hp = Variable_FindOrAdd("hp");
        s_setterCalls = 0;
    }

    void TearDown() override {
        // The id map and the change lists are global, so they are emptied first; otherwise they
        // would still point at instances of a finished test.
        for (CInstance* instance : instances) Instance_RemoveFromIdMap(instance);
        ObjectChangeList.Clear();
        ActivationChangeList.Clear();
        ObjectTest::TearDown();
        Instance_Lists = savedLists;
        g_GlobalObject = savedGlobal;
        s_world = nullptr;
        Variable_BuiltIn_Free();
        Variable_Global_Free();
        Code_Function_FreeAll();
    }

    // An instance of the object in the id map; in the room unless it is only waiting in a
    // deferred-change list.
    CInstance* Spawn(int32_t objectIndex, uint32_t flags = 0, bool inRoom = true) {
        // Ids follow the number spawned so far: 100000, then 100001 and so on. The tests spawn a
        // handful at most, which leaves 100500 and 100999 free to stand for ids that name nothing.
        auto* instance = Make<CInstance>(0.0f, 0.0f, 100000 + int32_t(instances.size()), objectIndex, false);
        instance->instanceFlags |= flags;
        Instance_AddToIdMap(instance);
        instances.push_back(instance);
        if (inRoom) world.room.push_back(instance);
        return instance;
    }

    // Goes through the normal write, so id 0 on an instance runs SetX instead of storing a member.
    // A failed assertion leaves this helper but not the calling test.
    void SetMember(TVObjectBase* object, int32_t id, double n) {
        const RValue value = Number(n);
        ASSERT_TRUE(Variable_SetValue(object, id, ARRAY_NO_INDEX, &value));
    }

    // The member as stored, bypassing builtins; NaN when there is none.
    static double Member(TVObjectBase* object, int32_t id) {
        const RValue* cell = object->FindMember(id);
        // A member that is not a real also gives NaN. NaN compares unequal to everything, itself
        // included, so tests look for it with std::isnan.
        return cell && Value_Kind(cell) == VALUE_REAL ? cell->real : __builtin_nan("");
    }

    TestWorld world;
    InstanceLists savedLists{};
    TVObjectBase* savedGlobal = nullptr;
    std::vector<CInstance*> instances;
    int32_t hp = -1;
};

TEST_F(VariableAccess, NooneReadsUndefined) {
    RValue result = Number(3);
    // The read succeeds and replaces the 3 with undefined, unlike a target that finds no instance,
    // which leaves the caller's value alone.
    EXPECT_TRUE(Variable_GetOnTarget(TARGET_NOONE, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(Value_Kind(&result), VALUE_UNDEFINED);
}

// Compiled code sets the result before reading through an object or id; a target that names no
// instance leaves that value.
TEST_F(VariableAccess, TargetsWithoutInstancesLeaveTheCallersValue) {
    CInstance* destroyed = Spawn(kEnemy, kDestroyed);
    ReportCapture capture;
    // Four ways to find nothing: an object without instances, an unknown object, a destroyed
    // instance and an unused id. The read returns true for them and reports nothing.
    for (int32_t target : {kEmpty, kNoObject, destroyed->id, 100999}) {
        RValue result = Number(42);
        EXPECT_TRUE(Variable_GetOnTarget(target, hp, ARRAY_NO_INDEX, &result, false, false)) << target;
        EXPECT_EQ(result.real, 42) << target;
    }
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(VariableAccess, AnInstanceNamedByIdIsReachedWhileDeactivated) {
    CInstance* sleeping = Spawn(kEnemy, kDeactivated);
    SetMember(sleeping, hp, 5);

    RValue result = Number(0);
    ASSERT_TRUE(Variable_GetOnTarget(sleeping->id, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 5);
    const RValue value = Number(9);
    EXPECT_TRUE(Variable_SetOnTarget(sleeping->id, hp, ARRAY_NO_INDEX, &value));
    EXPECT_EQ(Member(sleeping, hp), 9);

    // Through its object, or through all, it is skipped.
    result = Number(-1);
    // Reading through an object that has no live instance keeps the caller's -1 and returns true,
    // while the same write below fails with a report.
    EXPECT_TRUE(Variable_GetOnTarget(kEnemy, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, -1);
    ReportCapture capture;
    EXPECT_FALSE(Variable_SetOnTarget(kEnemy, hp, ARRAY_NO_INDEX, &value));
    EXPECT_TRUE(Reported(capture, "Unable to find any instance for object index '0' name 'obj_enemy'"));
}

TEST_F(VariableAccess, ObjectTargetsReadTheFirstLiveInstanceOfTheObjectOrADescendant) {
    // Comes first in the room, so the read has to pass over it. The boss is next and wins over the
    // later enemy, although it is only a descendant of the object asked for.
    Spawn(kEnemy, kDeactivated);
    CInstance* boss = Spawn(kBoss);
    CInstance* enemy = Spawn(kEnemy);
    SetMember(boss, hp, 300);
    SetMember(enemy, hp, 10);

    RValue result = Number(0);
    ASSERT_TRUE(Variable_GetOnTarget(kEnemy, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 300);
    ASSERT_TRUE(Variable_GetOnTarget(TARGET_ALL, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 300);
}

TEST_F(VariableAccess, AnInstanceWaitingForAnObjectChangeIsStillFound) {
    // Kept out of the room, so the change list is the one place where its object can lead to it.
    CInstance* changing = Spawn(kBoss, 0, false);
    ObjectChangeList.Add(changing);
    SetMember(changing, hp, 77);
    RValue result = Number(0);
    ASSERT_TRUE(Variable_GetOnTarget(kEnemy, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 77);
    ReportCapture capture;
    // Unlike the variable read above, this search does not consult the change list, so it finds
    // nothing and reports.
    EXPECT_EQ(Instance_FindFirstOfTarget(kBoss), nullptr) << "no live instance in the object's own list";
    EXPECT_TRUE(Reported(capture, "Unable to find any instance for object index '1' name 'obj_boss'"));
}

TEST_F(VariableAccess, AllWithoutARoomFailsSilently) {
    // Differs from a room that is empty: there a write to "all" is reported, here it is not.
    world.hasRoom = false;
    ReportCapture capture;
    RValue result = Number(0);
    const RValue value = Number(1);
    EXPECT_FALSE(Variable_GetOnTarget(TARGET_ALL, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_FALSE(Variable_SetOnTarget(TARGET_ALL, hp, ARRAY_NO_INDEX, &value));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(VariableAccess, WritesThroughAnObjectReachEveryLiveInstanceOfItAndItsDescendants) {
    CInstance* enemy = Spawn(kEnemy);
    CInstance* boss = Spawn(kBoss);
    CInstance* destroyed = Spawn(kEnemy, kDestroyed);
    // These two are outside the room and wait in one deferred list each, so the write has to cover
    // both lists as well as the room.
    CInstance* changing = Spawn(kBoss, 0, false);
    CInstance* activating = Spawn(kEnemy, 0, false);
    ObjectChangeList.Add(changing);
    ActivationChangeList.Add(activating);

    const RValue value = Number(4);
    EXPECT_TRUE(Variable_SetOnTarget(kEnemy, hp, ARRAY_NO_INDEX, &value));
    for (CInstance* written : {enemy, boss, changing, activating}) EXPECT_EQ(Member(written, hp), 4) << written->id;
    // NaN here means that the member was never made on the destroyed instance.
    EXPECT_TRUE(std::isnan(Member(destroyed, hp)));
}

TEST_F(VariableAccess, WritesThatFindNoInstanceAreReported) {
    const RValue value = Number(1);
    struct Case {
        int32_t target;
        const char* report;
    };
    // An id without an instance is reported in the same words as an object index. The last case is
    // "all", printed as -3, with a room that exists but is empty.
    for (const Case& c : {Case{kEmpty, "Unable to find any instance for object index '2' name 'obj_empty'"},
                          Case{kNoObject, "Unable to find any instance for object index '7' name '(null)'"},
                          Case{100500, "Unable to find any instance for object index '100500'"},
                          Case{TARGET_ALL, "Unable to find any instance for object index '-3'"}}) {
        ReportCapture capture;
        EXPECT_FALSE(Variable_SetOnTarget(c.target, hp, ARRAY_NO_INDEX, &value)) << c.target;
        EXPECT_TRUE(Reported(capture, c.report)) << c.target;
    }
    ReportCapture capture;
    // Spawned after the loop, so that "all" met an empty room there.
    CInstance* destroyed = Spawn(kEnemy, kDestroyed);
    EXPECT_FALSE(Variable_SetOnTarget(destroyed->id, hp, ARRAY_NO_INDEX, &value));
    EXPECT_FALSE(Variable_SetOnTarget(TARGET_OTHER, hp, ARRAY_NO_INDEX, &value));
    EXPECT_TRUE(capture.Lines().empty()) << "refused instances and other keywords fail silently";
}

TEST_F(VariableAccess, BuiltinIdsAreBuiltinsOnInstancesAndMembersOnStructs) {
    CInstance* enemy = Spawn(kEnemy);
    enemy->x = 12;
    // Id 0 is the builtin x on an instance, but on a struct it is a member like any other, so 99
    // must come back without a getter or setter being involved.
    TVObjectBase* point = NewStruct();
    SetMember(point, 0, 99);

    RValue result = Number(0);
    ASSERT_TRUE(Variable_GetValue(enemy, 0, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 12);
    ASSERT_TRUE(Variable_GetValue(point, 0, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 99);
    EXPECT_EQ(s_setterCalls, 0);

    SetMember(enemy, 0, 20);
    EXPECT_EQ(enemy->x, 20);
    EXPECT_EQ(s_setterCalls, 1);

    // A global builtin's id is an ordinary member of an instance.
    const int32_t score = Variable_BuiltIn_Find("score");
    SetMember(enemy, score, 5);
    ASSERT_TRUE(Variable_GetOnTarget(enemy->id, score, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 5);
}

TEST_F(VariableAccess, WritingAReadOnlyBuiltinIsReported) {
    CInstance* enemy = Spawn(kEnemy);
    const RValue value = Number(1);
    ReportCapture capture;
    // "id" was registered without a setter, so the write fails and names the variable.
    EXPECT_FALSE(Variable_SetValue(enemy, Variable_BuiltIn_Find("id"), ARRAY_NO_INDEX, &value));
    EXPECT_TRUE(Reported(capture, "unable to set built in variable id"));
}

TEST_F(VariableAccess, QuietWritesStoreIntoMembersPastBuiltinSetters) {
    CInstance* enemy = Spawn(kEnemy);
    CInstance* sleeping = Spawn(kEnemy, kDeactivated);
    const RValue value = Number(8);
    // Stores a member under id 0 beside the builtin: the member becomes 8 while the instance's x
    // stays 0. The deactivated instance is skipped, as in other writes through an object.
    EXPECT_TRUE(Variable_SetOnTargetQuiet(kEnemy, 0, ARRAY_NO_INDEX, &value));
    EXPECT_EQ(s_setterCalls, 0);
    EXPECT_EQ(Member(enemy, 0), 8);
    EXPECT_EQ(enemy->x, 0);
    EXPECT_TRUE(std::isnan(Member(sleeping, 0)));

    Variable_SetOnValueQuiet(&value, hp, ARRAY_NO_INDEX, &value);  // object index 8: nothing there
    // A target of none can be read, but it refuses a write.
    EXPECT_FALSE(Variable_SetOnTargetQuiet(TARGET_NOONE, hp, ARRAY_NO_INDEX, &value));
}

TEST_F(VariableAccess, MissingMembersAndPrototypes) {
    TVObjectBase* base = NewStruct();
    TVObjectBase* derived = NewStruct();
    derived->prototype = base;
    SetMember(base, hp, 50);
    const int32_t list = Variable_FindOrAdd("list");

    RValue result = Number(0);
    ASSERT_TRUE(Variable_GetValue(derived, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 50) << "read through the prototype";

    // A missing member makes the read fail and sets the result to unset, dropping the 50 read
    // before. With the last two arguments false the object is left without the member.
    EXPECT_FALSE(Variable_GetValue(derived, list, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(Value_Kind(&result), VALUE_UNSET);
    EXPECT_EQ(derived->FindMember(list), nullptr);

    // With both arguments true the read makes what is missing: index 2 needs slots 0 to 2, hence
    // an array of length 3.
    ASSERT_TRUE(Variable_GetValue(derived, list, 2, &result, true, true));
    const RValue* made = derived->FindMember(list);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Value_Kind(made), VALUE_ARRAY);
    EXPECT_EQ(made->array->length, 3);
    EXPECT_EQ(base->FindMember(list), nullptr) << "made in the object, not its prototype";

    SetMember(derived, hp, 60);
    EXPECT_EQ(Member(derived, hp), 60);
    EXPECT_EQ(Member(base, hp), 50) << "a write makes the member in the object itself";
    Value_Destroy(&result);
}

TEST_F(VariableAccess, FailedReadsReportTheirCause) {
    CInstance* enemy = Spawn(kEnemy);
    const int32_t list = Variable_FindOrAdd("scores");
    TVObjectBase* empty = NewStruct();
    {
        ReportCapture capture;
        RValue result = Number(0);
        EXPECT_FALSE(Variable_GetOnTarget(enemy->id, list, ARRAY_NO_INDEX, &result, false, false));
        // The report holds the target's id, then the variable's id and the index in brackets.
        EXPECT_TRUE(Reported(capture, "Variable Get " + std::to_string(enemy->id) + " (" + std::to_string(list) + ", " +
                                          std::to_string(ARRAY_NO_INDEX) + ")"));
    }
    {
        RValue array = Number(0);
        // Reading index 1 makes slots 0 and 1, so index 5 is reported as out of range [2].
        ASSERT_TRUE(Variable_GetValue(enemy, list, 1, &array, true, true));  // a two-element array
        ReportCapture capture;
        RValue result = Number(0);
        EXPECT_FALSE(Variable_GetOnTarget(enemy->id, list, 5, &result, false, false));
        EXPECT_TRUE(Reported(capture, "Variable Index [5] out of range [2] - " + std::to_string(enemy->id) + "." +
                                          std::to_string(list) + "(" + std::to_string(list) + ",5)"));
    }
    {
        ReportCapture capture;
        RValue result = Number(0);
        const RValue target = ObjectValue(empty);
        EXPECT_FALSE(Variable_GetOnValue(&target, list, ARRAY_NO_INDEX, &result, false, false));
        // For a target given as an object value, the report uses the variable's name rather than
        // its number.
        EXPECT_TRUE(Reported(capture, "Unable to get variable scores from object "));
    }
    {
        ReportCapture capture;
        RValue result = Number(0);
        // Called directly, the reporter returns false and also sets Variable_InstanceNotFound,
        // which a caller can test apart from the text.
        EXPECT_FALSE(Variable_ReportGetError(kEmpty, hp, ARRAY_NO_INDEX, &result));
        EXPECT_TRUE(Variable_InstanceNotFound);
        EXPECT_TRUE(Reported(capture, "Unable to find any instance for object index '2' name 'obj_empty'"));
    }
}

TEST_F(VariableAccess, SelfAndOtherStandForTheGivenObjects) {
    CInstance* enemy = Spawn(kEnemy);
    TVObjectBase* point = NewStruct();
    SetMember(enemy, hp, 3);
    SetMember(point, hp, 4);

    RValue result = Number(0);
    const RValue self = Number(TARGET_SELF);
    const RValue other = Number(TARGET_OTHER);
    // The first object stands in for self and the second for other, so the same variable reads 3
    // through one and 4 through the other.
    Variable_GetOnValueSelfOther(&self, hp, ARRAY_NO_INDEX, &result, enemy, point);
    EXPECT_EQ(result.real, 3);
    Variable_GetOnValueSelfOther(&other, hp, ARRAY_NO_INDEX, &result, enemy, point);
    EXPECT_EQ(result.real, 4);
    const RValue byValue = ObjectValue(enemy);
    Variable_GetOnValueSelfOther(&byValue, hp, ARRAY_NO_INDEX, &result, nullptr, nullptr);
    EXPECT_EQ(result.real, 3);
}

TEST_F(VariableAccess, FirstInstanceOfATarget) {
    Spawn(kEnemy, kDeactivated);
    CInstance* enemy = Spawn(kEnemy);
    CInstance* destroyed = Spawn(kBoss, kDestroyed);
    EXPECT_EQ(Instance_FindFirstOfTarget(kEnemy), enemy);
    EXPECT_EQ(Instance_FindFirstOfTarget(destroyed->id), destroyed) << "an id finds its instance whatever its flags";
    ReportCapture capture;
    EXPECT_EQ(Instance_FindFirstOfTarget(kEmpty), nullptr);
    EXPECT_TRUE(Reported(capture, "Unable to find any instance for object index '2' name 'obj_empty'"));
}

TEST_F(VariableAccess, TargetDisplayNames) {
    CInstance* boss = Spawn(kBoss);
    TVObjectBase* scripted = NewStruct();
    // The shown name drops the "ovl_Script_" prefix, and a "___struct___" name with its number
    // becomes plain "struct".
    scripted->className = "ovl_Script_Vector2";
    TVObjectBase* anonymous = NewStruct();
    anonymous->className = "___struct___14";
    TVObjectBase* method = NewStruct();
    // Relabels an ordinary struct, since the name "function" depends on the kind and no real
    // method is needed.
    method->objectKind = OBJECT_KIND_METHOD;

    EXPECT_STREQ(Variable_TargetDisplayName(nullptr, nullptr, boss->id, hp), "obj_boss");
    EXPECT_STREQ(Variable_TargetDisplayName(scripted, nullptr, TARGET_SELF, hp), "Vector2");
    EXPECT_STREQ(Variable_TargetDisplayName(nullptr, anonymous, TARGET_OTHER, hp), "struct");
    EXPECT_STREQ(Variable_TargetDisplayName(method, nullptr, TARGET_SELF, hp), "function");
    // Cleared first because the flag is global and an earlier lookup may have left it set; the
    // true below then belongs to this call.
    Variable_InstanceNotFound = false;
    EXPECT_STREQ(Variable_TargetDisplayName(nullptr, nullptr, kEmpty, hp), "<unknown_object>");
    EXPECT_TRUE(Variable_InstanceNotFound);
    // The object was allocated as a struct, so its kind is put back before teardown handles it.
    method->objectKind = OBJECT_KIND_STRUCT;
}

TEST_F(VariableAccess, GlobalVariables) {
    const RValue value = Number(2);
    RValue result = Number(0);
    EXPECT_FALSE(Variable_Global_GetValue(hp, ARRAY_NO_INDEX, &result, false, false)) << "no global object yet";
    // Nothing exists to store into yet, so all this asks is that the call returns.
    Variable_Global_SetValue(hp, ARRAY_NO_INDEX, &value);

    g_GlobalObject = NewStruct();
    Variable_Global_SetValue(hp, ARRAY_NO_INDEX, &value);
    EXPECT_EQ(g_GlobalObject->FindMember(hp)->flags, 7u) << "a new global is enumerable, configurable, writable";
    // A value no new global gets, so finding 1 after the next write shows that the attributes were
    // kept and not reset to 7.
    g_GlobalObject->FindMember(hp)->flags = 1;
    Variable_Global_SetValue(hp, ARRAY_NO_INDEX, &value);
    EXPECT_EQ(g_GlobalObject->FindMember(hp)->flags, 1u) << "an existing global keeps its attributes";
    ASSERT_TRUE(Variable_GetOnTarget(TARGET_GLOBAL, hp, ARRAY_NO_INDEX, &result, false, false));
    EXPECT_EQ(result.real, 2);

    // A global never set that bears a builtin function's name reads as a method of it.
    Code_Function_Add("show_message", ShowMessage, 1);
    // The variable shares the builtin's name but has no stored value, so the read has to fall back
    // on the function table.
    const int32_t named = Variable_FindOrAdd("show_message");
    ASSERT_TRUE(Variable_Global_GetValue(named, ARRAY_NO_INDEX, &result, false, false));
    ASSERT_EQ(Value_Kind(&result), VALUE_OBJECT);
    EXPECT_EQ(static_cast<CScriptRef*>(result.object)->nativeFunction, ShowMessage);
    Keep(result.object);
}

TEST_F(VariableAccess, GlobalVarFlags) {
    Variable_Global_Init();
    EXPECT_EQ(GlobalVarFlags.length, GLOBAL_VAR_FLAG_COUNT);
    // Flags are indexed by variable id minus VARIABLE_ID_BASE, so slot 3 answers for
    // VARIABLE_ID_BASE + 3.
    GlobalVarFlags.flags[3] = 1;
    EXPECT_EQ(Variable_IsGlobalVar(VARIABLE_ID_BASE + 3), 1);
    // Ids just below the first slot and just past the last must answer 0 and not read outside the
    // array, as must 0 and a negative id.
    for (int32_t id : {0, VARIABLE_ID_BASE - 1, VARIABLE_ID_BASE + GLOBAL_VAR_FLAG_COUNT, -5})
        EXPECT_EQ(Variable_IsGlobalVar(id), 0) << id;
    // A second call clears the flags, so the one set above is gone.
    Variable_Global_Init();
    EXPECT_EQ(Variable_IsGlobalVar(VARIABLE_ID_BASE + 3), 0);
}

}  // namespace
