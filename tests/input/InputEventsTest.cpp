#include "core/GameWorld.h"

#include "core/frame/Window.h"
#include "core/instances/InstanceCommands.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "input/InputHooks.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/KeyboardEvents.h"
#include "input/MouseEvents.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using world::ObjectOf;
using world::RoomOf;

// A room whose window shows it one to one; each frame runs the input update and both passes.
class InputEventsTest : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // Sprite 0: an 11 x 11 box, which the mouse events test the mouse's position against;
        // sprite 1: the same box with a precise mask of its top row only (plain records, as the
        // world reads the header as a version-1 game's).
        extraChunks = [](datafile::DataFileWriter& writer) {
            datafile::SpriteDef box;
            box.name = "spr_box";
            box.width = box.height = 11;
            box.bboxRight = box.bboxBottom = 10;
            box.extended = false;
            datafile::SpriteDef row = box;
            row.name = "spr_row";
            row.collisionKind = 1;
            row.masks = {std::vector<uint8_t>(2 * 11, 0)};
            row.masks[0][0] = row.masks[0][1] = 0xFF;
            datafile::WriteSprites(writer, {box, row}, false);
        };
        IO_Init();
        IO_Update();  // the first poll seeds the pending side
        Window_State.exists = true;
    }
    void TearDown() override {
        IO_Shutdown();
        Window_State = WindowState();
        GameWorld::TearDown();
    }

    void StartRoom() {
        Start();
        Window_State.clientWidth = Run_Room->width;
        Window_State.clientHeight = Run_Room->height;
    }

    // Instance 100001 covers (0, 0)-(10, 10), instance 100002 (100, 100)-(110, 110).
    static void PlaceBoxes() {
        for (int32_t i = 0; i < 2; ++i) {
            if (CInstance* instance = Instance_FindById(100001 + i)) instance->SetPosition(float(100 * i), float(100 * i));
        }
    }

    // The object wearing the box sprite.
    static datafile::ObjectDef Boxed(datafile::ObjectDef object) {
        object.sprite = 0;
        return object;
    }

    // The handlers that ran in one frame, as "code:instance" sorted, instances counted from 1.
    std::string Frame() {
        calls.clear();
        IO_Update();
        KeyboardEvents_Dispatch();
        MouseEvents_Dispatch();
        std::vector<std::string> ran;
        for (const world::Call& call : calls)
            ran.push_back(std::to_string(call.code) + ":" + std::to_string(static_cast<CInstance*>(call.self)->id - 100000));
        std::sort(ran.begin(), ran.end());
        std::string text;
        for (const std::string& entry : ran) text += (text.empty() ? "" : " ") + entry;
        return text;
    }
};

TEST_F(InputEventsTest, ButtonEventsRunUnderTheMouseOrOnAllInTheirFrames) {
    ASSERT_TRUE(Load({Boxed(ObjectOf("clicker", {{6, 0, 0}, {6, 50, 1}, {6, 4, 2}, {6, 12, 3}, {6, 53, 4}, {6, 3, 5},
                                                 {6, 7, 6}, {6, 56, 7}}))},
                     {RoomOf({0, 0})}));
    StartRoom();
    PlaceBoxes();
    IO_OnMouseMove(5, 5);
    EXPECT_EQ(Frame(), "5:1") << "No Button under the mouse only";
    IO_OnMouseDown(1, 5, 5);
    EXPECT_EQ(Frame(), "0:1 1:1 1:2 2:1 3:1 3:2 4:1 4:2") << "held, pressed, any pressed, global forms";
    EXPECT_EQ(Frame(), "0:1 1:1 1:2") << "held only";
    IO_OnMouseUp(1, 5, 5);
    EXPECT_EQ(Frame(), "5:1 6:1 7:1 7:2") << "released, and no button again";
    EXPECT_EQ(Frame(), "5:1");

    Window_State.exists = false;
    EXPECT_EQ(Frame(), "") << "no mouse events without a window";
}

TEST_F(InputEventsTest, ThePreciseMaskNotTheBoxDecidesWhatIsUnderTheMouse) {
    datafile::ObjectDef row = ObjectOf("row", {{6, 0, 0}});
    row.sprite = 1;
    ASSERT_TRUE(Load({row}, {RoomOf({0})}));
    StartRoom();
    PlaceBoxes();
    IO_OnMouseMove(5, 5);
    IO_OnMouseDown(1, 5, 5);
    EXPECT_EQ(Frame(), "") << "inside the box, outside the mask";
    IO_OnMouseMove(5, 0);
    EXPECT_EQ(Frame(), "0:1") << "on the mask's row";
}

TEST_F(InputEventsTest, EnterAndLeaveFireOnceEachTime) {
    ASSERT_TRUE(Load({Boxed(ObjectOf("hover", {{6, 10, 8}, {6, 11, 9}}))}, {RoomOf({0})}));
    StartRoom();
    PlaceBoxes();
    IO_OnMouseMove(50, 50);
    EXPECT_EQ(Frame(), "9:1") << "a new instance not under the mouse has just left";
    EXPECT_EQ(Frame(), "");
    IO_OnMouseMove(5, 5);
    EXPECT_EQ(Frame(), "8:1");
    EXPECT_EQ(Frame(), "");
    IO_OnMouseMove(50, 50);
    EXPECT_EQ(Frame(), "9:1");
    EXPECT_EQ(Frame(), "");
}

