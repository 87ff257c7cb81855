/*
 * Saves the managed instances of a room as bytes, disturbs the live room, loads the bytes back and
 * checks what returned. The fixture's Save() and Load() work on one shared buffer, Bytes() copies
 * it out and LoadBytes() takes a state from elsewhere, which lets tests damage a good state or
 * write one by hand with the Put helpers. A sound state is read into the instances still alive,
 * with objects rebuilt and references following them. A malformed one is refused with a report,
 * and RoomPicture() shows that the room did not change.
 */
#include "network/rollback/StateTestSupport.h"

#include "core/builtins/InstanceBuiltins.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "network/RollbackState.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Conversions.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>

namespace {

using rollback_test::StateWorld;

// Appends to a state written by hand: little-endian words, a double, a zero-terminated text.
void PutWords(std::vector<uint8_t>& bytes, std::initializer_list<int32_t> words) {
    for (int32_t word : words) {
        // Copies the word as it lies in memory, so the result is little-endian on a little-endian
        // machine.
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&word), reinterpret_cast<const uint8_t*>(&word) + 4);
    }
}
void PutReal(std::vector<uint8_t>& bytes, double value) {
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&value), reinterpret_cast<const uint8_t*>(&value) + 8);
}
// The + 1 takes the terminator along, so "x" adds two bytes. The reader needs it to find the end
// of the text.
void PutText(std::vector<uint8_t>& bytes, const char* text) { bytes.insert(bytes.end(), text, text + std::strlen(text) + 1); }

class RollbackStateValues : public StateWorld {};

TEST_F(RollbackStateValues, SharedAndSelfReferringStructsNumbersTextsAndReferencesComeBack) {
    CInstance* player = Instances()[0];
    CInstance* crate = Instances()[1];
    CInstance* loose = Instances()[2];
    // Takes this instance out of the save. A reference to it has no record to point to and has to
    // come back undefined.
    loose->instanceFlags &= ~INSTANCE_FLAG_MANAGED;
    TVObjectBase* shared = NewStruct();
    SetReal(shared, "v", 1);
    player->AddObject("a", shared, 0);
    // The same struct under a second name. Were it saved by value twice, a and b would come back
    // as two separate objects.
    player->AddObject("b", shared, 0);
    TVObjectBase* looped = NewStruct();
    // A struct that holds itself: following members without remembering the objects already
    // written would never end.
    looped->AddObject("me", looped, 0);
    player->AddObject("c", looped, 0);
    player->AddString("name", "hello", 0);
    player->AddReal("r", 0.1, 0);
    // Needs 61 significant bits, more than the 53 of a double, so a detour through a real would
    // lose the low bits.
    player->AddInt64("big", int64_t(0x123456789ABCDEF1), 0);
    player->AddPtr("ptr", reinterpret_cast<void*>(uintptr_t(0x1234567887654321)), 0);
    // An array value whose array pointer is null. It comes back as a real array of length 0, not
    // as null.
    RValue empty{};
    empty.kind = VALUE_ARRAY;
    player->AddValue("arr", &empty, 0);
    RValue reference;
    Value_InitUnset(&reference);
    Value_SetInstanceRef(&reference, crate->id);
    player->AddValue("managed", &reference, 0);
    Value_SetInstanceRef(&reference, loose->id);
    player->AddValue("unmanaged", &reference, 0);
    Save();

    SetReal(shared, "v", 2);
    player->AddReal("r", 5, 0);
    player->AddString("name", "changed", 0);
    // Not in the saved state. Loading writes the saved members but does not remove others, so this
    // one must survive.
    player->AddReal("gained", 7, 0);
    // Overwrites one of the two ways to the shared struct, so the load has to put the object back
    // and join it with b again.
    player->AddReal("a", 0, 0);
    ASSERT_TRUE(Load());

    ASSERT_EQ(Instances()[0], player) << "a live instance is read into";
    const RValue* a = Member(player, "a");
    const RValue* b = Member(player, "b");
    ASSERT_EQ(Value_Kind(a), VALUE_OBJECT);
    EXPECT_EQ(a->object, b->object) << "the struct is shared again";
    EXPECT_EQ(Value_ToReal(Member(a->object, "v")), 1);
    EXPECT_STREQ(a->object->className, "___struct___");
    const RValue* c = Member(player, "c");
    EXPECT_EQ(Member(c->object, "me")->object, c->object);
    EXPECT_STREQ(Member(player, "name")->str->text, "hello");
    // Compared exactly and not within a tolerance, because the double must come back bit for bit.
    EXPECT_EQ(Member(player, "r")->real, 0.1);
    EXPECT_EQ(Member(player, "big")->v64, int64_t(0x123456789ABCDEF1));
    EXPECT_EQ(Member(player, "ptr")->v64, int64_t(0x1234567887654321));
    const RValue* arr = Member(player, "arr");
    ASSERT_EQ(Value_Kind(arr), VALUE_ARRAY);
    ASSERT_NE(arr->array, nullptr);
    EXPECT_EQ(arr->array->Length(), 0);
    EXPECT_EQ(Value_ToReal(Member(player, "gained")), 7) << "a member gained after the save stays";
    EXPECT_EQ(Value_Kind(Member(player, "managed")), VALUE_REF);
    EXPECT_EQ(Member(player, "managed")->v32, crate->id);
    EXPECT_EQ(Value_Kind(Member(player, "unmanaged")), VALUE_UNDEFINED);
}

