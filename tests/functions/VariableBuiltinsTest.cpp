/*
 * Checks the builtins that read, write, list, remove, iterate and clone variables by name or by
 * hash, calling most of them through the builtin registry. A test builds structs, arrays or
 * instances, passes them as values through Call, then inspects both the answer and the object's
 * own cells, so a wrong write cannot hide behind a matching read. Numeric targets resolve against
 * a small room that the fixture installs in place of the real instance lists. Plain function
 * callbacks cannot see the fixture, so the room, the visit log and the foreach target are
 * file-level state that must be set before the call that uses them.
 */
#include "functions/MiscBuiltins.h"
#include "functions/VariableBuiltins.h"

#include "BuiltinCalls.h"
#include "runtime/CollectorTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include "runtime/values/Array.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Objects of the test game: 1 is a child of 0.
constexpr int32_t kEnemy = 0;
constexpr int32_t kBoss = 1;
// Each object maps to its parent; -1 marks a root and ends the walk in IsOfObject.
const std::map<int32_t, int32_t> kParents = {{kEnemy, -1}, {kBoss, kEnemy}};

// Points at the running fixture's room_. The lambdas of kTestLists capture nothing and find the
// room through this pointer, so the lists may be walked only between SetUp and TearDown.
std::vector<CInstance*>* s_room = nullptr;

// Climbs from the instance's own object through its parents. A kBoss instance asked about kEnemy
// starts at 1, steps to 0 and matches; a kEnemy instance asked about kBoss goes from 0 to -1 and
// fails. The at() lookup throws for an object missing from kParents, so a new test object needs an
// entry there.
bool IsOfObject(const CInstance* instance, int32_t objectIndex) {
    for (int32_t index = instance->objectIndex; index >= 0; index = kParents.at(index)) {
        if (index == objectIndex) return true;
    }
    return false;
}

// The entries visit the whole room, visit the instances of one object, and test a single instance.
// Destroyed instances are visited too, which leaves skipping them to the code under test.
const InstanceLists kTestLists = {
    [](InstanceVisitor visit, void* context) {
        for (CInstance* instance : *s_room) visit(instance, context);
    },
    [](int32_t objectIndex, InstanceVisitor visit, void* context) {
        // The answer says whether the object exists, not whether anything was visited: a known
        // object without instances still gives true.
        if (!kParents.count(objectIndex)) return false;
        for (CInstance* instance : *s_room) {
            if (IsOfObject(instance, objectIndex)) visit(instance, context);
        }
        return true;
    },
    IsOfObject,
};

// The instance-scope builtin of these tests keeps its value in the instance's x field. It is named
// "xprevious" rather than "x", which other tests of this program make a plain variable of.
bool GetX(CInstance* self, int32_t, RValue* result) {
    Value_InitReal(result, self->x);
    return true;
}
bool SetX(CInstance* self, int32_t, const RValue* value) {
    // Narrows the double to the float field. The tests use small whole numbers such as 32, which
    // survive this exactly and can be compared with EXPECT_EQ.
    self->x = float(value->real);
    return true;
}

// What struct_foreach callbacks were given, as "name=value" for reals.
std::vector<std::string> s_visits;
// The struct that KeepOnlyVisited strips. A callback is not handed the struct being iterated in
// its arguments, so the test stores it here before calling struct_foreach.
TVObjectBase* s_foreachTarget = nullptr;

// Expects the member's name in args[0] and its value in args[1]. A failed ASSERT leaves just this
// callback, so a malformed visit adds nothing to the log. A value that is no real is logged as -1.
void RecordVisit(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    ASSERT_EQ(argc, 2);
    ASSERT_EQ(Value_Kind(&args[0]), VALUE_STRING);
    const double real = Value_Kind(&args[1]) == VALUE_REAL ? args[1].real : -1;
    s_visits.push_back(std::string(args[0].str->text) + "=" + std::to_string(int(real)));
}

// Removes every member of the struct but the one it is given.
void KeepOnlyVisited(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    RecordVisit(result, self, other, argc, args);
    const int32_t visited = Variable_Find(args[0].str->text);
    std::vector<int32_t> others;
    // The ids are gathered first and removed afterwards, because RemoveMember changes the very map
    // that ForEach is walking.
    s_foreachTarget->members->ForEach([&](auto& member) {
        if (member.key != visited) others.push_back(member.key);
    });
    for (int32_t id : others) s_foreachTarget->RemoveMember(id);
}