TEST_F(InputEventsTest, KeyEventsSkipInstancesMadeInTheirDispatchAndNoKeyRunsEveryIdleFrame) {
    ASSERT_TRUE(Load({ObjectOf("keys", {{5, 0, 9}, {9, 0, 10}, {5, 'A', 11}, {9, 'A', 12}, {10, 'A', 13},
                                        {5, 1, 14}})},
                     {RoomOf({0})}));
    StartRoom();
    actions[12] = [](TVObjectBase*) { Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr); };
    EXPECT_EQ(Frame(), "10:1 9:1");
    EXPECT_EQ(Frame(), "10:1 9:1") << "every frame without a key";
    IO_OnKeyDown('A', false);
    const std::string pressed = Frame();
    EXPECT_EQ(std::count(pressed.begin(), pressed.end(), ' ') + 1, 4) << pressed;
    EXPECT_EQ(pressed.find("12:"), pressed.rfind("12:")) << "the new instance misses the press it was made in";
    EXPECT_NE(pressed.find("14:"), pressed.rfind("14:")) << "but takes part in the later any-key dispatch";
    IO_OnKeyUp('A');
    const std::string released = Frame();
    EXPECT_NE(released.find("13:"), std::string::npos);
    EXPECT_EQ(released.find("11:"), std::string::npos) << "released is not held";
}

// The keyboard events of one frame in the order they ran, as k (keyboard), p (press) or r (release)
// and the key; 0 is no key and 1 any key.
std::string KeyEventsInOrder(const std::vector<world::Call>& calls) {
    std::string text;
    for (const world::Call& call : calls) {
        const char kind = call.eventType == 5 ? 'k' : call.eventType == 9 ? 'p' : 'r';
        text += (text.empty() ? "" : " ") + std::string(1, kind) + std::to_string(call.eventNumber);
    }
    return text;
}

TEST_F(InputEventsTest, KeyEventsRunInKeyOrderWhateverKeysAreDownOrChange) {
    // Keys in the first run of eight (9), one run (65, 66) and a late one (120); code 1 is 65's own.
    std::vector<datafile::EventDef> events;
    for (int32_t type : {5, 9, 10}) {
        for (int32_t key : {0, 1, 9, 65, 66, 120}) events.push_back({type, key, type == 5 && key == 65 ? 1 : 0});
    }
    ASSERT_TRUE(Load({ObjectOf("keys", events)}, {RoomOf({0})}));
    StartRoom();
    const struct {
        std::vector<int32_t> down, up;  // before the frame; down then up
        bool clearLater;                // 65's keyboard event clears 66 and 120
        const char* ran;
    } frames[] = {
        {{}, {}, false, "k0 p0 r0"},
        {{120, 66, 65, 9}, {}, false, "k9 p9 k65 p65 k66 p66 k120 p120 k1 p1 r0"},
        {{}, {}, false, "k9 k65 k66 k120 k1 p0 r0"},
        {{}, {66}, false, "k9 k65 r66 k120 k1 p0 r1"},
        {{66}, {66}, false, "k9 k65 k66 p66 r66 k120 k1 p1 r1"},
        {{66}, {}, true, "k9 k65 k1 p0 r0"},
        {{}, {9, 65}, false, "r9 r65 k0 p0 r1"},
        {{}, {}, false, "k0 p0 r0"},
    };
    for (const auto& frame : frames) {
        for (int32_t key : frame.down) IO_OnKeyDown(key, false);
        for (int32_t key : frame.up) IO_OnKeyUp(key);
        actions[1] = [&frame](TVObjectBase*) {
            if (!frame.clearLater) return;
            IO_ClearKey(66);
            IO_ClearKey(120);
        };
        Frame();
        EXPECT_EQ(KeyEventsInOrder(calls), frame.ran);
    }
}

// Key codes past 128 (the extended keys and the OEM keys) have events like any other.
TEST_F(InputEventsTest, KeysPastOneHundredTwentyEightRaiseTheirEvents) {
    std::vector<datafile::EventDef> events;
    for (int32_t type : {5, 9, 10}) {
        for (int32_t key : {129, 200, 255}) events.push_back({type, key, 0});
    }
    ASSERT_TRUE(Load({ObjectOf("keys", events)}, {RoomOf({0})}));
    StartRoom();
    for (int32_t key : {129, 200, 255}) IO_OnKeyDown(key, false);
    Frame();
    EXPECT_EQ(KeyEventsInOrder(calls), "k129 p129 k200 p200 k255 p255");
    for (int32_t key : {129, 200, 255}) IO_OnKeyUp(key);
    Frame();
    EXPECT_EQ(KeyEventsInOrder(calls), "r129 r200 r255");
}

}  // namespace
