/*
 * Calls the object and room builtins by name and compares their answers with the object table, the
 * room table and the running room. Four objects, three of them in one line of parents, and two
 * rooms are loaded for each test, and a test that needs live instances calls Start first. Changes
 * of parent are followed through to the inherited handlers and to the list of instances that each
 * object keeps for itself and its descendants. Room edits are expected to touch the table's
 * definition only, and to show in play when the room is entered.
 */
#include "core/BuiltinWorld.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/datafile/GameData.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using world::Contains;
using datafile::EventDef;
using datafile::ObjectDef;
using datafile::RoomDef;
using world::BuiltinWorld;

using world::ObjectOf;

// The eight views give the viewport and camera tests real entries for views 0 to 7, so that 8 is
// the first index out of range.
RoomDef Room(const char* name) {
    RoomDef room;
    room.name = name;
    room.views.resize(8);
    return room;
}


// A version-2 game, so that the view and camera builtins are there: base <- mid <- leaf, and a
// stray object with a Step handler of its own.
class ObjectRoomBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        // Set ahead of the base set-up, because the builtins available to the tests depend on it.
        g_GameData.version2 = true;
        BuiltinWorld::SetUp();
        // Only base and stray have a Step handler, and their last numbers, 1 and 2, differ. Since
        // mid and leaf have none of their own, a handler found on them shows which ancestor it
        // comes from.
        ObjectDef base = ObjectOf("base", {{3, 0, 1}});
        base.solid = true;
        base.sprite = 4;
        base.mask = 5;
        ASSERT_TRUE(Load({base, ObjectOf("mid", {}, 0), ObjectOf("leaf", {}, 1), ObjectOf("stray", {{3, 0, 2}})},
                         {Room("rm_a"), Room("rm_b")}));
    }
    void TearDown() override {
        BuiltinWorld::TearDown();
        // The flag is global and outlives the fixture, so it is put back for tests that expect the
        // other kind of game.
        g_GameData.version2 = false;
    }

    // An answer of another kind fails the test but gives "" instead of reading the string pointer,
    // so the test can go on.
    std::string Text(const char* name, std::initializer_list<double> args) {
        const RValue& answer = Call(name, args);
        EXPECT_EQ(Value_Kind(&answer), VALUE_STRING) << name;
        return Value_Kind(&answer) == VALUE_STRING ? answer.str->text : "";
    }
    // The builtin answers a reference, which is turned into an id and looked up. The pointer
    // belongs to the game and must not be used once the instance has been destroyed.
    CInstance* Create(int32_t objectIndex) {
        return Instance_FindById(ReferencedId(Call("instance_create_depth", {0, 0, 0, double(objectIndex)})));
    }
    // Copies the numbers out, so the result does not depend on the answer once another builtin is
    // called. Items are read as reals without checking their kind, so it suits arrays of numbers
    // only.
    std::vector<double> Array(const char* name, std::initializer_list<double> args) {
        const RValue& answer = Call(name, args);
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY) << name;
        std::vector<double> items;
        if (Value_Kind(&answer) != VALUE_ARRAY) return items;
        for (int32_t i = 0; i < answer.array->length; ++i) items.push_back(answer.array->ItemAt(i)->real);
        return items;
    }
};