TEST_F(RollbackStateValues, MethodsKeepTheirBindingAndARunTimeCurveComesBackWhole) {
    CInstance* player = Instances()[0];
    // A builtin of the test's own stands for any function.
    int32_t index = -1;
    // The function table may still hold the entry from an earlier run of this test in the same
    // process, so it is added only when the lookup fails.
    if (!Code_Function_IndexOf("rollback_test_function", &index)) {
        Code_Function_Add("rollback_test_function", Runner_DoNothing, 0);
        ASSERT_TRUE(Code_Function_IndexOf("rollback_test_function", &index));
    }
    TVObjectBase* holder = NewStruct();
    RValue arguments[2];
    Value_InitObject(&arguments[0], holder);
    Value_InitReal(&arguments[1], index);
    RValue bound;
    Value_InitUnset(&bound);
    // Takes the object to bind to from arguments[0] and the function's index from arguments[1].
    // The method is then stored inside the very struct it is bound to, which makes a cycle for the
    // save to cope with.
    Method_Builtin(bound, player, player, 2, arguments);
    holder->AddValue("m", &bound, 0);
    player->AddObject("holder", holder, 0);
    // Undefined in place of an object asks for a method without a binding; after the load its
    // boundSelf is expected to be unset.
    Value_SetUndefined(&arguments[0]);
    RValue unbound;
    Value_InitUnset(&unbound);
    Method_Builtin(unbound, player, player, 2, arguments);
    player->AddValue("free", &unbound, 0);

    CAnimCurve* curve = g_AnimCurveManager.CreateCurve();
    curve->name = MemoryManager_StrDup("bounce");
    curve->channels = static_cast<CAnimCurveChannel**>(MemoryManager_Alloc(sizeof(void*) * 2, __FILE__, __LINE__, true));
    for (int channelIndex = 0; channelIndex < 2; ++channelIndex) {
        auto* channel = new CAnimCurveChannel();
        channel->name = MemoryManager_StrDup(channelIndex ? "y" : "x");
        channel->type = channelIndex;
        channel->points = static_cast<CCurvePoint**>(MemoryManager_Alloc(sizeof(void*) * 3, __FILE__, __LINE__, true));
        for (int p = 0; p < 3; ++p) {
            auto* point = new CCurvePoint();
            // Positions run 0, 0.5, 1 and values are channel * 10 + point, so each point can be
            // told apart: the last point of the second channel holds 12 at position 1.
            point->posx = float(p) / 2;
            point->value = float(channelIndex * 10 + p);
            point->outHandleY = 0.25f;
            // The count doubles as the write index and ends at the 3 slots allocated above. The
            // channels are added to the curve in the same way.
            channel->points[channel->pointCount++] = point;
        }
        curve->channels[curve->channelCount++] = channel;
    }
    player->AddObject("curve", curve, 0);
    Save();
    // Replaces the three objects with plain numbers, so whatever is found after the load must come
    // from the saved bytes.
    player->AddReal("holder", 0, 0);
    player->AddReal("free", 0, 0);
    player->AddReal("curve", 0, 0);
    ASSERT_TRUE(Load());

    TVObjectBase* restored = Member(player, "holder")->object;
    ASSERT_NE(restored, nullptr);
    EXPECT_NE(restored, holder);
    const RValue* method = Member(restored, "m");
    ASSERT_EQ(Value_Kind(method), VALUE_OBJECT);
    ASSERT_TRUE(TVObjectBase::IsMethod(method->object));
    // The holder is made anew, so the binding has to be moved to the new object while that object
    // is still being read.
    EXPECT_EQ(static_cast<CScriptRef*>(method->object)->boundSelf.object, restored) << "bound to the new struct";
    EXPECT_EQ(Method_GetIndex(method), index);
    const RValue* free = Member(player, "free");
    // The kind is tested first, as the object pointer means something only for an object value.
    ASSERT_TRUE(Value_Kind(free) == VALUE_OBJECT && TVObjectBase::IsMethod(free->object));
    EXPECT_EQ(Value_Kind(&static_cast<CScriptRef*>(free->object)->boundSelf), VALUE_UNSET);

    const RValue* curveValue = Member(player, "curve");
    ASSERT_EQ(Value_Kind(curveValue), VALUE_OBJECT);
    auto* copy = static_cast<CAnimCurve*>(curveValue->object);
    ASSERT_EQ(copy->objectKind, OBJECT_KIND_ANIM_CURVE);
    EXPECT_NE(copy, curve);
    EXPECT_STREQ(copy->name, "bounce");
    ASSERT_EQ(copy->channelCount, 2);
    EXPECT_STREQ(copy->channels[1]->name, "y");
    EXPECT_EQ(copy->channels[1]->type, 1);
    ASSERT_EQ(copy->channels[1]->pointCount, 3);
    EXPECT_EQ(copy->channels[1]->points[2]->value, 12);
    EXPECT_EQ(copy->channels[1]->points[2]->posx, 1);
    EXPECT_EQ(copy->channels[1]->points[2]->outHandleY, 0.25f);
}

