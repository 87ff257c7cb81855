/*
 * Checks gesture recognition from raw touches to script events, on a clock the test steps itself.
 * Touch and Lift set a finger's state, Frame advances the clock, updates input and dispatches
 * events, and the handlers append each event with a copy of its map to seen. The tests then search
 * that list, mostly through the watcher's global events. Game settings must be changed before or
 * after StartWatched but after SetUp, which resets them. The last test needs no game and calls the
 * setting functions straight from their table.
 */
#include "core/GameWorld.h"
#include "core/frame/Window.h"
#include "core/objects/EventData.h"
#include "core/instances/InstanceCommands.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "input/GestureBuiltins.h"
#include "input/GestureSettings.h"
#include "input/Gestures.h"
#include "input/InputHooks.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/MouseEvents.h"
#include "input/TouchHistory.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/threads/Timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using world::ObjectOf;
using world::RoomAt;

// A global handler's subtype is the gesture kind plus 64, so subtype % 64 gives the kind for both
// sorts of handler: 0 and 64 are both a tap.
constexpr int32_t kGesture = 13, kGlobal = 64;
// One frame at 60 frames a second, in microseconds.
constexpr int64_t kFrame = 16667;
// Indexed by gesture kind, so the order must follow the subtype numbers.
const char* const kKindNames[] = {"tap",         "double tap", "drag start", "dragging", "drag end",
                                  "flick",       "pinch start", "pinch in",  "pinch out", "pinch end",
                                  "rotate start", "rotating",  "rotate end"};

// The fake clock in microseconds. It is a global because the timing device is given a plain
// function, which has no fixture to read from.
int64_t s_now = 0;
int64_t ReadClock() { return s_now; }

// One gesture event as a handler saw it.
struct Seen {
    int32_t frame;
    int32_t subtype;
    int32_t instance;  // counted from 1
    int32_t map;       // event_data during the event
    std::map<std::string, double> data;
    // A missing key gives NAN, which equals nothing, so an EXPECT_EQ on an absent entry fails
    // instead of matching a default such as 0.
    double Get(const char* key) const {
        const auto found = data.find(key);
        return found == data.end() ? NAN : found->second;
    }
    std::string Kind() const { return kKindNames[subtype % kGlobal]; }
};

// Copies the entries so that they can still be examined after the map is freed. An unknown handle
// gives an empty result, and keys that are not strings are left out.
std::map<std::string, double> ReadMap(int32_t handle) {
    std::map<std::string, double> entries;
    if (const CDS_Map* map = DS_MapTable.Get(handle)) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) == VALUE_STRING) entries[entry->key.str->text] = entry->value.real;
        });
    }
    return entries;
}