TEST_F(ObjectRoomBuiltinsTest, ObjectQueriesAndSettersReadTheObjectTable) {
    // Index 2 is leaf, whose parent is mid (1) and whose grandparent is base (0). Base stores -1
    // for having no parent, so asking whether -1 is its ancestor must not succeed by matching that
    // number.
    const RealAnswerCase cases[] = {
        {"an object exists", "object_exists", {2}, 1},
        {"no object 9", "object_exists", {9}, 0},
        {"sprite", "object_get_sprite", {0}, 4},
        {"mask", "object_get_mask", {0}, 5},
        {"sprite of no object", "object_get_sprite", {9}, -1},
        {"parent", "object_get_parent", {2}, 1},
        {"no parent", "object_get_parent", {0}, -1},
        {"solid", "object_get_solid", {0}, 1},
        {"visible by default", "object_get_visible", {1}, 1},
        {"not persistent", "object_get_persistent", {0}, 0},
        {"no physics", "object_get_physics", {0}, 0},
        {"a grandparent is an ancestor", "object_is_ancestor", {2, 0}, 1},
        {"an object is not its own ancestor", "object_is_ancestor", {2, 2}, 0},
        {"no parent is no ancestor", "object_is_ancestor", {0, -1}, 0},
        {"no object has no ancestor", "object_is_ancestor", {9, 0}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;
    EXPECT_EQ(Text("object_get_name", {1}), "mid");
    EXPECT_EQ(Text("object_get_name", {9}), "<undefined>");

    Call("object_set_solid", {1, 1});
    Call("object_set_visible", {1, 0});
    Call("object_set_sprite", {1, 7});
    // Masking both flags and comparing with one checks two things at once: solid was switched on,
    // and visible, on by default, was switched off.
    EXPECT_EQ(Object_FindByIndex(1)->flags & (OBJECT_FLAG_SOLID | OBJECT_FLAG_VISIBLE), OBJECT_FLAG_SOLID);
    EXPECT_EQ(Real("object_get_sprite", {1}), 7);
}

TEST_F(ObjectRoomBuiltinsTest, ParentChangesCarryTheHandlersAndRefuseCycles) {
    CObjectClass* mid = Object_FindByIndex(1);
    const CEvent* baseStep = Object_FindByIndex(0)->FindOwnEvent(3, 0);
    const CEvent* strayStep = Object_FindByIndex(3)->FindOwnEvent(3, 0);
    // The same event object is expected, not an equal one: an inherited handler is shared with the
    // parent, so comparing pointers is enough to tell whose it is.
    ASSERT_EQ(mid->FindEvent(3, 0), baseStep);

    Call("object_set_parent", {1, 3});
    EXPECT_EQ(mid->parentIndex, 3);
    EXPECT_EQ(mid->parent, Object_FindByIndex(3));
    EXPECT_EQ(mid->FindEvent(3, 0), strayStep) << "the new parent's handler is inherited";

    ReportCapture capture;
    // Leaf now descends from mid and mid from stray, so putting stray under leaf would close a
    // loop, and a walk up the parents would never end.
    Call("object_set_parent", {3, 2});
    EXPECT_TRUE(Contains(capture.Lines(), "Creating a cycle in the parent relation."));
    EXPECT_EQ(Object_FindByIndex(3)->parentIndex, -1);
    Call("object_set_parent", {1, 9});
    EXPECT_TRUE(Contains(capture.Lines(), "Setting a non-existing parent."));
    EXPECT_EQ(mid->parentIndex, 3);
    EXPECT_EQ(mid->FindEvent(3, 0), strayStep) << "a refused change inherits again from the parent it keeps";

    // -1 means no parent, unlike 9, which is refused as missing. With the parent gone, mid has no
    // Step handler left, neither its own nor an inherited one.
    Call("object_set_parent", {1, -1});
    EXPECT_EQ(mid->parentIndex, -1);
    EXPECT_EQ(mid->parent, nullptr);
    EXPECT_EQ(mid->FindEvent(3, 0), nullptr);
    EXPECT_EQ(Real("object_is_ancestor", {1, 3}), 0);
}

// Keeps the list's own order, which the comparisons of unchanged and moved lists rely on.
std::vector<CInstance*> Listed(int32_t objectIndex) {
    std::vector<CInstance*> listed;
    for (auto* node = Object_FindByIndex(objectIndex)->descendantInstances.head; node; node = node->next)
        listed.push_back(node->value);
    return listed;
}

// Every object's descendant list holds, once each, exactly the instances whose chain of parent
// pointers passes through it.
void ExpectListsFollowTheParents(const std::vector<CInstance*>& live, const char* what) {
    // Both sides are sorted because order does not matter here. They stay vectors instead of sets,
    // so an instance listed twice still fails. The walk begins at the instance's own object, so an
    // object's list includes its direct instances.
    for (int32_t index = 0; index < 4; ++index) {
        std::vector<CInstance*> listed = Listed(index), expected;
        for (CInstance* instance : live) {
            for (const CObjectClass* object = instance->object; object; object = object->parent)
                if (object->index == index) expected.push_back(instance);
        }
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected) << what << ": object " << index;
    }
}

TEST_F(ObjectRoomBuiltinsTest, ParentChangesMoveTheInstancesBetweenTheAncestorsLists) {
    Start();
    // Each row starts from the same family, base <- mid <- leaf with stray apart, because the loop
    // puts the original parent back at its end. The last two rows must leave every list as it was.
    const struct {
        const char* what;
        int32_t object, parent;
        bool changes;
    } cases[] = {
        {"mid moves from base to stray", 1, 3, true},
        {"leaf loses its parent", 2, -1, true},
        {"stray goes under leaf", 3, 2, true},
        {"leaf goes under its grandparent", 2, 0, true},
        {"the parent it has already", 2, 1, false},
        {"a refused cycle", 0, 2, false},
    };
    // Grows over the rows: each one adds an instance of every object and destroys one, so later
    // changes move several instances at once.
    std::vector<CInstance*> live;
    for (const auto& c : cases) {
        CInstance* moved = nullptr;
        for (int32_t index = 0; index < 4; ++index) {
            live.push_back(Create(index));
            if (index == c.object) moved = live.back();
        }
        std::vector<std::vector<CInstance*>> before;
        for (int32_t index = 0; index < 4; ++index) before.push_back(Listed(index));
        const int32_t original = Object_FindByIndex(c.object)->parentIndex;

        ReportCapture capture;
        Call("object_set_parent", {double(c.object), double(c.parent)});
        ExpectListsFollowTheParents(live, c.what);
        if (!c.changes) {
            // Compared in order. Taking an instance out and adding it again at the end would keep
            // the same members but fail here.
            for (int32_t index = 0; index < 4; ++index) EXPECT_EQ(Listed(index), before[size_t(index)]) << c.what;
        }

        // The instance is destroyed while its object has the changed parent, so it must leave the
        // lists of its present ancestors, not of those it was created under. The sweep takes it
        // out of the room before the lists are compared, and from then on its pointer is only
        // compared, never followed.
        Call("instance_destroy", {}, moved);
        Run_Room->RemoveDestroyedInstances(false);
        live.erase(std::find(live.begin(), live.end(), moved));
        ExpectListsFollowTheParents(live, c.what);
        for (int32_t index = 0; index < 4; ++index) {
            // In the first row mid is under stray and the mid instance is gone. That leaves base
            // 1, mid 1 (the leaf), leaf 1 and stray 2 (itself and the leaf).
            const auto owned = std::count_if(live.begin(), live.end(), [&](const CInstance* instance) {
                return instance->object == Object_FindByIndex(index) || instance->object->InheritsFrom(index);
            });
            EXPECT_EQ(Real("instance_number", {double(index)}), double(owned)) << c.what << ": object " << index;
        }

        Call("object_set_parent", {double(c.object), double(original)});
        ExpectListsFollowTheParents(live, c.what);
    }

    // The instances that move join after those the new ancestor had, in the order they had.
    CInstance* stray = Create(3);
    CInstance* mid = Create(1);
    CInstance* leaf = Create(2);
    const std::vector<CInstance*> strayBefore = Listed(3);
    Call("object_set_parent", {1, 3});
    std::vector<CInstance*> expected = strayBefore;
    // Reading mid's list after the change is fine, because a new parent alters the lists of the
    // ancestors and not that of mid itself. It gives the order in which the moved instances must
    // follow stray's earlier ones.
    for (CInstance* instance : Listed(1)) expected.push_back(instance);
    EXPECT_EQ(Listed(3), expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), stray), expected.end());
    EXPECT_LT(std::find(expected.begin(), expected.end(), mid), std::find(expected.begin(), expected.end(), leaf));
}

