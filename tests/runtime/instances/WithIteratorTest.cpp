/*
 * Checks which objects a with-statement runs its body for, in what order, and what self and other
 * hold during each pass and afterwards. The walks over instances are replaced by functions that
 * read a small world set up by the test, so a test fills the room, the parents and the per-object
 * lists before it runs a statement. The fixture's runner executes a target with the scoped
 * statement to record the passes, then begins it again on copies of self and other to obtain the
 * numeric result. Changes to the hooks and to the global change lists must be undone after each
 * test, since they outlive the fixture.
 */
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/instances/InstanceRefList.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"
#include "runtime/instances/WithIterator.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A room and a few objects, standing in for the room and object modules: the room's active list,
// each object's parent and its list of instances including those of its descendants.
struct TestWorld {
    std::vector<CInstance*> room;
    std::map<int32_t, int32_t> parents;                     // object index -> parent index, -1 none
    std::map<int32_t, std::vector<CInstance*>> instances;  // object index -> own and descendants'
};
// Set only between SetUp and TearDown: the hooks are plain functions without a fixture to refer
// to, so they find the current test's world here.
TestWorld* s_world = nullptr;

// Instances that are not live are passed on too, so leaving them out is up to the statement under
// test.
void VisitRoom(InstanceVisitor visit, void* context) {
    for (CInstance* instance : s_world->room) visit(instance, context);
}

// An unknown object gives false, a known one with an empty list gives true; the tests use index 4
// for the first and index 3 for the second.
bool VisitObject(int32_t objectIndex, InstanceVisitor visit, void* context) {
    auto found = s_world->instances.find(objectIndex);
    if (found == s_world->instances.end()) return false;
    for (CInstance* instance : found->second) visit(instance, context);
    return true;
}

// Climbs from the instance's own object through its parents until an index below 0. With parents 2
// -> 1 and 1 -> -1, an instance of object 2 is also of object 1, but not the other way round. Each
// root object therefore needs its -1 entry.
bool IsOfObject(const CInstance* instance, int32_t objectIndex) {
    for (int32_t index = instance->objectIndex; index >= 0; index = s_world->parents[index]) {
        if (index == objectIndex) return true;
    }
    return false;
}

class WithStatements : public ::testing::Test {
protected:
    void SetUp() override {
        s_world = &world;
        // Kept before the hooks are replaced, so that TearDown can put the previous ones back.
        saved = Instance_Lists;
        Instance_Lists = {VisitRoom, VisitObject, IsOfObject};
        self = NewStruct();
        other = NewStruct();
    }
    void TearDown() override {
        Instance_Lists = saved;
        s_world = nullptr;
        // Both lists are global: entries left here would be met by the statements of the next
        // test.
        ObjectChangeList.Clear();
        ActivationChangeList.Clear();
        // The instances are freed with the fixture, after TearDown, so the id map drops each one
        // while it still exists.
        for (auto& instance : made) Instance_RemoveFromIdMap(instance.get());
    }

    static TVObjectBase* NewStruct() { return TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false); }

    // An instance of the object, in the id map; flags 0x1, 0x2 or 0x100000 make it not live.
    CInstance* Make(int32_t objectIndex, uint32_t flags = 0) {
        // Ids start at 100000, far above the object indexes used here, so a target such as 1 can
        // only mean an object. The first instance gets 100000, the second 100001.
        auto& instance = made.emplace_back(new CInstance(0, 0, 100000 + int32_t(made.size()), objectIndex, false));
        instance->instanceFlags |= flags;
        Instance_AddToIdMap(instance.get());
        return instance.get();
    }

    struct Run {
        int result;
        std::vector<TVObjectBase*> selves;
        std::vector<TVObjectBase*> others;
    };

    // Runs a with-statement as compiled code does and records self and other in every pass; self
    // and other must be back afterwards.
    Run With(const RValue& target) {
        Run run{};
        TVObjectBase* before[] = {self, other};
        {
            // Takes self and other by reference and changes them for each pass; the enclosing
            // block ends its life before the checks below, which expect both restored.
            WithStatement with(self, other, &target);
            if (with.Begun()) {
                do {
                    run.selves.push_back(self);
                    run.others.push_back(other);
                } while (with.Next());
            }
        }
        // The statement only tells whether it has begun, which cannot separate a result of 0 from
        // -1. This second start reads the number, on copies, so the fixture's own pair is
        // untouched. It also means that any report a target causes appears twice.
        WithIterator iterator;
        TVObjectBase* probeSelf = self;
        TVObjectBase* probeOther = other;
        run.result = VM_WithBegin(&iterator, &probeSelf, &probeOther, &target);
        VM_WithEnd(&iterator, &probeSelf, &probeOther);
        EXPECT_EQ(self, before[0]);
        EXPECT_EQ(other, before[1]);
        return run;
    }

    static RValue Number(double n) {
        RValue value;
        Value_InitReal(&value, n);
        return value;
    }

    TestWorld world;
    InstanceLists saved{};
    std::vector<std::unique_ptr<CInstance>> made;
    TVObjectBase* self = nullptr;
    TVObjectBase* other = nullptr;
};