// Covers the possible fates of an instance at load: first is still alive, gone was destroyed after
// the save, pending is only marked as destroyed, and later was created after the save.
TEST_F(RollbackStateValues, InstancesStillAliveAreReusedAndTheRestMadeOrDestroyed) {
    std::vector<CInstance*> before = Instances();
    CInstance* first = before[0];
    CInstance* gone = before[1];
    CInstance* pending = before[2];
    const int32_t goneId = gone->id;
    gone->x = 33;
    first->AddReal("hp", 3, 0);
    // Refers to the instance that is about to be destroyed, to see where the reference leads once
    // that instance has been replaced.
    Value_SetInstanceRef(first->GetOrAddMemberByName("target"), goneId);
    Save();

    Command_InstanceDestroy(gone, gone, goneId, false);
    // Marked as destroyed but still in memory, so the load can take it back instead of making a
    // new one.
    pending->instanceFlags |= INSTANCE_FLAG_ROLLBACK_DESTROYED;
    pending->rollbackDestroyFrame = 5;
    CInstance* later = Run_Room->AddInstance(1, 2, 1);
    later->instanceFlags |= INSTANCE_FLAG_MANAGED;
    first->AddReal("hp", 9, 0);
    ASSERT_TRUE(Load());

    const std::vector<CInstance*> after = Instances();
    ASSERT_EQ(after.size(), 3u) << "the later managed instance is destroyed";
    EXPECT_EQ(after[0], first);
    EXPECT_EQ(Value_ToReal(Member(first, "hp")), 3);
    EXPECT_NE(std::find(after.begin(), after.end(), pending), after.end());
    EXPECT_FALSE(pending->instanceFlags & INSTANCE_FLAG_ROLLBACK_DESTROYED) << "its flags come from the record";
    // The remade instance has a new address and a new id, so it is found as the one that is
    // neither of the two survivors.
    CInstance* remade = nullptr;
    for (CInstance* instance : after) {
        if (instance != first && instance != pending) remade = instance;
    }
    ASSERT_NE(remade, nullptr);
    // The old id is not given back. The saved reference therefore cannot be restored as a bare id
    // and has to be translated to the new instance.
    EXPECT_NE(remade->id, goneId);
    EXPECT_EQ(remade->objectIndex, 1);
    EXPECT_EQ(remade->x, 33);
    EXPECT_EQ(Member(first, "target")->v32, remade->id) << "references follow the instance made anew";
}

