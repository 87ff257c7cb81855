// The sequence tables: slots, release of what an instance holds, script events, the room's sequence
// layer and the objects a sequence shows.
#include "core/BuiltinWorld.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerPools.h"
#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/ScriptRef.h"
#include "layers/LayerRuntime.h"
#include "layers/sequences/SequenceLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using datafile::EventDef;

class SequenceManagerTest : public world::BuiltinWorld {
protected:
    // The room places object 0 twice, which gives the release test its instances 100001 and
    // 100002.
    void SetUp() override {
        BuiltinWorld::SetUp();
        // Instances of object 0 have a Destroy handler (code 1).
        ASSERT_TRUE(Load({world::ObjectOf("obj", {EventDef{1, 0, 1}})}, {world::RoomOf({0, 0})}));
        // Start has to follow Load, because it enters the loaded room; the tests then use Run_Room
        // and its instances.
        Start();
    }

    // A sequence whose instance track shows these objects, one keyframe per object.
    static CSequence* ShowingObjects(std::vector<int32_t> objects) {
        CSequence* sequence = g_SequenceManager.CreateSequence();
        // The cast relies on Track_Create making the class that belongs to the type, so the
        // constant and the cast must be changed together.
        auto* track = static_cast<CSequenceInstanceTrack*>(Track_Create(TRACK_INSTANCE));
        float frame = 0;
        for (int32_t object : objects) {
            auto* channels = new Keyframe<CInstanceTrackKey>::ChannelMap(1);
            auto* key = new CInstanceTrackKey();
            key->objectIndex = object;
            channels->Insert(0, key);
            // The frame counts up with each object, so {4, -1, 4} gives keys at frames 0, 1 and 2.
            // Distinct frames matter: a store refuses a second keyframe at the same frame, and the
            // map would then stay with the caller.
            track->Store()->AddKeyframe(frame++, 1, false, false, channels);
        }
        TrackList_PushFront(sequence, sequence->firstTrack, sequence->lastTrack, track);
        return sequence;
    }

    // A track of sequence keys naming the sequence, under a group track of the sequence.
    static void Nest(CSequence* outer, int32_t inner) {
        // The group puts the sequence track one level down, so a listing finds it only by
        // descending into child tracks, not by reading the sequence's own list alone.
        auto* group = Track_Create(TRACK_GROUP);
        auto* track = static_cast<CSequenceSequenceTrack*>(Track_Create(TRACK_SEQUENCE));
        auto* channels = new Keyframe<CSequenceTrackKey>::ChannelMap(1);
        auto* key = new CSequenceTrackKey();
        // The key names its sequence by id and not by pointer, which lets a test build loops, even
        // a sequence that names itself.
        key->sequenceIndex = inner;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(0, 1, false, false, channels);
        // The list helper takes the owner with its head and tail, so the same call serves the
        // children of a track and the tracks of a sequence.
        TrackList_PushFront(group, group->firstChild, group->lastChild, track);
        TrackList_PushFront(outer, outer->firstTrack, outer->lastTrack, group);
    }
};

TEST_F(SequenceManagerTest, FreedSlotsAreReusedAndOutsideNumbersFindNothing) {
    std::vector<CSequence*> made;
    // The four sequences take ids 0 to 3, so destroying made[2] leaves a single gap at slot 2.
    for (int i = 0; i < 4; ++i) made.push_back(g_SequenceManager.CreateSequence());
    EXPECT_EQ(made[3]->id, 3);
    g_SequenceManager.DestroySequence(made[2]);
    EXPECT_FALSE(g_SequenceManager.ContainsSequence(made[2]));
    EXPECT_EQ(g_SequenceManager.sequences.count, 3);
    // The gap is filled before the table grows: the new sequence gets id 2 and not 4.
    EXPECT_EQ(g_SequenceManager.CreateSequence()->id, 2);
    EXPECT_EQ(g_SequenceManager.GetSequence(-1), nullptr);
    // The capacity is the first index past the table, so this and -1 test both bounds.
    EXPECT_EQ(g_SequenceManager.GetSequence(g_SequenceManager.sequences.capacity), nullptr);
    g_SequenceManager.DestroySequence(nullptr);
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    EXPECT_EQ(g_SequenceManager.GetInstance(instance->id), instance);
}

