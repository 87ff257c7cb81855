// Sequences in the runner's events: their methods for step, async and broadcast events, and the
// message events their heads cross, sent as broadcast messages with an event_data map.
#include "SequencePlaybackSupport.h"

#include "core/instances/InstanceCommands.h"
#include "core/objects/AsyncEvents.h"
#include "core/objects/EventData.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "layers/sequences/SequenceEvents.h"
#include "layers/sequences/SequenceQueues.h"
#include "runtime/instances/Instance.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ScriptRef.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Builds sequences by hand in a test world and checks who hears their events, in what order and
// with which message. A test gives a sequence native methods or message keyframes, places it, and
// then drives the sequence manager or the async dispatch directly. Sequence methods and instance
// handlers both append a line to s_log, so the order between the two kinds of listener shows as
// one list. SetUp installs the handlers under the code numbers below, and a test that needs more
// than a log line replaces one before it dispatches.
constexpr int32_t kListenerBroadcast = 3;
constexpr int32_t kSecondBroadcast = 4;
constexpr int32_t kListenerAsync = 5;

// What the methods and handlers saw, in order.
std::vector<std::string> s_log;

// The map's entries as texts: strings as they are, numbers as "%g" writes them.
std::map<std::string, std::string> ReadMap(int32_t handle) {
    // A handle with no map behind it, such as the -1 that event_data holds between dispatches,
    // gives an empty result and no error.
    std::map<std::string, std::string> entries;
    if (const CDS_Map* map = DS_MapTable.Get(handle)) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) != VALUE_STRING) return;
            char number[32];
            // "%g" keeps six significant digits: 100001 stays "100001", but 1000000 would turn
            // into "1e+06". Comparing element_id with std::to_string therefore relies on ids below
            // a million.
            std::snprintf(number, sizeof number, "%g", entry->value.real);
            entries[entry->key.str->text] = Value_Kind(&entry->value) == VALUE_STRING ? entry->value.str->text : number;
        });
    }
    return entries;
}

// The message that event_data hands over now, or "-" without a map.
std::string Message() {
    // A map that lacks a "message" entry also gives "-", so a log line ending in "-" means that no
    // message was on offer at that moment.
    const auto entries = ReadMap(Event_DataMap);
    const auto found = entries.find("message");
    return found == entries.end() ? "-" : found->second;
}

// The name is a template argument, so one function body yields a separate native function per
// event name, and the log line tells which of them ran. The cast of self holds because these
// methods are added to sequences alone and run with the playing sequence instance as self.
template <const char* kName>
void RecordMethod(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    s_log.push_back(std::string(kName) + " " + std::to_string(static_cast<CSequenceInstance*>(self)->id) + " " + Message());
}
// These are named arrays because a string literal cannot be a template argument. The same text
// serves as the member name on the sequence and as the start of the log line.
constexpr char kStep[] = "event_step";
constexpr char kBeginStep[] = "event_step_begin";
constexpr char kEndStep[] = "event_step_end";
constexpr char kAsync[] = "event_async_system";
constexpr char kBroadcast[] = "event_broadcast_message";

// Objects 0, "listener", and 1, "second", handle Broadcast Message; the listener also the async
// system event.
class SequenceEvents : public sequences::PlaybackWorld {
protected:
    // The position in this list is the object index that Create takes. Each event is a type, a
    // subtype and the code number under which SetUp files its handler in actions.
    std::vector<datafile::ObjectDef> Objects() const override {
        return {world::ObjectOf("listener", {{7, 76, kListenerBroadcast}, {7, 75, kListenerAsync}}),
                world::ObjectOf("second", {{7, 76, kSecondBroadcast}})};
    }

    void SetUp() override {
        PlaybackWorld::SetUp();
        // The log is a global that outlives a test, so lines of the previous test would otherwise
        // lead the next comparison.
        s_log.clear();
        actions[kListenerBroadcast] = [](TVObjectBase* self) { Log("listener", self); };
        actions[kSecondBroadcast] = [](TVObjectBase* self) { Log("second", self); };
        actions[kListenerAsync] = [](TVObjectBase* self) { Log("listener async", self); };
    }
    void TearDown() override {
        // Both queues are global too. They are emptied while the world still stands, so that no
        // message left by one test is delivered in the next.
        SequenceMessageQueue.Clear();
        Sequence_ClearSpriteMessageEvents();
        PlaybackWorld::TearDown();
    }

    static void Log(const char* who, TVObjectBase* self) {
        s_log.push_back(std::string(who) + " " + std::to_string(static_cast<CInstance*>(self)->id) + " " + Message());
    }