// Serves the clone test as a recognisable address: a rebound method must still carry this
// function.
void ReturnSelf(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    result.object = self;
    result.flags = 0;
    result.kind = VALUE_OBJECT;
}

// Gives each test its own room, builtin variable table and answer slot on top of the collector
// fixture, and takes the global registrations back afterwards.
class VariableBuiltins : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        UseThread(false);
        s_room = &room_;
        // Saved before being replaced, so that TearDown can give the program its own lists back.
        savedLists_ = Instance_Lists;
        Instance_Lists = kTestLists;
        // Empties the table first, so that it holds just the two names added below.
        // EndInstanceList divides them: what is added before it is an instance builtin, what comes
        // after it is a global one. Moving that call would change what the global tests see.
        Variable_BuiltIn_Free();
        Variable_BuiltIn_Add("xprevious", GetX, SetX);
        Variable_BuiltIn_EndInstanceList();
        // Has neither getter nor setter, so its value lives as a cell of the global object.
        Variable_BuiltIn_Add("score", nullptr, nullptr);
        Function_Misc_Init();
        // The slot needs a defined value before the first call writes to it and before TearDown
        // frees it.
        Value_InitUnset(&result_);
        s_visits.clear();
    }

    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        // Ids start at 100000 again in the next test, so an entry left in the map would collide
        // with a new instance. The two deferred lists are emptied for the same reason: they would
        // still hold instances of this test.
        for (CInstance* instance : instances_) Instance_RemoveFromIdMap(instance);
        ObjectChangeList.Clear();
        ActivationChangeList.Clear();
        Instance_Lists = savedLists_;
        s_room = nullptr;
        Variable_BuiltIn_Free();
        CollectorTest::TearDown();
    }

    // Calls as compiled code does; strings among the arguments are released after the call. The
    // answer stays valid until the next call.
    const RValue& Call(const char* name, std::vector<RValue> args) {
        // The answer may live in result_, which every call shares. A test that needs something
        // from it later takes out the object pointer or the number first.
        const RValue& answer = CallBuiltinByName(result_, name, args);
        for (RValue& arg : args) ReleaseBuilt(&arg);
        return answer;
    }

    double Number(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        // The odd fallback equals no value the tests expect, so an answer of the wrong kind fails
        // the caller's comparison as well as the check above.
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : -12345;
    }

    bool Truth(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_BOOL) << name;
        // A bool keeps its truth in the real field, nonzero meaning true.
        return answer.real != 0;
    }

    // The names of a get-names call, sorted: their order is the member map's.
    std::vector<std::string> Names(const RValue& target) {
        const RValue& answer = Call("struct_get_names", {target});
        std::vector<std::string> names;
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY);
        // Copies the texts out, since the answer array need not outlast the next call.
        for (int32_t i = 0; i < answer.array->length; ++i) names.emplace_back(answer.array->ItemAt(i)->str->text);
        std::sort(names.begin(), names.end());
        return names;
    }

    // An instance in the id map, with its flags; in the room unless it only waits in a deferred list.
    CInstance* Spawn(int32_t objectIndex, uint32_t flags = 0, bool inRoom = true) {
        // Ids follow the order of spawning: 100000, 100001 and so on. The room keeps that order
        // too, so the first instance spawned is the first one a list visits.
        auto* instance = new CInstance(0, 0, 100000 + int32_t(instances_.size()), objectIndex, false);
        // Added to the flags the constructor set rather than replacing them.
        instance->instanceFlags |= flags;
        Instance_AddToIdMap(instance);
        instances_.push_back(instance);
        if (inRoom) room_.push_back(instance);
        return instance;
    }

    static void Set(TVObjectBase* object, const char* name, const RValue& value) {
        // FindOrAdd gives a new name its id, where Variable_Find would answer -1. The ASSERT ends
        // this helper alone; the test goes on after a failed write.
        ASSERT_TRUE(Variable_SetValue(object, Variable_FindOrAdd(name), ARRAY_NO_INDEX, &value));
    }

    // The member's own cell; null when the object holds none.
    static const RValue* Member(const TVObjectBase* object, const char* name) {
        // Looks the name up without registering it, so checking for a member does not disturb
        // tests about unknown names.
        return object->FindMember(Variable_Find(name));
    }

    static double RealMember(const TVObjectBase* object, const char* name) {
        const RValue* member = Member(object, name);
        // Same fallback as Number: a missing member and one of another kind both fail the
        // comparison.
        return member && Value_Kind(member) == VALUE_REAL ? member->real : -12345;
    }

    static RValue Method(BuiltinFunction function, TVObjectBase* boundSelf) {
        CScriptRef* method = Method_CreateNative(function, 0, false);
        // With a null boundSelf the method keeps the binding it was created with. Cloning looks at
        // this field to decide whether a method is rebound.
        if (boundSelf) method->boundSelf = ObjectValue(boundSelf);
        return ObjectValue(method);
    }