TEST_F(SequenceManagerTest, ReleasingAnInstanceDestroysOnlyTheInstancesItCreated) {
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    const int32_t ids[] = {100001, 100002};
    for (int32_t i = 0; i < 2; ++i) {
        CInstance* game = Instance_FindById(ids[i]);
        ASSERT_NE(game, nullptr);
        // Both instances get the same flags and the same link to the sequence instance. Only
        // createdBySequence differs between them, so it alone must decide which one is destroyed.
        game->instanceFlags |= INSTANCE_FLAG_IN_SEQUENCE | INSTANCE_FLAG_SEQUENCE_OWNED;
        game->sequenceInstance = instance;
        auto* record = new SequenceInstanceRecord();
        record->instanceId = ids[i];
        // True for 100001 and false for 100002: the first must go and the second must survive.
        record->createdBySequence = i == 0;
        instance->instanceMap.Insert(i + 1, record);
    }
    // Dropping the calls made so far lets the count below cover the release alone.
    calls.clear();
    g_SequenceManager.DestroyInstance(instance);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].eventType, 1) << "the Destroy event";
    // The instance that was only borrowed goes back to the room without either sequence flag and
    // without a link to the released sequence instance.
    CInstance* kept = Instance_FindById(100002);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->instanceFlags & (INSTANCE_FLAG_IN_SEQUENCE | INSTANCE_FLAG_SEQUENCE_OWNED), 0u);
    EXPECT_EQ(kept->sequenceInstance, nullptr);
    // The instance is still read after its release, so the test relies on DestroyInstance emptying
    // the table slot while the object itself stays readable.
    EXPECT_EQ(g_SequenceManager.GetInstance(instance->id), nullptr);
    // A record left in the map must have lost its instance id, or a later walk could reach a game
    // instance that the sequence no longer holds.
    instance->instanceMap.ForEach([](auto& element) { EXPECT_EQ(element.value->instanceId, -1); });
}

void RecordSelf(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue*);
// Pairs of self and other in call order. The list outlives a single test, so its users clear it
// before they count.
std::vector<std::pair<TVObjectBase*, TVObjectBase*>> s_eventCalls;
void RecordSelf(RValue&, TVObjectBase* self, TVObjectBase* other, int, RValue*) { s_eventCalls.emplace_back(self, other); }

TEST_F(SequenceManagerTest, ScriptEventsRunTheSequencesMethodOnTheInstance) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    auto* method = new CScriptRef(0u, int32_t(VALUE_UNSET));
    method->nativeFunction = RecordSelf;
    // One method object serves all three members, so the recorder can't tell which event ran; the
    // growth of the list after each call shows whether one did.
    for (const char* member : {"event_create", "event_clean_up", "event_step_end"}) sequence->AddObject(member, method, 0);
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    instance->sequenceIndex = sequence->id;
    s_eventCalls.clear();
    const struct {
        int32_t type, subtype;
        // Only the pairs that lead to one of the three members run. Type 3 runs with subtype 2 but
        // not with 0 or 3, so the subtype counts as well as the type.
        bool runs;
    } cases[] = {{0, 0, true}, {12, 0, true}, {3, 2, true}, {3, 0, false}, {1, 0, false}, {3, 3, false}, {7, 0, false}};
    size_t expected = 0;
    for (const auto& c : cases) {
        g_SequenceManager.CallScriptEvent(instance, c.type, c.subtype);
        // The bool adds 1 or 0, so the expected total goes 1, 2, 3 and then stays at 3 for the
        // last four pairs.
        expected += c.runs;
        EXPECT_EQ(s_eventCalls.size(), expected) << c.type << "/" << c.subtype;
    }
    // The sequence instance is passed as both self and other.
    EXPECT_EQ(s_eventCalls[0].first, instance);
    EXPECT_EQ(s_eventCalls[0].second, instance);
    instance->sequenceIndex = -1;
    g_SequenceManager.CallScriptEvent(instance, 0, 0);
    EXPECT_EQ(s_eventCalls.size(), expected) << "no sequence, no event";
}