    // A sequence whose members name these methods.
    template <const char*... kNames>
    static CSequence* WithMethods() {
        // The fold over the names adds one method for each, in the order given. The length of 60
        // leaves the head far from the loop point during the few updates a test makes.
        CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
        (AddMethod<kNames>(sequence), ...);
        return sequence;
    }
    template <const char* kName>
    static void AddMethod(CSequence* sequence) {
        // The script ref carries a native function, so a call lands in RecordMethod and the test
        // needs no compiled game code.
        auto* method = new CScriptRef(0u, int32_t(VALUE_UNSET));
        method->nativeFunction = RecordMethod<kName>;
        sequence->AddObject(kName, method, 0);
    }

    // A message keyframe at frame 0 with a key per channel, each with its messages (null: none).
    static void AddMessages(CSequence* sequence, const std::vector<std::vector<const char*>>& channels) {
        auto* map = new Keyframe<CMessageEventKey>::ChannelMap(2);
        for (size_t channel = 0; channel < channels.size(); ++channel) {
            auto* key = new CMessageEventKey();
            // The channel number is both the key's own field and its place in the map, and the two
            // must agree.
            key->channel = int32_t(channel);
            // The array and the texts come from the memory manager, the texts as copies, so the
            // key holds no pointer into the caller's literals. The array has exactly one slot per
            // message, and eventCount serves as the write index: two texts fill slots 0 and 1 and
            // leave a count of 2.
            key->events = static_cast<char**>(
                MemoryManager_Alloc(sizeof(char*) * channels[channel].size(), __FILE__, __LINE__, true));
            for (const char* text : channels[channel])
                key->events[key->eventCount++] = text ? MemoryManager_StrDup(text) : nullptr;
            map->Insert(int32_t(channel), key);
        }
        // A keyframe at frame 0 is met by the first update after placing, so one UpdateRoom call
        // is enough to send its messages.
        sequence->messageEvents->AddKeyframe(0, 1, false, false, map);
    }

    static CInstance* Create(int32_t object) { return Command_InstanceCreateDepth(object, 0, 0, 0, nullptr, nullptr); }
};

// One key with two messages must give two full rounds: the sequence's own method, then the
// listener, then the second object, all with "first", before anyone hears "second". Sending both
// messages to one receiver at a time would give the same six lines in another order.
TEST_F(SequenceEvents, EachMessageOfAKeyGoesToTheSequencesAndThenTheInstancesWithAMapOfItsOwn) {
    CSequence* sequence = WithMethods<kBroadcast>();
    AddMessages(sequence, {{"first", "second"}});
    CLayerSequenceElement* element = Place(sequence);
    const int32_t listener = Create(0)->id, second = Create(1)->id;
    const std::string seq = std::to_string(InstanceOf(element)->id);
    std::vector<int32_t> maps;
    // The second object is the last receiver in a round, so its handler looks at the map while it
    // still exists and keeps the handle for the check after the dispatch.
    actions[kSecondBroadcast] = [&](TVObjectBase* self) {
        Log("second", self);
        const auto entries = ReadMap(Event_DataMap);
        // The three entries are event_type, element_id and the message itself, which Log has
        // already read.
        EXPECT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries.at("event_type"), "sequence event");
        EXPECT_EQ(entries.at("element_id"), std::to_string(element->id));
        maps.push_back(Event_DataMap);
    };
    g_SequenceManager.UpdateRoom(Run_Room);
    // The parentheses make a std::string first; without them the expression would add two plain
    // character pointers, which does not compile.
    const std::vector<std::string> expected = {
        kBroadcast + (" " + seq) + " first",       "listener " + std::to_string(listener) + " first",
        "second " + std::to_string(second) + " first", kBroadcast + (" " + seq) + " second",
        "listener " + std::to_string(listener) + " second", "second " + std::to_string(second) + " second",
    };
    EXPECT_EQ(s_log, expected);
    EXPECT_EQ(Event_DataMap, -1) << "event_data names no map after the dispatch";
    ASSERT_EQ(maps.size(), 2u);
    for (int32_t map : maps) EXPECT_EQ(DS_MapTable.Get(map), nullptr) << "each message's map is destroyed after it";
}