private:
    std::vector<CInstance*> instances_;
    std::vector<CInstance*> room_;
    InstanceLists savedLists_{};
    RValue result_;
};

TEST_F(VariableBuiltins, EveryNameIsRegisteredOnceWithItsCountBeforeTheCollectorFamily) {
    // The order matters as well as the counts. The closing gc_collect entry pins where the next
    // family begins, and -1 stands for a variable number of arguments: variable_clone is called
    // below with none, one and two.
    const Registration expected[] = {
        {"variable_global_exists", 1},        {"variable_global_get", 1},
        {"variable_global_set", 2},           {"variable_instance_exists", 2},
        {"variable_struct_exists", 2},        {"struct_exists", 2},
        {"variable_instance_get", 2},         {"variable_struct_get", 2},
        {"struct_get", 2},                    {"variable_instance_set", 3},
        {"variable_struct_set", 3},           {"struct_set", 3},
        {"variable_struct_set_pre", 3},       {"variable_struct_set_post", 3},
        {"variable_instance_get_names", 1},   {"variable_struct_get_names", 1},
        {"struct_get_names", 1},              {"variable_instance_names_count", 1},
        {"variable_struct_names_count", 1},   {"struct_names_count", 1},
        {"variable_struct_remove", 2},        {"struct_remove", 2},
        {"variable_get_hash", 1},             {"struct_get_from_hash", 2},
        {"struct_set_from_hash", 3},          {"struct_foreach", 2},
        {"variable_clone", -1},               {"static_get", 1},
        {"static_set", 2},                    {"gc_collect", 0},
    };
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(VariableBuiltins, GlobalsAreReadAndWrittenByNameButInstanceBuiltinsAreNot) {
    Call("variable_global_set", {StringValue("lives"), RealValue(3)});
    EXPECT_TRUE(Truth("variable_global_exists", {StringValue("lives")}));
    EXPECT_EQ(Number("variable_global_get", {StringValue("lives")}), 3);
    // Reads the cell directly, which shows that the value went to the global object and not merely
    // that get undoes set.
    EXPECT_EQ(RealMember(g_GlobalObject, "lives"), 3);

    // A global builtin is a cell of the global object; an instance builtin is no global at all.
    Call("variable_global_set", {StringValue("score"), RealValue(70)});
    EXPECT_EQ(Number("variable_global_get", {StringValue("score")}), 70);
    Call("variable_global_set", {StringValue("xprevious"), RealValue(5)});
    // The write above is dropped: no cell appears under the builtin's id, and reading the name
    // gives undefined.
    EXPECT_EQ(g_GlobalObject->FindMember(Variable_BuiltIn_Find("xprevious")), nullptr);
    EXPECT_EQ(Value_Kind(&Call("variable_global_get", {StringValue("xprevious")})), VALUE_UNDEFINED);

    // Asking does not name a variable.
    EXPECT_FALSE(Truth("variable_global_exists", {StringValue("never_set_global")}));
    EXPECT_EQ(Value_Kind(&Call("variable_global_get", {StringValue("never_set_global")})), VALUE_UNDEFINED);
    EXPECT_EQ(Variable_Find("never_set_global"), -1);
}

TEST_F(VariableBuiltins, StructMembersByNameFollowThePrototypeChain) {
    TVObjectBase* base = NewStruct();
    TVObjectBase* point = NewStruct();
    // point has no speed of its own, so exists and get can succeed only by following this link.
    point->prototype = base;
    Set(base, "speed", RealValue(4));
    const RValue target = ObjectValue(point);

    EXPECT_TRUE(Truth("struct_exists", {target, StringValue("speed")}));
    EXPECT_EQ(Number("struct_get", {target, StringValue("speed")}), 4);
    EXPECT_FALSE(Truth("variable_struct_exists", {target, StringValue("weight")}));
    EXPECT_EQ(Value_Kind(&Call("variable_struct_get", {target, StringValue("weight")})), VALUE_UNDEFINED);

    // Reading follows the chain but writing does not: point gains its own speed of 9, which then
    // shadows the 4 that stays in base.
    Call("struct_set", {target, StringValue("speed"), RealValue(9)});
    EXPECT_EQ(RealMember(point, "speed"), 9);
    EXPECT_EQ(RealMember(base, "speed"), 4);

    ReportCapture capture;
    Call("variable_struct_set", {target, StringValue("@@hidden"), RealValue(1)});
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>{"ERROR!!! :: illegal to use internal names (names that start with @@)\n"});
    // The report is a warning, not a refusal; the value is stored all the same.
    EXPECT_EQ(RealMember(point, "@@hidden"), 1);
}