// A version-2 game whose objects handle gesture events; frames run on a stepped clock at the
// display's default 96 dots per inch (0.1 inch is 9.6 pixels), fingers are touch devices 1-9.
class GesturesTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // Other games of this process may have counted their gesture handlers already.
        Gesture_Shutdown();
        // Starts away from zero, so that a time of 0 can't be mistaken for a moment in the test.
        s_now = 1000000;
        Timing_SetDevice({ReadClock, nullptr});
        g_GestureSettings = GestureSettings();
        // Clears contacts left pending by earlier tests before input starts, so that no finger
        // appears to be down in the first frame.
        std::memset(IO_State.pending.contact, 0, sizeof IO_State.pending.contact);
        std::memset(IO_State.pending.contactAtPoll, 0, sizeof IO_State.pending.contactAtPoll);
        IO_Init();
        IO_Update();
        Window_State.exists = true;
        // Stored now but run when the game is loaded, so it has to be set before StartWatched.
        extraChunks = [](datafile::DataFileWriter& writer) {
            // A 20 x 20 box: what lies under a gesture is tested against it; and the same box with
            // a precise mask of its top row only.
            datafile::SpriteDef box;
            box.name = "spr_box";
            // The bounding box edges are inclusive: 0 to 19 covers the 20 pixels.
            box.width = box.height = 20;
            box.bboxRight = box.bboxBottom = 19;
            box.extended = false;
            datafile::SpriteDef row = box;
            row.name = "spr_row";
            row.collisionKind = 1;
            // A mask row stores one bit per pixel in whole bytes: 20 pixels need 3 bytes, so 20
            // rows take 60. Filling the first 3 bytes makes row 0 solid and leaves the rest empty.
            constexpr size_t kRowBytes = 3;
            row.masks = {std::vector<uint8_t>(kRowBytes * 20, 0)};
            for (size_t i = 0; i < kRowBytes; ++i) row.masks[0][i] = 0xFF;
            datafile::WriteSprites(writer, {box, row}, false);
        };
        // Every handler code gets the same recorder, so whichever handler runs, the event ends up
        // in seen.
        for (int code = 0; code < world::kHandlerCount; ++code) {
            actions[code] = [this](TVObjectBase* self) {
                const world::Call& call = calls.back();
                // Instance ids count up from 100001, so subtracting 100000 makes the first
                // instance 1. The map is copied here, while event_data still names it.
                seen.push_back({frame, call.eventNumber, static_cast<CInstance*>(self)->id - 100000, Event_DataMap,
                                ReadMap(Event_DataMap)});
                // Runs after the event is recorded, so a test can change the world in the middle
                // of a dispatch without losing the record.
                if (onEvent) onEvent(seen.back());
            };
        }
    }
    void TearDown() override {
        Gesture_Shutdown();
        // Lifts the fingers a test may have left down and runs one update to take that in before
        // input shuts down; a contact would otherwise carry over to the next test.
        for (int32_t device = 1; device < IO_DEVICE_COUNT; ++device) IO_OnTouch(device, 0, 0, false);
        IO_Update();
        IO_Shutdown();
        Window_State = WindowState();
        g_GestureSettings = GestureSettings();
        // Takes the fake clock out again, so that later tests in the process don't run on stopped
        // time.
        Timing_SetDevice({nullptr, nullptr});
        GameWorld::TearDown();
    }

    // A watcher with a global handler of every kind, a boxed pad at (x, y) with instance handlers
    // of every kind, and a pad at (200, 100) held by its top row only, with the same handlers.
    void StartWatched(int32_t padX = 1000, int32_t padY = 1000) {
        // The two lists differ in their subtypes: the watcher handles kinds from 64 up, and the
        // pads handle the plain kinds, which need the gesture to be on the instance.
        std::vector<datafile::EventDef> global, own;
        for (int32_t kind = 0; kind < GESTURE_EVENT_KINDS; ++kind) {
            global.push_back({kGesture, kGlobal + kind, 0});
            own.push_back({kGesture, kind, 1});
        }
        datafile::ObjectDef pad = ObjectOf("pad", own);
        // Sprite numbers follow the order in which SetUp writes them: 0 is the full box, 1 the top
        // row.
        pad.sprite = 0;
        datafile::ObjectDef rowPad = ObjectOf("row_pad", own);
        rowPad.sprite = 1;
        // Placement order fixes the numbers used in the tests: the watcher is 1, the pad 2 and the
        // row pad 3. The default position keeps the pad far from touches near the origin.
        ASSERT_TRUE(Load({ObjectOf("watcher", global), pad, rowPad},
                         {RoomAt({{0, 0, 0}, {1, padX, padY}, {2, 200, 100}})}));
        Start();
    }

    // The clock moves first, so the update sees 16667 microseconds since the last one. Recognition
    // happens in the update and handlers run in the dispatch, both under the same frame number.
    void Frame() {
        s_now += kFrame;
        ++frame;
        IO_Update();
        MouseEvents_Dispatch();
    }
    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) Frame();
    }

    // The global events seen, as "kind" texts in order.
    std::vector<std::string> Kinds(int32_t fromFrame = 0) const {
        // Counts the global events alone; a gesture on a pad would otherwise appear twice, once
        // for the pad and once for the watcher.
        std::vector<std::string> kinds;
        for (const Seen& s : seen)
            if (s.subtype >= kGlobal && s.frame >= fromFrame) kinds.push_back(s.Kind());
        return kinds;
    }
    // The pointer leads into seen, so use it before another Frame or a clear: adding an event can
    // move the storage.
    const Seen* First(const char* kind) const {
        for (const Seen& s : seen)
            if (s.subtype >= kGlobal && s.Kind() == kind) return &s;
        return nullptr;
    }

    // Counts calls to Frame, so the first is frame 1. Clearing seen does not reset it, which is
    // why tests with several cases compare against a saved number.
    int32_t frame = 0;
    std::vector<Seen> seen;
    std::function<void(const Seen&)> onEvent;
};

// Calling this again for a finger that is already down moves it. The change is noticed at the next
// Frame.
void Touch(int32_t device, int32_t x, int32_t y) { IO_OnTouch(device, x, y, true); }
void Lift(int32_t device, int32_t x, int32_t y) { IO_OnTouch(device, x, y, false); }