TEST_F(ObjectRoomBuiltinsTest, ObjectsAreAddedAndDeleted) {
    ReportCapture capture;
    EXPECT_EQ(Real("object_delete", {9}), 0);
    EXPECT_TRUE(Contains(capture.Lines(), "Trying to delete non-existing object."));
    const double added = Real("object_add", {});
    // The generated name ends in the new object's index, so it is built from the answer and not
    // from a fixed number.
    EXPECT_EQ(Text("object_get_name", {added}), "__TVInternalObject__" + std::to_string(int(added)));
    EXPECT_EQ(Real("object_delete", {added}), 1);
    EXPECT_EQ(Real("object_exists", {added}), 0);
}

TEST_F(ObjectRoomBuiltinsTest, RoomSettersChangeTheRoomTableNotTheRunningRoom) {
    Start();
    Call("room_set_width", {0, 111});
    Call("room_set_persistent", {0, 1});
    EXPECT_EQ(Room_Get(0)->width, 111);
    EXPECT_TRUE(Room_Get(0)->persistent);
    // The running room keeps its width of 640 although it was started from the entry that now says
    // 111.
    EXPECT_EQ(Run_Room->width, 640);

    for (const char* name : {"room_set_background_color", "room_set_background_colour"}) {
        Call(name, {1, 0x00ff00, 0});
        EXPECT_EQ(Room_Get(1)->colour, 0x00ff00u) << name;
        EXPECT_FALSE(Room_Get(1)->showColour) << name;
        // Undoes the first spelling's work, so the second has to make the change itself to pass.
        Room_Get(1)->colour = 0;
        Room_Get(1)->showColour = true;
    }
    EXPECT_EQ(Real("room_exists", {1}), 1);
    EXPECT_EQ(Text("room_get_name", {1}), "rm_b");
    EXPECT_EQ(Text("room_get_name", {9}), "<undefined>");
}