TEST_F(VariableBuiltins, CompiledCodeSetsMembersAsStructSetDoes) {
    TVObjectBase* point = NewStruct();
    const RValue target = ObjectValue(point);
    RValue name = StringValue("@@from_code");
    const RValue value = RealValue(6);
    ReportCapture capture;
    // Enters below the registry, so the name is not released by Call and the test must do it. The
    // single report shows that this path makes the same check for internal names.
    Variable_StructSet(nullptr, nullptr, &target, &name, &value);
    ReleaseBuilt(&name);
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(RealMember(point, "@@from_code"), 6);
}

TEST_F(VariableBuiltins, NumericTargetsNameInstances) {
    // The order of spawning matters: plain comes first in the room, which makes it the instance
    // that get and set pick for kEnemy.
    CInstance* plain = Spawn(kEnemy);
    CInstance* gone = Spawn(kEnemy, INSTANCE_FLAG_DESTROYED);
    CInstance* boss = Spawn(kBoss);
    Set(gone, "shield", RealValue(1));
    Set(boss, "rage", RealValue(8));

    // Exists looks at every live instance of the object and its children.
    EXPECT_TRUE(Truth("variable_instance_exists", {RealValue(kEnemy), StringValue("rage")}));
    EXPECT_FALSE(Truth("variable_instance_exists", {RealValue(kEnemy), StringValue("shield")}));
    // A destroyed instance stays hidden even when it is named by its own id and is still in the id
    // map.
    EXPECT_FALSE(Truth("variable_instance_exists", {RealValue(gone->id), StringValue("shield")}));
    // A builtin exists on an instance without any cell of that name.
    EXPECT_TRUE(Truth("variable_instance_exists", {RealValue(boss->id), StringValue("xprevious")}));

    // Get and set use the first instance only.
    EXPECT_EQ(Value_Kind(&Call("variable_instance_get", {RealValue(kEnemy), StringValue("rage")})), VALUE_UNDEFINED);
    EXPECT_EQ(Number("variable_instance_get", {RealValue(boss->id), StringValue("rage")}), 8);
    Call("variable_instance_set", {RealValue(kEnemy), StringValue("hp"), RealValue(10)});
    EXPECT_EQ(RealMember(plain, "hp"), 10);
    EXPECT_EQ(Member(boss, "hp"), nullptr);

    // Instance builtins go through their getters and setters.
    Call("variable_instance_set", {RealValue(boss->id), StringValue("xprevious"), RealValue(32)});
    EXPECT_EQ(boss->x, 32);
    EXPECT_EQ(Number("variable_instance_get", {RealValue(boss->id), StringValue("xprevious")}), 32);
}

TEST_F(VariableBuiltins, AnInstanceWaitingForItsObjectChangeCountsForTheObject) {
    // Left out of the room, so the lists cannot find it. A true answer proves that
    // ObjectChangeList is searched, and that a waiting kBoss still counts as a kEnemy.
    CInstance* changing = Spawn(kBoss, 0, false);
    ObjectChangeList.Add(changing);
    Set(changing, "rage", RealValue(2));
    EXPECT_TRUE(Truth("variable_instance_exists", {RealValue(kEnemy), StringValue("rage")}));
}