TEST_F(RollbackStateValues, AReferenceCheckWarnsAboutPersistentInstancesHoldingOthers) {
    CInstance* player = Instances()[0];
    // This instance stays alive but is no longer managed, which is enough for a reference to it to
    // draw the warning.
    Instances()[2]->instanceFlags &= ~INSTANCE_FLAG_MANAGED;
    player->instanceFlags |= INSTANCE_FLAG_PERSISTENT;
    TVObjectBase* inner = NewStruct();
    Value_SetInstanceRef(inner->GetOrAddMemberByName("pal"), Instances()[2]->id);
    // The reference sits one struct down, so the check has to look inside structs and not only at
    // the instance's own members.
    player->AddObject("inner", inner, 0);
    ReportCapture capture;
    Rollback_CheckManagedReferences();
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("Warning! Object referenced in variable 'pal' does not exist"), std::string::npos);
}

TEST_F(RollbackStateValues, AChainDeeperThanTheLimitSavesAsUndefinedPastIt) {
    TVObjectBase* head = NewStruct();
    TVObjectBase* link = head;
    // Makes a chain a hundred times longer than the limit of 1000 levels. Following it by
    // recursion to the end could exhaust the stack, so the save has to stop early and report it.
    for (int i = 0; i < 100000; ++i) {
        TVObjectBase* next = NewStruct();
        link->AddObject("next", next, 0);
        link = next;
    }
    Instances()[0]->AddObject("chain", head, 0);
    ReportCapture capture;
    Save();
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines()[0].find("nests deeper than 1000 levels"), std::string::npos);
    // The shortened state is still well formed: what lies past the limit was written as undefined,
    // not left out.
    EXPECT_TRUE(Load());
}