TEST_F(GesturesTest, ATapThenASecondPressNearAndSoonIsADoubleTap) {
    StartWatched();
    Touch(1, 100, 100);
    Frames(2);
    Lift(1, 100, 100);
    Frame();
    ASSERT_EQ(Kinds(), (std::vector<std::string>{"tap"})) << "posted in the frame the release is seen";
    EXPECT_EQ(seen[0].frame, 3);
    EXPECT_EQ(seen[0].Get("tapcount"), 1);
    EXPECT_EQ(seen[0].Get("rawposX"), 100);
    EXPECT_EQ(seen[0].Get("touch"), 1);

    Touch(1, 105, 100);  // 5 pixels: nearer than 0.1 inch
    Frame();
    Lift(1, 105, 100);
    Frame();
    EXPECT_EQ(Kinds(5), (std::vector<std::string>{"tap", "double tap"}));
    // The double tap is the last entry and the tap that completed it comes just before. The pads
    // are out of reach, so no instance events lie between them.
    const Seen* second = &seen[seen.size() - 2];
    EXPECT_EQ(second->Get("tapcount"), 2);
    Frames(10);
    EXPECT_EQ(Kinds(6).size(), 0u) << "nothing more once the double-tap time has run out";
}

TEST_F(GesturesTest, WithoutTapCountingASingleTapWaitsOutTheDoubleTapTime) {
    // Without counting, a tap can't be reported until it is certain that no second one follows, so
    // the event is delayed.
    g_GestureSettings.tapCount = false;
    StartWatched();
    Touch(1, 100, 100);
    Frame();
    Lift(1, 100, 100);
    Frame();  // frame 2: the release is seen and the tap starts waiting
    // Five frames are 83335 microseconds, short of the 100000 allowed; the sixth makes 100002.
    Frames(5);
    EXPECT_TRUE(Kinds().empty()) << "5 frames are 0.083 s";
    Frame();
    ASSERT_EQ(Kinds(), (std::vector<std::string>{"tap"})) << "the sixth frame passes 0.1 s";
    EXPECT_EQ(seen[0].Get("tapcount"), 1);
}

TEST_F(GesturesTest, APressHeldPastTheDragTimeStartsADragAtThePress) {
    StartWatched();
    Touch(1, 50, 60);
    // The press is seen in the first of these frames, so 9 frames or 150003 microseconds have
    // passed at the end. One more gives 166670, past the 160000 limit.
    Frames(10);
    EXPECT_TRUE(Kinds().empty()) << "9 frames after the press are within 0.16 s";
    Frame();
    ASSERT_EQ(Kinds(), (std::vector<std::string>{"drag start"}));
    EXPECT_EQ(seen[0].Get("rawposX"), 50);
    EXPECT_EQ(seen[0].Get("rawposY"), 60);
}