TEST_F(VariableBuiltins, ATargetThatNamesNothingChangesNothing) {
    // Far above the ids Spawn hands out, so it matches no instance.
    const int32_t missing = 100999;
    EXPECT_FALSE(Truth("variable_instance_exists", {RealValue(missing), StringValue("hp")}));
    EXPECT_EQ(Value_Kind(&Call("variable_instance_get", {RealValue(missing), StringValue("hp")})), VALUE_UNDEFINED);
    // -1 tells a target that was not found from an empty struct, whose count is 0.
    EXPECT_EQ(Number("variable_instance_names_count", {RealValue(missing)}), -1);
    // The names call still answers an array here, just one without items.
    EXPECT_TRUE(Names(RealValue(missing)).empty());
    EXPECT_EQ(Value_Kind(&Call("struct_get_from_hash", {RealValue(-4), RealValue(Variable_FindOrAdd("hp"))})),
              VALUE_UNDEFINED);
    ReportCapture capture;
    for (const char* setter : {"variable_instance_set", "variable_struct_set_post", "struct_set_from_hash"})
        Call(setter, {RealValue(missing), StringValue("hp"), RealValue(1)});
    Call("struct_remove", {RealValue(missing), StringValue("hp")});
    // A target that cannot be resolved is passed over silently by the setters and by removal; none
    // of them reports it.
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(VariableBuiltins, SetPreAndPostAnswerTheNewAndTheOldValue) {
    TVObjectBase* point = NewStruct();
    const RValue target = ObjectValue(point);

    // A member the struct lacks answers what an empty cell holds.
    EXPECT_EQ(Value_Kind(&Call("variable_struct_set_post", {target, StringValue("hits"), RealValue(1)})), VALUE_UNSET);
    EXPECT_EQ(RealMember(point, "hits"), 1);
    // Post answers the value from before the write, so 1 comes back while 2 is stored. Pre, on the
    // next line, answers the 3 it has just written.
    EXPECT_EQ(Number("variable_struct_set_post", {target, StringValue("hits"), RealValue(2)}), 1);
    EXPECT_EQ(Number("variable_struct_set_pre", {target, StringValue("hits"), RealValue(3)}), 3);
    EXPECT_EQ(RealMember(point, "hits"), 3);

    // The own cell is written, never the prototype's.
    TVObjectBase* child = NewStruct();
    child->prototype = point;
    // The prototype's 3 is not taken as the old value: the child had no cell of its own, so the
    // answer is unset.
    EXPECT_EQ(Value_Kind(&Call("variable_struct_set_post", {ObjectValue(child), StringValue("hits"), RealValue(7)})),
              VALUE_UNSET);
    EXPECT_EQ(RealMember(child, "hits"), 7);
    EXPECT_EQ(RealMember(point, "hits"), 3);

    // Instance builtins and globals go through the ordinary read and write.
    CInstance* player = Spawn(kEnemy);
    player->x = 12;
    // The old value comes from the getter and the new one goes through the setter, so 12 is
    // answered and x becomes 20.
    EXPECT_EQ(Number("variable_struct_set_post", {RealValue(player->id), StringValue("xprevious"), RealValue(20)}), 12);
    EXPECT_EQ(player->x, 20);
    Set(g_GlobalObject, "level", RealValue(4));
    // The target -5 reaches the global object, as the check of its cell below confirms.
    EXPECT_EQ(Number("variable_struct_set_post", {RealValue(-5), StringValue("level"), RealValue(5)}), 4);
    EXPECT_EQ(RealMember(g_GlobalObject, "level"), 5);
}

TEST_F(VariableBuiltins, NamesCountAndRemoval) {
    TVObjectBase* bag = NewStruct();
    const RValue target = ObjectValue(bag);
    for (const char* name : {"alpha", "beta", "gamma"}) Set(bag, name, RealValue(1));
    // An id that no name was ever given is counted but not listed.
    Value_InitReal(bag->GetOrAddMember(VARIABLE_ID_BASE + 900000), 5);

    EXPECT_EQ(Names(target), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    // Three named members plus the unnamed one make 4. The count can therefore exceed the length
    // of the name list, and neither should be used to size the other.
    EXPECT_EQ(Number("struct_names_count", {target}), 4);

    Call("struct_remove", {target, StringValue("beta")});
    EXPECT_EQ(Names(target), (std::vector<std::string>{"alpha", "gamma"}));
    // What remains is alpha, gamma and the unnamed member. Removing a name the struct lacks, just
    // below, leaves the 3 as it is.
    EXPECT_EQ(Number("variable_struct_names_count", {target}), 3);
    Call("variable_struct_remove", {target, StringValue("no_such_member")});
    EXPECT_EQ(Number("variable_struct_names_count", {target}), 3);

    EXPECT_EQ(Number("struct_names_count", {ObjectValue(NewStruct())}), 0);
    EXPECT_TRUE(Names(ObjectValue(NewStruct())).empty());
}

// Removal closes the gaps it leaves in the member map: every member that stays is found again.
TEST_F(VariableBuiltins, RemovingManyMembersKeepsTheOthersReachable) {
    TVObjectBase* bag = NewStruct();
    const RValue target = ObjectValue(bag);
    for (int i = 0; i < 40; ++i) Set(bag, ("m" + std::to_string(i)).c_str(), RealValue(i));
    // Takes out 0, 3, 6 and so on up to 39, which is 14 members. Reading starts after the last
    // removal, so damage done by any one of them would show.
    for (int i = 0; i < 40; i += 3) Call("struct_remove", {target, StringValue(("m" + std::to_string(i)).c_str())});
    for (int i = 0; i < 40; ++i) {
        const RValue& value = Call("struct_get", {target, StringValue(("m" + std::to_string(i)).c_str())});
        if (i % 3 == 0) {
            EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED) << i;
        } else {
            EXPECT_EQ(value.real, i) << i;
        }
    }
    // 40 members less the 14 removed.
    EXPECT_EQ(Number("struct_names_count", {target}), 26);
}

TEST_F(VariableBuiltins, AHashReachesTheSameMemberAsTheName) {
    // The hash is the variable's id. Asking for it registers the name, unlike the exists and get
    // calls, so Variable_Find knows it on the next line although nothing has been stored.
    const double hash = Number("variable_get_hash", {StringValue("hashed_member")});
    EXPECT_EQ(hash, Variable_Find("hashed_member"));
    EXPECT_GE(hash, VARIABLE_ID_BASE);
    // A builtin answers its index in the builtin table instead of an id counted from
    // VARIABLE_ID_BASE.
    EXPECT_EQ(Number("variable_get_hash", {StringValue("xprevious")}), Variable_BuiltIn_Find("xprevious"));

    TVObjectBase* point = NewStruct();
    const RValue target = ObjectValue(point);
    Call("struct_set_from_hash", {target, RealValue(hash), RealValue(7)});
    EXPECT_EQ(Number("struct_get", {target, StringValue("hashed_member")}), 7);
    EXPECT_EQ(Number("struct_get_from_hash", {target, RealValue(hash)}), 7);
    // point has no cell under the following id, so the read gives undefined.
    EXPECT_EQ(Value_Kind(&Call("struct_get_from_hash", {target, RealValue(hash + 1)})), VALUE_UNDEFINED);
    // A cell that holds nothing yet reads as undefined, not as unset.
    point->GetOrAddMember(int32_t(hash) + 2);
    EXPECT_EQ(Value_Kind(&Call("struct_get_from_hash", {target, RealValue(hash + 2)})), VALUE_UNDEFINED);
}

TEST_F(VariableBuiltins, ForeachHandsEachMemberToTheCallback) {
    TVObjectBase* bag = NewStruct();
    Set(bag, "one", RealValue(1));
    Set(bag, "two", RealValue(2));
    Call("struct_foreach", {ObjectValue(bag), Method(RecordVisit, nullptr)});
    // Visits come in the order of the member map, which is not fixed by the order of setting.
    std::sort(s_visits.begin(), s_visits.end());
    EXPECT_EQ(s_visits, (std::vector<std::string>{"one=1", "two=2"}));

    // Members removed by the callback are not visited.
    s_visits.clear();
    Set(bag, "three", RealValue(3));
    s_foreachTarget = bag;
    // Whichever of the three members comes first, its callback removes the other two. One visit
    // and one remaining member are thus expected in any map order.
    Call("struct_foreach", {ObjectValue(bag), Method(KeepOnlyVisited, nullptr)});
    EXPECT_EQ(s_visits.size(), 1u);
    EXPECT_EQ(Number("struct_names_count", {ObjectValue(bag)}), 1);
}

TEST_F(VariableBuiltins, ForeachRefusesWhatIsNoStructOrNoMethod) {
    ReportCapture capture;
    // Each call has one bad argument and one good one, so each report can be tied to the argument
    // it names. The empty log at the end shows that neither call reached the callback.
    Call("struct_foreach", {RealValue(3), Method(RecordVisit, nullptr)});
    Call("struct_foreach", {ObjectValue(NewStruct()), StringValue("nope")});
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ERROR!!! :: struct_foreach :: argument 0 should be of type struct\n",
                                   "ERROR!!! :: struct_foreach :: argument 1 is neither a method or a function\n",
                               }));
    EXPECT_TRUE(s_visits.empty());
}