// Every malformed state is refused with its report and leaves the room's instances as they were.
TEST_F(RollbackStateValues, MalformedStatesAreRefusedAndChangeNothing) {
    CInstance* player = Instances()[0];
    TVObjectBase* box = NewStruct();
    SetReal(box, "w", 4);
    player->AddObject("box", box, 0);
    player->AddString("tag", "abc", 0);
    Value_SetInstanceRef(player->GetOrAddMemberByName("friend"), Instances()[1]->id);
    Save();
    const std::vector<uint8_t> good = Bytes();
    // Moves the room away from the saved state, so a refused load that had already written
    // something would show in the picture. Without this change, a partial load could put back the
    // same values unnoticed.
    player->x = 99;
    player->AddReal("box", 1, 0);
    const std::vector<std::string> picture = RoomPicture();

    // Copies bytes instead of assigning through an int pointer, as the offset need not be aligned.
    auto putInt = [](std::vector<uint8_t>& bytes, size_t at, int32_t value) { std::memcpy(&bytes[at], &value, 4); };
    // The offset of the first member's value kind word in the first record: the fixed fields, the
    // member count, then the name "box".
    const size_t firstMember = 4 + 4 * 45 + 4 + 2 + 4 + 4 + 4;
    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Covers each shorter length, from no bytes at all to one byte missing. The full length is
    // left out because it is valid and is loaded at the end.
    for (size_t length = 0; length < good.size(); ++length) {
        cases.push_back({"cut to " + std::to_string(length), std::vector<uint8_t>(good.begin(), good.begin() + length)});
    }
    {
        std::vector<uint8_t> bytes = good;
        putInt(bytes, 0, -1);
        cases.push_back({"a negative instance count", bytes});
    }
    {
        std::vector<uint8_t> bytes = good;
        putInt(bytes, 0, 0x7FFFFFFF);
        cases.push_back({"an instance count past the bytes", bytes});
    }
    {
        std::vector<uint8_t> bytes = good;
        // Steps back over the name and then over the count itself, landing on offset 194.
        putInt(bytes, firstMember - 4 - 4, 1 << 30);
        cases.push_back({"a member count past the bytes", bytes});
    }
    {
        // An array of 2^30 elements in place of the first member.
        std::vector<uint8_t> bytes(good.begin(), good.begin() + firstMember);
        PutWords(bytes, {int32_t(VALUE_ARRAY)});
        bytes.push_back(0);
        // Writes the array's id and its length. Nothing follows, so the length must be checked
        // against the bytes that remain before it is used.
        PutWords(bytes, {0, 1 << 30});
        cases.push_back({"an array length past the end", bytes});
    }
    {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + firstMember);
        // References are saved as the position of an instance in the list. With three instances
        // only 0 to 2 exist, so 7 has no target.
        PutWords(bytes, {int32_t(VALUE_REF), 7});
        cases.push_back({"an ordinal out of range", bytes});
    }
    {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + firstMember);
        // Each pass opens an object with one member "n", whose value is the object of the next
        // pass. A level takes 23 bytes, about 2.3 million in all, so the reader must give up by
        // depth before it runs out of stack.
        for (int i = 0; i < 100000; ++i) {
            PutWords(bytes, {int32_t(VALUE_OBJECT), 0, 0});
            bytes.push_back(0);
            PutWords(bytes, {i, 1});
            PutText(bytes, "n");
        }
        cases.push_back({"nesting 100,000 deep", bytes});
    }
    // A fixed seed, and the standard fixes this generator's sequence, so each run tries the same
    // bytes. Sizes run from 4 to 603.
    std::mt19937 random(7);
    for (int i = 0; i < 20; ++i) {
        std::vector<uint8_t> bytes(size_t(4 + random() % 600));
        for (uint8_t& byte : bytes) byte = uint8_t(random());
        cases.push_back({"random bytes " + std::to_string(i), bytes});
    }
    for (const Case& c : cases) {
        ReportCapture capture;
        EXPECT_FALSE(LoadBytes(c.bytes)) << c.name;
        EXPECT_FALSE(capture.Lines().empty()) << c.name;
        // Falls back to an empty text, so a missing report becomes a failed check and not a read
        // past the end of the list.
        const std::string first = capture.Lines().empty() ? "" : capture.Lines()[0];
        EXPECT_NE(first.find("malformed input?"), std::string::npos) << c.name << ": " << first;
        EXPECT_EQ(RoomPicture(), picture) << c.name;
    }
    // The untouched bytes still load after all the refusals, and x goes from 99 back to 10, so the
    // cases failed because of their bytes and not because of the room.
    EXPECT_TRUE(LoadBytes(good));
    EXPECT_EQ(player->x, 10);
}