TEST_F(SequenceEvents, OnlyTheFirstKeyOfTheChannelMapSpeaksAndAMessageWithoutTextIsZero) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddMessages(sequence, {{"zero"}, {"one"}});
    CSequence* untold = NewSequence(60, SEQUENCE_LOOP);
    AddMessages(untold, {{nullptr}});
    const int32_t listener = Create(0)->id;
    for (CSequence* placed : {sequence, untold}) Place(placed);
    // The key in the first occupied slot of the channel map.
    std::string first;
    // The order of a hash map's slots need not follow the channel numbers, so the expected text is
    // read from the map and not assumed to be that of channel 0.
    Keyframe_As<CMessageEventKey>(sequence->messageEvents->keyframes[0])->channels->ForEach([&](auto& slot) {
        if (first.empty()) first = slot.value->events[0];
    });
    g_SequenceManager.UpdateRoom(Run_Room);
    // The null text arrives as the number 0, which ReadMap writes as "0". One line per sequence
    // also shows that the other channel stayed silent.
    const std::vector<std::string> expected = {"listener " + std::to_string(listener) + " " + first,
                                               "listener " + std::to_string(listener) + " 0"};
    EXPECT_EQ(s_log, expected);
}

TEST_F(SequenceEvents, AnInstanceMadeByTheBroadcastWaitsForTheNextMessage) {
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddMessages(sequence, {{"one", "two"}});
    Place(sequence);
    const int32_t listener = Create(0)->id;
    int32_t made = -1;
    actions[kListenerBroadcast] = [&](TVObjectBase* self) {
        Log("listener", self);
        // The guard makes one instance during "one" and none later. The new instance misses "one",
        // although it exists before that round ends, and is in the list for "two", which gives
        // three lines in all.
        if (made == -1) made = Create(0)->id;
    };
    g_SequenceManager.UpdateRoom(Run_Room);
    const std::vector<std::string> expected = {"listener " + std::to_string(listener) + " one",
                                               "listener " + std::to_string(listener) + " two",
                                               "listener " + std::to_string(made) + " two"};
    EXPECT_EQ(s_log, expected);
}

TEST_F(SequenceEvents, StepMethodsRunOnPlayingInstancesOnly) {
    CSequence* methods = WithMethods<kStep, kBeginStep, kEndStep, kAsync>();
    CSequence* numeric = NewSequence(60, SEQUENCE_LOOP);
    // A member with the right name but a number for its value is not a method, and the step event
    // must pass over it.
    numeric->AddReal(kStep, 3.0, 0);
    CLayerSequenceElement* playing = Place(methods);
    CLayerSequenceElement* paused = Place(methods);
    CLayerSequenceElement* finished = Place(methods);
    Place(numeric);
    // The paused and the finished instance share the playing one's sequence and methods, so their
    // state alone keeps them out of the log.
    InstanceOf(paused)->paused = 1;
    InstanceOf(finished)->finished = 1;
    const std::string id = std::to_string(InstanceOf(playing)->id);
    // A null member marks an event that sequences have no method for, and the log must then stay
    // empty.
    const struct {
        int32_t type, subtype;
        const char* member;
    } cases[] = {
        {3, 0, kStep}, {3, 1, kBeginStep}, {3, 2, kEndStep}, {7, 75, kAsync}, {3, 3, nullptr}, {7, 0, nullptr}, {0, 0, nullptr},
    };
    for (const auto& c : cases) {
        s_log.clear();
        g_SequenceManager.PerformEvent(Run_Room, c.type, c.subtype);
        const std::vector<std::string> expected =
            c.member ? std::vector<std::string>{std::string(c.member) + " " + id + " -"} : std::vector<std::string>{};
        EXPECT_EQ(s_log, expected) << c.type << "/" << c.subtype;
    }
    // Without a room there is nothing to walk; the call only has to return.
    g_SequenceManager.PerformEvent(nullptr, 3, 0);
}

TEST_F(SequenceEvents, TheAsyncDispatchReachesTheSequencesFirstAndOnlyForItsOwnSubtypes) {
    CLayerSequenceElement* element = Place(WithMethods<kAsync, kBroadcast>());
    const int32_t listener = Create(0)->id;
    // Subtype 76 is in the list although both the sequence and the listener handle broadcasts: the
    // async dispatch must refuse it, return false and run neither.
    for (int32_t subtype : {65, 76, 77, 78, 79}) {
        EXPECT_FALSE(Async_FireEvent(subtype)) << subtype;
        EXPECT_TRUE(s_log.empty()) << subtype;
    }
    // True reports that the subtype was accepted. The sequence's method comes before the
    // instance's handler, and both log "-" because no message map is set.
    EXPECT_TRUE(Async_FireEvent(75));
    const std::vector<std::string> expected = {std::string(kAsync) + " " + std::to_string(InstanceOf(element)->id) + " -",
                                               "listener async " + std::to_string(listener) + " -"};
    EXPECT_EQ(s_log, expected);
}

}  // namespace