TEST_F(VariableBuiltins, CloneKeepsSharingAndClosesCycles) {
    TVObjectBase* source = NewStruct();
    source->className = "Enemy";
    TVObjectBase* statics = NewStruct();
    source->prototype = statics;
    RefDynamicArrayOfRValue* shared = NewArray(2);
    // The same array goes under two names and the struct becomes a member of itself, so a copy
    // made member by member would split the array in two and recurse without end.
    SetArrayMember(source, "first", shared);
    SetArrayMember(source, "second", shared);
    Set(source, "me", ObjectValue(source));
    RValue name = StringValue("orc");
    Set(source, "name", name);
    // The member must hold the text by itself from here on; the clone's name is read back as "orc"
    // at the end.
    ReleaseBuilt(&name);

    const RValue& clone = Call("variable_clone", {ObjectValue(source)});
    ASSERT_EQ(Value_Kind(&clone), VALUE_OBJECT);
    TVObjectBase* copy = clone.object;
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy->className, "Enemy");
    // The prototype is shared, not cloned, so source and copy keep the same statics.
    EXPECT_EQ(copy->prototype, statics);
    // The cycle closes on the copy. Pointing back at source would let changes through the clone
    // reach the original.
    EXPECT_EQ(Member(copy, "me")->object, copy);
    const RValue* first = Member(copy, "first");
    ASSERT_EQ(Value_Kind(first), VALUE_ARRAY);
    EXPECT_NE(first->array, shared);
    EXPECT_EQ(first->array->length, 2);
    // Both names lead to one new array, so the sharing survives inside the clone and is cut
    // between clone and source.
    EXPECT_EQ(Member(copy, "second")->array, first->array);
    EXPECT_STREQ(Member(copy, "name")->str->text, "orc");
}