TEST_F(GesturesTest, ADragReleasedFastIsAFlick) {
    struct Case {
        const char* name;
        // Speed is pixels a frame times 60 frames, divided by 96 pixels an inch: 5 gives 3.125 and
        // 1 gives 0.625 inches a second.
        int32_t step;  // pixels a frame
        std::vector<std::string> end;
        double isFlick;
    };
    const Case cases[] = {
        {"5 pixels a frame is 3.1 inches a second", 5, {"drag end", "flick"}, 1},
        {"1 pixel a frame is 0.6 inches a second", 1, {"drag end"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game is loaded for the first case and reused for the second, so the record has to be
        // cleared each time.
        if (!Run_Room) StartWatched();
        seen.clear();
        int32_t x = 10;
        Touch(1, x, 100);
        Frame();
        for (int32_t i = 0; i < 15; ++i) {
            x += c.step;
            Touch(1, x, 100);
            Frame();
        }
        // The drag start reports where the finger went down, 10, although it has moved since. The
        // -1 stands for a missing event, so the check fails without following a null pointer.
        EXPECT_EQ(First("drag start") ? First("drag start")->Get("rawposX") : -1, 10);
        EXPECT_NE(First("dragging"), nullptr);
        // Frame raises the counter before anything is dispatched, so the release is seen under the
        // next number.
        const int32_t releaseFrame = frame + 1;
        Lift(1, x, 100);
        Frame();
        EXPECT_EQ(Kinds(releaseFrame), c.end);
        const Seen* end = First("drag end");
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->Get("isflick"), c.isFlick);
        Frame();
    }
}

TEST_F(GesturesTest, FingersMovingApartStartAPinchThatPinchesOut) {
    StartWatched();
    Touch(1, 100, 100);
    Touch(2, 196, 100);  // one inch apart
    Frame();
    for (int32_t step = 1; step <= 4; ++step) {
        // Each step widens the gap by 10 pixels, from 96 to 136 after four, with the midpoint
        // staying at x 148.
        Touch(1, 100 - 5 * step, 100);
        Touch(2, 196 + 5 * step, 100);
        Frame();
    }
    const Seen* start = First("pinch start");
    ASSERT_NE(start, nullptr);
    // The start is the reference for the gesture, so its scale is exactly 1; later events measure
    // growth against earlier distances.
    EXPECT_EQ(start->Get("relativescale"), 1);
    const Seen* out = First("pinch out");
    ASSERT_NE(out, nullptr);
    EXPECT_GT(out->Get("relativescale"), 1);
    EXPECT_GT(out->Get("absolutescale"), 1);
    EXPECT_EQ(First("pinch in"), nullptr);
    Lift(2, 216, 100);
    Frame();
    EXPECT_NE(First("pinch end"), nullptr) << "a lifted finger ends the pinch";
}

TEST_F(GesturesTest, RotateEndTellsTheTurnSinceTheRotationStarted) {
    for (const double turn : {3.0, -3.0}) {
        SCOPED_TRACE(turn);
        if (!Run_Room) StartWatched();
        seen.clear();
        constexpr double kRadius = 96, kCentreX = 200, kCentreY = 200;
        // Angle 0 puts the second finger straight below the first, at (200, 296), because y points
        // down. Growing angles move it towards the right, so a positive turn is anticlockwise on
        // the screen. Positions are rounded to whole pixels: 3 degrees gives (205, 296).
        const auto Place = [&](double degrees) {
            const double radians = degrees * M_PI / 180;
            Touch(2, int32_t(std::lround(kCentreX + kRadius * std::sin(radians))),
                  int32_t(std::lround(kCentreY + kRadius * std::cos(radians))));
        };
        Touch(1, int32_t(kCentreX), int32_t(kCentreY));
        Place(0);
        Frames(12);  // still: a history longer than the rotate time
        double angle = 0;
        for (int32_t i = 0; i < 8; ++i) {
            angle += turn;
            Place(angle);
            Frame();
        }
        ASSERT_NE(First("rotate start"), nullptr);
        // Adds up the small turns reported one by one, to compare with the single total that the
        // end event carries.
        double rotating = 0;
        for (const Seen& s : seen)
            if (s.subtype >= kGlobal && s.Kind() == "rotating") rotating += s.Get("relativeangle");
        Lift(2, 0, 0);
        Lift(1, 0, 0);
        Frame();
        const Seen* end = First("rotate end");
        ASSERT_NE(end, nullptr);
        const double absolute = end->Get("absoluteangle");
        EXPECT_NEAR(absolute, rotating, 1e-3) << "the sum of the rotating events";
        // The fingers turn 24 degrees in all, in 8 steps of 3. The part made before the rotation
        // was recognised is left out, so the reported total is smaller.
        EXPECT_LT(std::fabs(absolute), std::fabs(angle)) << "without the turn before it was recognised";
        EXPECT_GT(absolute * turn, 0) << "the sign follows the direction";
        // Lets frames pass with both fingers up, so the next direction begins as a new gesture.
        Frames(2);
    }
}

TEST_F(GesturesTest, EventsReachTheInstanceUnderThemAndEveryGlobalHandler) {
    StartWatched(100, 100);  // the pad covers (100, 100)-(119, 119)
    struct Case {
        const char* name;
        int32_t x, y;
        std::vector<int32_t> tapped;  // instances counted from 1; the watcher is 1
    };
    // The last two cases touch the same column of the row pad. Both lie inside its bounding box,
    // but y 100 is on the solid row and y 110 is not, so the second reaches the watcher alone.
    const Case cases[] = {
        {"on the pad", 110, 110, {1, 2}},
        {"beside the pad", 130, 110, {1}},
        {"on the row pad's top row", 210, 100, {1, 3}},
        {"inside the row pad's box, off its mask", 210, 110, {1}},
    };
    for (const Case& c : cases) {
        seen.clear();
        Touch(1, c.x, c.y);
        Frame();
        Lift(1, c.x, c.y);
        Frame();
        std::vector<int32_t> tapped;
        for (const Seen& s : seen) {
            EXPECT_EQ(s.subtype % kGlobal, 0) << c.name << ": a tap";
            EXPECT_EQ(s.subtype, s.instance == 1 ? kGlobal : 0) << c.name << ": pads by their own event, the watcher by the global";
            tapped.push_back(s.instance);
        }
        // Sorted because the test is about who receives the tap, not in which order.
        std::sort(tapped.begin(), tapped.end());
        EXPECT_EQ(tapped, c.tapped) << c.name;
        // Ten frames are about 0.167 seconds, past the 0.1 second double-tap time, so the next
        // case starts with a fresh single tap.
        Frames(10);
    }
    EXPECT_EQ(Event_DataMap, -1) << "event_data names no map after the events";
}

TEST_F(GesturesTest, AnInstanceDestroyedByAnEarlierEventIsSkipped) {
    StartWatched(100, 100);
    onEvent = [](const Seen& s) {
        // The watcher's drag start destroys the pad before the pad's own drag events run.
        if (s.subtype == kGlobal + GESTURE_DRAG_START) Command_PositionDestroy(110, 110);
    };
    Touch(1, 110, 110);
    // Eleven frames hold the finger just past the drag time, which triggers the drag start and
    // with it the destruction.
    Frames(11);
    ASSERT_NE(First("drag start"), nullptr);
    Lift(1, 110, 110);
    Frame();
    ASSERT_NE(First("drag end"), nullptr) << "the watcher's";
    std::vector<std::string> padSaw;
    for (const Seen& s : seen)
        if (s.instance == 2) padSaw.push_back(s.Kind());
    // The drag start in whose dispatch the pad was destroyed is still recorded for it, but the
    // drag end of a later frame is not.
    EXPECT_EQ(padSaw, (std::vector<std::string>{"drag start"})) << "the drag end skips the destroyed pad";
}

TEST_F(GesturesTest, EventMapsLiveUntilTheNextUpdate) {
    StartWatched();
    Touch(1, 100, 100);
    Frame();
    Lift(1, 100, 100);
    Frame();
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].data.size(), 21u) << "the 20 entries of a one-finger event and the tap count";
    // Reads the map again after the dispatch has finished and compares it with the copy made
    // inside the handler.
    EXPECT_EQ(ReadMap(seen[0].map), seen[0].data) << "the map outlives the dispatch";
    Frame();
    EXPECT_EQ(DS_MapTable.Get(seen[0].map), nullptr) << "the next update frees it";
}