TEST_F(ObjectRoomBuiltinsTest, ViewportsAndCamerasOfViewsZeroToSevenOnly) {
    Call("room_set_viewport", {0, 2, 1, 10, 20, 300, 200});
    EXPECT_EQ(Array("room_get_viewport", {0, 2}), std::vector<double>({1, 10, 20, 300, 200}));
    // A view or room that does not exist still gives an array of five zeros, so a script can index
    // the answer without checking it.
    EXPECT_EQ(Array("room_get_viewport", {0, 8}), std::vector<double>(5, 0));
    EXPECT_EQ(Array("room_get_viewport", {0, -1}), std::vector<double>(5, 0));
    EXPECT_EQ(Array("room_get_viewport", {9, 0}), std::vector<double>(5, 0)) << "no such room";

    Call("room_set_camera", {0, 1, 5});
    Call("room_set_camera", {0, 8, 6});
    EXPECT_EQ(Real("room_get_camera", {0, 1}), 5);
    EXPECT_EQ(Real("room_get_camera", {0, 8}), -1);
    // 8 cut down to three bits is 0, so a wrapped index would have put camera 6 on view 0.
    EXPECT_EQ(Room_Get(0)->views[0].camera, -1) << "view 8 is no view";
}

TEST_F(ObjectRoomBuiltinsTest, PlacementsTakeTheNextIdsAndRoomsAreAddedCopiedAndAssigned) {
    // Positions are cut toward zero: 1.9 becomes 1 and -2.9 becomes -2, where rounding down would
    // give -3.
    const int32_t first = ReferencedId(Call("room_instance_add", {0, 1.9, -2.9, 3}));
    EXPECT_EQ(ReferencedId(Call("room_instance_add", {0, 0, 0, 3})), first + 1);
    const RoomInstanceRecord& placed = Room_Get(0)->instanceRecords.front();
    EXPECT_EQ(placed.x, 1);
    EXPECT_EQ(placed.y, -2);
    EXPECT_EQ(placed.objectIndex, 3);
    EXPECT_EQ(Call("room_instance_add", {9, 0, 0, 3}).v64, -1) << "every bit set for no room";
    // Ends the life of the record that the reference above points to, so it must not be read after
    // this line.
    Call("room_instance_clear", {0});
    EXPECT_TRUE(Room_Get(0)->instanceRecords.empty());

    const double added = Real("room_add", {});
    EXPECT_EQ(Text("room_get_name", {added}), "__newroom" + std::to_string(int(added)));
    EXPECT_EQ(Real("room_duplicate", {9}), -1);
    Room_Get(1)->width = 123;
    const double copy = Real("room_duplicate", {1});
    // The width was changed just before copying, so 123 shows that the copy takes the table's
    // present state and not the loaded definition.
    EXPECT_EQ(Room_Get(int32_t(copy))->width, 123);

    ReportCapture capture;
    Call("room_assign", {0, 9});
    EXPECT_TRUE(Contains(capture.Lines(), "Error assigning a room."));
}

// An assigned room is a definition: its placed instances are made when the room is entered, once.
TEST_F(ObjectRoomBuiltinsTest, AssignedRoomsMakeTheirPlacedInstancesOnlyOnEntry) {
    Start();
    // Object 3 is stray, chosen because its Step handler would give away an instance that was made
    // too early.
    const int32_t placed = ReferencedId(Call("room_instance_add", {1, 5, 5, 3}));
    const int32_t other = int32_t(Real("room_add", {}));
    const int32_t empty = int32_t(Real("room_add", {}));
    const struct {
        const char* what;
        int32_t target, source;
    } cases[] = {
        {"the table entry of the running room", 0, 1},
        {"another room", other, 1},
        {"a room onto itself", 1, 1},
    };
    for (const auto& c : cases) {
        // Entering the empty room first removes the instance that the previous row made, so the
        // checks for no instance start from a clean state.
        Run_SwitchRoom(empty);
        // Drops what was recorded while switching rooms, so that Codes() shows this Step pass
        // alone.
        calls.clear();
        Call("room_assign", {double(c.target), double(c.source)});
        EXPECT_EQ(Instance_FindById(placed), nullptr) << c.what;
        EXPECT_EQ(Real("instance_number", {3}), 0) << c.what;
        Event_DispatchPass(EVENT_STEP, 0);
        EXPECT_TRUE(Codes().empty()) << c.what << ": no Step for an instance of a room that is not running";
        const std::vector<RoomInstanceRecord>& records = Room_Get(c.target)->instanceRecords;
        // One record in each case. For a room assigned to itself, this shows that the records are
        // neither doubled nor lost by clearing the target before reading the source.
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].id, placed) << c.what;

        Run_SwitchRoom(c.target);
        int32_t withThatId = 0;
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            withThatId += instance->id == placed;
        EXPECT_EQ(withThatId, 1) << c.what;
        EXPECT_EQ(Real("instance_number", {3}), 1) << c.what;
    }
}

}  // namespace