TEST_F(VariableBuiltins, CloneDepthLimitsWhatIsCopied) {
    TVObjectBase* outer = NewStruct();
    TVObjectBase* inner = NewStruct();
    Set(outer, "inner", ObjectValue(inner));
    Set(inner, "n", RealValue(1));

    // Depth counts the levels copied. At 0 or below, the very same object comes back; at 1, outer
    // is new but still points at the old inner; at 2, inner is copied as well.
    EXPECT_EQ(Call("variable_clone", {ObjectValue(outer), RealValue(0)}).object, outer);
    EXPECT_EQ(Call("variable_clone", {ObjectValue(outer), RealValue(-3)}).object, outer);
    TVObjectBase* top = Call("variable_clone", {ObjectValue(outer), RealValue(1)}).object;
    EXPECT_NE(top, outer);
    EXPECT_EQ(Member(top, "inner")->object, inner);
    TVObjectBase* deep = Call("variable_clone", {ObjectValue(outer), RealValue(2)}).object;
    EXPECT_NE(Member(deep, "inner")->object, inner);
    EXPECT_EQ(RealMember(Member(deep, "inner")->object, "n"), 1);

    // Arrays count levels the same way; an array that holds itself gives a clone that holds itself.
    RefDynamicArrayOfRValue* loop = NewArray(2);
    SetItem(loop, 0, ArrayValue(loop));
    SetItem(loop, 1, RealValue(5));
    // Called without a depth, the clone must stop by recognising an array it has already copied,
    // not by running out of levels.
    const RValue& copy = Call("variable_clone", {ArrayValue(loop)});
    ASSERT_EQ(Value_Kind(&copy), VALUE_ARRAY);
    EXPECT_NE(copy.array, loop);
    EXPECT_EQ(copy.array->ItemAt(0)->array, copy.array);
    EXPECT_EQ(copy.array->ItemAt(1)->real, 5);
    EXPECT_EQ(Call("variable_clone", {ArrayValue(loop), RealValue(0)}).array, loop);
}