TEST_F(WithStatements, AllVisitsTheLiveInstancesOfTheRoomFromTheLast) {
    CInstance* a = Make(0);
    CInstance* destroyed = Make(0, 0x1);
    CInstance* b = Make(1);
    CInstance* deactivated = Make(1, 0x2);
    CInstance* c = Make(2);
    CInstance* rollbackDestroyed = Make(2, 0x100000);
    world.room = {a, destroyed, b, deactivated, c, rollbackDestroyed};

    const Run run = With(Number(-3));
    EXPECT_EQ(run.result, 3);
    EXPECT_EQ(run.selves, (std::vector<TVObjectBase*>{c, b, a}));
    // In each of the three passes other is the self from outside the statement, not the instance
    // of the previous pass.
    EXPECT_EQ(run.others, std::vector<TVObjectBase*>(3, self));

    world.room = {destroyed};
    EXPECT_EQ(With(Number(-3)).result, 0);
    EXPECT_TRUE(With(Number(-3)).selves.empty());
}

TEST_F(WithStatements, ObjectVisitsItsInstancesThenDeferredOnesFromTheLastCollected) {
    world.parents = {{1, -1}, {2, 1}, {3, -1}};
    CInstance* a1 = Make(1);
    CInstance* c2 = Make(2);
    CInstance* b1 = Make(1);
    CInstance* dead1 = Make(1, 0x1);
    // The instance of object 2 is listed under its parent as well, because VisitObject does not
    // look at parents.
    world.instances[1] = {a1, c2, dead1, b1};
    world.instances[2] = {c2};
    world.instances[3] = {};
    CInstance* changedTo2 = Make(2);
    CInstance* unrelated = Make(3);
    CInstance* activated = Make(1);
    CInstance* deadActivated = Make(1, 0x2);
    ObjectChangeList.Add(changedTo2);
    ObjectChangeList.Add(a1);  // met a second time: moves to the end
    ObjectChangeList.Add(unrelated);
    ActivationChangeList.Add(activated);
    ActivationChangeList.Add(deadActivated);

    const Run run = With(Number(1));
    EXPECT_EQ(run.result, 5);
    // Collected in order: a1, c2, b1, then changedTo2; a1 is met again and moves behind it, then
    // activated follows. That gives c2, b1, changedTo2, a1, activated, read from the end.
    EXPECT_EQ(run.selves, (std::vector<TVObjectBase*>{activated, a1, changedTo2, b1, c2}));
    EXPECT_EQ(run.others, std::vector<TVObjectBase*>(5, self));

    const Run child = With(Number(2));
    EXPECT_EQ(child.selves, (std::vector<TVObjectBase*>{changedTo2, c2}));

    // Without this, the unrelated instance of object 3 would still be found through the change
    // list.
    ObjectChangeList.Clear();
    ActivationChangeList.Clear();
    EXPECT_EQ(With(Number(3)).result, 0);  // an object without live instances
    EXPECT_EQ(With(Number(4)).result, 0);  // no object of that index
}