// A member list written by hand over the record of a lone managed instance: each case's value is
// read with its report, and the load goes on to the member after it.
TEST_F(RollbackStateValues, ObjectsThatCannotBeFoundOrMadeAreReportedAndTheLoadGoesOn) {
    CInstance* player = Instances()[0];
    // With the two others left out, the saved section holds one record and ends with that record's
    // member count.
    Instances()[1]->instanceFlags &= ~INSTANCE_FLAG_MANAGED;
    Instances()[2]->instanceFlags &= ~INSTANCE_FLAG_MANAGED;
    Save();
    const std::vector<uint8_t> record = Bytes();
    struct Case {
        const char* name;
        std::vector<uint8_t> value;  // the member "x"
        const char* report;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> value;
        PutWords(value, {int32_t(VALUE_OBJECT), 0, int32_t(OBJECT_KIND_STRUCT)});
        // The byte 1 says that the object was already written earlier, and only its id follows. No
        // object with id 42 was written, so the lookup finds nothing.
        value.push_back(1);
        PutWords(value, {42});
        cases.push_back({"an earlier object never written", value, "RefID 42 has no object (malformed input?).\n"});
    }
    {
        std::vector<uint8_t> value;
        PutWords(value, {int32_t(VALUE_OBJECT), 0, 99});
        // The byte 0 says that the object follows in full. Kind 99 cannot be made, yet its id and
        // its members still have to be read to reach the end of the value.
        value.push_back(0);
        PutWords(value, {0, 1});  // id 0, then one member, skipped with the object
        PutText(value, "inner");
        PutWords(value, {int32_t(VALUE_REAL)});
        PutReal(value, 3);
        cases.push_back({"an object of a kind that cannot be made", value, "No idea how to create OBJECT_KIND=99.\n"});
    }
    for (const Case& c : cases) {
        // Drops the final 4 bytes, the player's member count, and writes a count of 2 in their
        // place, followed by the members "x" and "after".
        std::vector<uint8_t> bytes(record.begin(), record.end() - 4);
        PutWords(bytes, {2});
        PutText(bytes, "x");
        bytes.insert(bytes.end(), c.value.begin(), c.value.end());
        PutText(bytes, "after");
        PutWords(bytes, {int32_t(VALUE_REAL)});
        PutReal(bytes, 5);
        ReportCapture capture;
        ASSERT_TRUE(LoadBytes(bytes)) << c.name;
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{c.report}) << c.name;
        const RValue* x = Member(player, "x");
        ASSERT_NE(x, nullptr) << c.name;
        EXPECT_EQ(Value_Kind(x), VALUE_OBJECT) << c.name;
        // The value keeps its object kind but holds a null pointer, so code that reads such a
        // member has to expect null.
        EXPECT_EQ(x->object, nullptr) << c.name;
        // Reads 5 only if the reader consumed exactly the bytes of x. One byte too few or too
        // many, and this member's name would not be found.
        EXPECT_EQ(Value_ToReal(Member(player, "after")), 5) << c.name;
    }
}

TEST_F(RollbackStateValues, AStateReadsIntoInstancesOutsideTheRoom) {
    Instances()[1]->x = 71;
    Instances()[1]->AddReal("hp", 4, 0);
    Save();
    const std::vector<std::string> picture = RoomPicture();
    std::vector<CInstance*> copies;
    // Reading goes on from the buffer's current position, so it is set back to the start after the
    // save.
    state->position = 0;
    ASSERT_TRUE(Rollback_ReadInstanceList(state.get(), copies));
    ASSERT_EQ(copies.size(), 3u);
    // The copies have no id of their own, but fields such as x and the object index are filled
    // from the record.
    EXPECT_EQ(copies[1]->id, 0);
    EXPECT_EQ(copies[1]->x, 71);
    EXPECT_EQ(copies[1]->objectIndex, 1);
    EXPECT_EQ(Value_ToReal(Member(copies[1], "hp")), 4);
    // Reading into a separate list must leave the live room as it was, including the instance that
    // the copy was taken from.
    EXPECT_EQ(RoomPicture(), picture);
    // The list hands its instances over to the caller, who has to delete them, as the room does
    // not know them.
    for (CInstance* copy : copies) delete copy;

    std::vector<CInstance*> none;
    IBuffer cut(8, buffer_grow, 1);
    // Eight bytes hold the instance count and the start of the first record, so the read fails
    // partway through an instance.
    cut.WriteBytes(state->data, 1, 8);
    cut.position = 0;
    ReportCapture capture;
    EXPECT_FALSE(Rollback_ReadInstanceList(&cut, none));
    // A failed read leaves the list empty, so the caller has nothing to delete.
    EXPECT_TRUE(none.empty());
}

}  // namespace