TEST_F(VariableBuiltins, CloneRebindsOnlyMethodsBoundToTheSource) {
    TVObjectBase* source = NewStruct();
    TVObjectBase* stranger = NewStruct();
    Set(source, "own", Method(ReturnSelf, source));
    Set(source, "borrowed", Method(ReturnSelf, stranger));
    TVObjectBase* copy = Call("variable_clone", {ObjectValue(source)}).object;

    const RValue* own = Member(copy, "own");
    ASSERT_EQ(Value_Kind(own), VALUE_OBJECT);
    // A new method object is needed, because rebinding the old one in place would take it away
    // from source.
    EXPECT_NE(own->object, Member(source, "own")->object);
    auto* rebound = static_cast<CScriptRef*>(own->object);
    EXPECT_EQ(rebound->boundSelf.object, copy);
    EXPECT_EQ(rebound->nativeFunction, ReturnSelf);
    // A method bound to some other struct is no part of source, so the clone refers to the same
    // method object.
    EXPECT_EQ(Member(copy, "borrowed")->object, Member(source, "borrowed")->object);
}

TEST_F(VariableBuiltins, CloneOfValuesWithoutCopiesAndOfUnset) {
    // The kind column is the expected kind of the answer. Null and vec3 turn into undefined, so
    // the raw bits are compared only where the kind is kept.
    const struct {
        const char* what;
        RValue value;
        uint32_t kind;
    } cases[] = {
        {"null", RawValue(VALUE_NULL, 0), VALUE_UNDEFINED},
        {"vec3", RawValue(VALUE_VEC3, 0), VALUE_UNDEFINED},
        {"int64", RawValue(VALUE_INT64, 9), VALUE_INT64},
        {"real", RealValue(2.5), VALUE_REAL},
    };
    for (const auto& c : cases) {
        const RValue& clone = Call("variable_clone", {c.value});
        EXPECT_EQ(Value_Kind(&clone), c.kind) << c.what;
        if (c.kind == Value_Kind(&c.value)) {
            EXPECT_EQ(clone.v64, c.value.v64) << c.what;
        }
    }
    ReportCapture capture;
    // An unset argument is reported, whereas a call without arguments quietly answers undefined.
    Call("variable_clone", {RawValue(VALUE_UNSET, 0)});
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: STRING argument is unset\n"});
    EXPECT_EQ(Value_Kind(&Call("variable_clone", {})), VALUE_UNDEFINED) << "nothing to clone";
}

TEST_F(VariableBuiltins, StaticStructsAreThePrototypeLink) {
    TVObjectBase* statics = NewStruct();
    TVObjectBase* made = NewStruct();
    made->prototype = statics;
    EXPECT_EQ(Call("static_get", {ObjectValue(made)}).object, statics);
    // A struct without a prototype and a value that is no struct both answer undefined, so the two
    // cannot be told apart from the answer.
    EXPECT_EQ(Value_Kind(&Call("static_get", {ObjectValue(NewStruct())})), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Call("static_get", {RealValue(3)})), VALUE_UNDEFINED);

    TVObjectBase* other = NewStruct();
    Call("static_set", {ObjectValue(made), ObjectValue(other)});
    EXPECT_EQ(made->prototype, other);

    ReportCapture capture;
    Call("static_set", {ObjectValue(made), RealValue(4)});
    // The wrong argument is reported and still takes effect: the link to other is cleared rather
    // than left in place.
    EXPECT_EQ(made->prototype, nullptr);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{
                                   "ERROR!!! :: static_set argument 2 incorrect type (number) needs to be a struct\n"});
}

}  // namespace