TEST_F(SequenceManagerTest, ARoomListBecomesASequenceLayerOfTheSequencesThatExist) {
    g_SequenceManager.CreateSequence();
    g_SequenceManager.CreateSequence();
    // The first number is the count, so this list names the three sequences 1, 7 and 0. Only 0 and
    // 1 were created above.
    const int32_t list[] = {3, 1, 7, 0};
    Sequence_AddRoomSequencesLayer(Run_Room, list);
    CLayer* layer = Layer_FindByName(Run_Room, "Sequence");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->depth, 0);
    std::vector<int32_t> sequences;
    for (CLayerElement* element = layer->elements.head; element; element = element->next) {
        ASSERT_EQ(element->kind, LAYER_ELEMENT_SEQUENCE);
        sequences.push_back(static_cast<CLayerSequenceElement*>(element)->sequence);
        // Building the layer makes the elements but does not attach them yet.
        EXPECT_FALSE(element->runtimeAttached);
    }
    // Sorting keeps the test independent of the order in which the elements are linked.
    std::sort(sequences.begin(), sequences.end());
    EXPECT_EQ(sequences, (std::vector<int32_t>{0, 1})) << "the missing sequence 7 gets no element";
    EXPECT_GE(Layer_HighestDataLayerID, layer->id);
    // A count of zero and a null room must both be accepted; the test only needs these calls to
    // return.
    const int32_t none[] = {0};
    Sequence_AddRoomSequencesLayer(Run_Room, none);
    Sequence_AddRoomSequencesLayer(nullptr, list);
}

TEST_F(SequenceManagerTest, TheObjectsOfASequenceAreListedOnceAndNestingEnds) {
    CSequence* outer = ShowingObjects({4, -1, 4});
    CSequence* inner = ShowingObjects({4, 7});
    Nest(outer, inner->id);
    // The repeated 4 appears once and -1 is left out. The result is {4, 7} whether the outer
    // sequence's own track or the nested one is read first.
    EXPECT_EQ(Sequence_GetObjects(outer), (std::vector<int32_t>{4, 7}));
    Nest(inner, outer->id);
    // There are now two loops, one through the inner sequence and back and one from the outer
    // sequence straight to itself. Without a record of visited sequences the walk would not end.
    Nest(outer, outer->id);
    EXPECT_EQ(Sequence_GetObjects(outer).size(), 2u) << "a sequence leading back to itself ends";
    EXPECT_TRUE(Sequence_GetObjects(nullptr).empty());
}

}  // namespace

namespace {

// A room whose record lists sequences 0, 5 (missing) and 1: entering it makes a sequence instance
// per element, with the sequence's create event; leaving runs the clean-up events and releases them.
class RoomSequences : public world::BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // Set before Load, so that the data file it builds holds the two sequences. They share a
        // name and are told apart by index.
        extraChunks = [](datafile::DataFileWriter& writer) {
            datafile::SequenceDef sequence;
            sequence.name = "seq";
            datafile::WriteSequences(writer, {sequence, sequence});
        };
        datafile::RoomDef room = world::RoomOf({0});
        room.layers = {datafile::RoomLayerDef{}};
        room.sequences = {0, 5, 1};
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {room}));
        SequenceManager_InstallLayerHooks();
        auto* method = new CScriptRef(0u, int32_t(VALUE_UNSET));
        method->nativeFunction = RecordSelf;
        // The methods can be added only once Load has made the sequences, and must be there before
        // Start, which runs the create events.
        for (int32_t index : {0, 1}) {
            for (const char* member : {"event_create", "event_clean_up"}) {
                g_SequenceManager.GetSequence(index)->AddObject(member, method, 0);
            }
        }
        s_eventCalls.clear();
    }
    void TearDown() override {
        // The hook outlasts a test, so it is removed here, before the base class takes the world
        // down.
        Layer_SetSequenceManager(nullptr);
        BuiltinWorld::TearDown();
    }
};

TEST_F(RoomSequences, EnteringMakesAnInstancePerElementAndLeavingReleasesThem) {
    Start();
    ASSERT_NE(Layer_FindByName(Run_Room, "Sequence"), nullptr);
    // Of the listed 0, 5 and 1, the missing 5 gets no element, which leaves two.
    ASSERT_EQ(Run_Room->sequenceElements.size(), 2u);
    ASSERT_EQ(s_eventCalls.size(), 2u) << "one create event per element";
    EXPECT_EQ(g_SequenceManager.instances.count, 2);
    std::vector<int32_t> played;
    for (const auto& [self, other] : s_eventCalls) {
        // The kind is checked before the cast below, which does no check of its own.
        ASSERT_EQ(self->objectKind, OBJECT_KIND_SEQUENCE_INSTANCE);
        played.push_back(static_cast<CSequenceInstance*>(self)->sequenceIndex);
    }
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<int32_t>{0, 1}));

    Run_RoomEnd(false);
    // The total is cumulative: two create events from entering and two clean-up events from
    // leaving.
    EXPECT_EQ(s_eventCalls.size(), 4u) << "one clean-up event per element";
    EXPECT_EQ(g_SequenceManager.instances.count, 0);
}

}  // namespace