TEST_F(GesturesTest, NoTouchIsFollowedInAGameWithoutGestureHandlers) {
    // The object has one handler, of another event type, so no gesture handler is counted when the
    // game loads.
    ASSERT_TRUE(Load({ObjectOf("plain", {{6, 0, 0}})}, {RoomAt({{0, 0, 0}})}));
    Start();
    Touch(1, 10, 10);
    Frames(3);
    // The finger is down for three frames and yet no touch record exists: following is switched
    // off as a whole, not just the events.
    EXPECT_TRUE(TouchList_Records().empty());
    Lift(1, 10, 10);
    Frame();
    EXPECT_TRUE(seen.empty());
}

TEST(GestureBuiltinsTest, SettersAndGettersRoundTripInSeconds) {
    // Looks the functions up by name in the builtin table, so the test covers the registration as
    // well as the functions.
    const auto Find = [](const char* name) {
        for (const BuiltinFunctionRecord& record : Gesture_Builtins)
            if (std::strcmp(record.name, name) == 0) return record.function;
        ADD_FAILURE() << name;
        return BuiltinFunction(nullptr);
    };
    struct Case {
        const char* setter;
        const char* getter;
        double value, read;
    };
    // Times are kept in whole microseconds, with the fraction cut off: 0.0000019 seconds is 1.9
    // microseconds, is stored as 1 and reads back as 0.000001.
    const Case cases[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.25, 0.25},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.0000019, 0.000001},
        {"gesture_flick_speed", "gesture_get_flick_speed", 3, 3},
        {"gesture_tap_count", "gesture_get_tap_count", 0, 0},
    };
    for (const Case& c : cases) {
        // Starts each case from the defaults, so a value can't come from the case before.
        g_GestureSettings = GestureSettings();
        RValue arg, result;
        Value_InitReal(&arg, c.value);
        Value_InitReal(&result, 0);
        Find(c.setter)(result, nullptr, nullptr, 1, &arg);
        Find(c.getter)(result, nullptr, nullptr, 0, nullptr);
        EXPECT_DOUBLE_EQ(result.real, c.read) << c.setter;
    }
    g_GestureSettings = GestureSettings();
}

}  // namespace