TEST_F(WithStatements, KeywordsAndSingleTargets) {
    CInstance* live = Make(0);
    CInstance* destroyed = Make(0, 0x1);
    TVObjectBase* structure = NewStruct();
    RValue idText;
    Value_InitString(&idText, std::to_string(live->id).c_str());

    // A result of 0 or -1 both mean no pass, so only the number tells those cases apart. For -2
    // the pair swaps: the body sees the outer other as self and the outer self as other.
    const struct {
        const char* name;
        RValue target;
        int result;
        std::vector<TVObjectBase*> selves;
        std::vector<TVObjectBase*> others;
    } cases[] = {
        {"self", Number(-1), 1, {self}, {self}},
        {"self, other spelling", Number(-6), 1, {self}, {self}},
        {"other", Number(-2), 1, {other}, {self}},
        {"noone", Number(-4), -1, {}, {}},
        {"global", Number(-5), -1, {}, {}},
        {"local", Number(-7), -1, {}, {}},
        {"-8", Number(-8), 0, {}, {}},
        {"-9", Number(-9), 0, {}, {}},
        {"undefined", RValue{{0.0}, 0, VALUE_UNDEFINED}, -1, {}, {}},
        {"live instance id", Number(live->id), 1, {live}, {self}},
        {"instance id as int64", RValue{{.v64 = live->id}, 0, VALUE_INT64}, 1, {live}, {self}},
        {"instance id as text", idText, 1, {live}, {self}},
        {"destroyed instance id", Number(destroyed->id), 0, {}, {}},
        {"missing instance id", Number(123456), 0, {}, {}},
        {"struct", RValue{{.object = structure}, 0, VALUE_OBJECT}, 1, {structure}, {self}},
        {"struct value without an object", RValue{{.object = nullptr}, 0, VALUE_OBJECT}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run run = With(c.target);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.selves, c.selves);
        EXPECT_EQ(run.others, c.others);
    }
    // The table's copy of the value shares this string, so it is freed once, after the last case
    // has run.
    Value_Free(&idText);
}

TEST_F(WithStatements, TargetsOfAWrongKindAreReported) {
    for (uint32_t kind : {VALUE_ARRAY, VALUE_PTR, VALUE_VEC3, VALUE_VEC4, VALUE_VEC44, VALUE_ACCESSOR, VALUE_NULL,
                          VALUE_ITERATOR, VALUE_UNSET}) {
        SCOPED_TRACE(kind);
        ReportCapture capture;
        // The payload is zero for each kind, so the kind alone decides the outcome.
        const RValue target{{.v64 = 0}, 0, kind};
        const Run run = With(target);
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.selves.empty());
        // Once by the statement, once by the probe of the result.
        EXPECT_EQ(capture.Lines(), std::vector<std::string>(2, "ERROR!!! :: invalid with reference\n"));
    }
}

TEST_F(WithStatements, NestedStatementsAndAnExceptionLeaveSelfAndOtherRight) {
    world.parents = {{1, -1}};
    CInstance* a = Make(1);
    CInstance* b = Make(1);
    world.instances[1] = {a, b};
    world.room = {a, b};
    TVObjectBase* const outerSelf = self;
    TVObjectBase* const outerOther = other;

    std::vector<std::pair<TVObjectBase*, TVObjectBase*>> inner;
    const RValue objectTarget = Number(1);
    const RValue allTarget = Number(-3);
    {
        WithStatement outer(self, other, &objectTarget);
        ASSERT_TRUE(outer.Begun());
        do {
            WithStatement nested(self, other, &allTarget);
            if (nested.Begun()) {
                do inner.emplace_back(self, other);
                while (nested.Next());
            }
        } while (outer.Next());
    }
    EXPECT_EQ(inner.size(), 4u);
    // The outer statement's self becomes the inner one's other. The outer passes go b, a and so do
    // the inner ones, giving (b, b), (a, b), (b, a), (a, a) as self and other.
    EXPECT_EQ(inner[0], std::make_pair(static_cast<TVObjectBase*>(b), static_cast<TVObjectBase*>(b)));
    EXPECT_EQ(inner[3], std::make_pair(static_cast<TVObjectBase*>(a), static_cast<TVObjectBase*>(a)));
    EXPECT_EQ(self, outerSelf);
    EXPECT_EQ(other, outerOther);

    try {
        WithStatement with(self, other, &allTarget);
        // Leaves during the first pass, before Next is called, so only the statement's destructor
        // can restore the pair.
        throw std::runtime_error("error in the body");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(self, outerSelf);
    EXPECT_EQ(other, outerOther);
}

}  // namespace
