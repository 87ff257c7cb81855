/*
 * Drives the gamepad script functions end to end against virtual controllers. A test calls Init to
 * create the slots, Plug or Unplug to change the devices and send the window's message, and Frame
 * to poll, after which it reads the results through script calls and Events. A change shows up
 * only after a Frame, so the order Init, Plug, Frame, check matters. Slots, window focus, runner
 * settings and the async queue are process-wide, which is why TearDown puts them back between
 * tests.
 */
#include "core/BuiltinWorld.h"

#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/startup/RunnerSettings.h"
#include "input/GamepadDevice.h"
#include "input/Gamepads.h"
#include "input/InputUpdate.h"
#include "network/AsyncRequest.h"
#include "platform/gamepad/VirtualPads.h"
#include "runtime/ReportCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::VirtualPadKind;
using Event = std::pair<std::string, int>;

// Gives a non-string answer a visible marker, so that a check against "" fails instead of passing
// by accident. A string value without text counts as empty.
std::string StringOf(const RValue& answer) {
    if (Value_Kind(&answer) != VALUE_STRING) return "(not a string)";
    return answer.str && answer.str->text ? answer.str->text : "";
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Script codes for buttons. The trigger is listed here because the tests read it as a button with
// an analogue value, not as an axis.
constexpr double kFace1 = 32769, kPadUp = 32781, kLeftTrigger = 32775;
constexpr double kLeftH = 32785, kLeftV = 32786;

// The pad slots as window creation sets them up, with virtual controllers plugged in through the
// window's device-change message and read by the frame's input update.
class GamepadTest : public world::BuiltinWorld {
protected:
    // The base class must be set up before a game can be loaded, and a small game must be running
    // before script functions are called. Focus is set by hand because input updates skip the pads
    // of an unfocused window, and no real window exists here to gain it.
    void SetUp() override {
        BuiltinWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {world::RoomOf({0})}));
        Start();
        ASSERT_TRUE(Gamepad_IsSupported());
        Window_State.focus = true;
        // Only the pads' own events are left to look at.
        Async_DiscardRequests();
    }
    // Detaches the virtual devices before the slots are shut down, then restores the shared
    // globals. The base class goes last, mirroring SetUp.
    void TearDown() override {
        platform::VirtualPad_DetachAll();
        Gamepad_Shutdown();
        Window_State = WindowState();
        g_RunnerSettings.noDirectInput = false;
        Async_DiscardRequests();
        BuiltinWorld::TearDown();
    }

    // The flag has to be stored before the pool is created, since it decides how many slots there
    // are: 12 normally, 4 with noDirectInput set.
    void Init(bool noDirectInput = false) {
        g_RunnerSettings.noDirectInput = noDirectInput;
        Gamepad_CreateDirectInputPool();
        Gamepad_InitDirectInput();
    }
    // Attaches the device and tells the window about it. The slot is still unconnected on return;
    // the next Frame connects it and posts the discovery event. The returned id names the virtual
    // device, not the slot.
    int32_t Plug(VirtualPadKind kind) {
        const int32_t id = platform::VirtualPad_Attach(kind);
        EXPECT_GE(id, 0);
        DeviceChange();
        return id;
    }
    // The device goes first, so that it is already missing when the message is handled. The
    // "gamepad lost" event is expected after the following Frame.
    void Unplug(int32_t id) {
        platform::VirtualPad_Detach(id);
        DeviceChange();
    }
    void DeviceChange() { Window_Procedure(platform::WindowMessage::DeviceChange, 0, 0); }
    void Frame() { IO_Update(); }

    // The pad events posted since the last look, as (event_type, pad_index).
    std::vector<Event> Events() {
        // Walks the linked queue from its head, so events come out in queue order. Looking also
        // empties the queue, so two calls in a row return the same event only if it was posted
        // twice.
        std::vector<Event> events;
        for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next) {
            // The cast relies on the queue holding nothing but map events, which is why SetUp and
            // TearDown discard other requests.
            const auto* posted = static_cast<const AsyncMapEvent*>(record->userData);
            EXPECT_EQ(posted->subtype, 75);
            // The contents are read through the script function, as a game's async handler would
            // read them, and before the records are discarded below.
            const std::string type = Text("ds_map_find_value", posted->mapId, "event_type");
            events.emplace_back(type, int(CallWithText("ds_map_find_value", posted->mapId, "pad_index").real));
        }
        Async_DiscardRequests();
        return events;
    }
    std::string Text(const char* name, double first, const char* text) {
        const RValue& answer = CallWithText(name, first, text);
        return StringOf(answer);
    }
    // Builds a real and a string argument by hand, because the shorter Call overload used
    // elsewhere takes numbers alone. The vector is moved into the call.
    const RValue& CallWithText(const char* name, double first, const char* text) {
        std::vector<RValue> args(2);
        Value_InitReal(&args[0], first);
        Value_InitString(&args[1], text);
        return Call(name, nullptr, std::move(args));
    }
    std::string TextOf(const char* name, std::initializer_list<double> reals) {
        const RValue& answer = Call(name, reals);
        return StringOf(answer);
    }
};

TEST_F(GamepadTest, RegistersEveryNameInOrderWithOneColourFunction) {
    static constexpr Registration kNames[] = {
        {"gamepad_is_supported", 0}, {"gamepad_get_device_count", 0}, {"gamepad_is_connected", 1},
        {"gamepad_get_description", 1}, {"gamepad_get_button_threshold", 1}, {"gamepad_set_button_threshold", 2},
        {"gamepad_get_axis_deadzone", 1}, {"gamepad_set_axis_deadzone", 2}, {"gamepad_button_count", 1},
        {"gamepad_button_check", 2}, {"gamepad_button_check_pressed", 2}, {"gamepad_button_check_released", 2},
        {"gamepad_button_value", 2}, {"gamepad_axis_count", 1}, {"gamepad_axis_value", 2}, {"gamepad_hat_value", 2},
        {"gamepad_hat_count", 1}, {"gamepad_remove_mapping", 1}, {"gamepad_test_mapping", 2},
        {"gamepad_get_mapping", 1}, {"gamepad_get_guid", 1}, {"gamepad_set_vibration", 3},
        {"gamepad_add_hardware_mapping_from_string", 1}, {"gamepad_add_hardware_mapping_from_file", 1},
        {"gamepad_get_hardware_mappings", 0}, {"gamepad_set_color", 2}, {"gamepad_set_colour", 2},
        {"gamepad_set_option", 3}, {"gamepad_get_option", 2},
    };
    // The table's order is part of the check: inserting, dropping or moving a name fails here, as
    // does a changed argument count.
    ExpectRegisteredOnceInOrder(kNames);
    int32_t color = -1, colour = -1;
    ASSERT_TRUE(Code_Function_IndexOf("gamepad_set_color", &color));
    ASSERT_TRUE(Code_Function_IndexOf("gamepad_set_colour", &colour));
    // Both spellings must resolve to one function pointer, so the two can't drift apart in
    // behaviour.
    EXPECT_EQ(Builtin_Table.records[color].function, Builtin_Table.records[colour].function);
}

TEST_F(GamepadTest, WithNoPadEverySlotAnswersAsAbsent) {
    // Both configurations run in one test, so each round has to end with the shutdown below before
    // Init builds the next set of slots.
    for (bool noDirectInput : {false, true}) {
        Init(noDirectInput);
        EXPECT_EQ(Real("gamepad_get_device_count", {}), noDirectInput ? 4 : 12);
        Frame();
        // Empty slots, then slots that name no pad: NaN, negative, huge and one past the count.
        for (double slot : {0.0, 3.0, noDirectInput ? 3.0 : 11.0, kNaN, -5.0, 99999.0, noDirectInput ? 4.0 : 12.0}) {
            // Written as a negated range test so that NaN counts as bad: both comparisons are
            // false for NaN, and the negation turns that into true. Slot 11 is good among 12
            // slots, slot 12 is bad.
            const bool bad = !(slot >= 0 && slot < (noDirectInput ? 4 : 12));
            // An empty slot and a bad slot give the same zeros except for the button threshold: an
            // empty slot already holds the default 0.5, while a bad one has nothing to hold it.
            const RealAnswerCase kCases[] = {
                {"connected", "gamepad_is_connected", {slot}, 0},
                {"buttons", "gamepad_button_count", {slot}, 0},
                {"axes", "gamepad_axis_count", {slot}, 0},
                {"hats", "gamepad_hat_count", {slot}, 0},
                {"check", "gamepad_button_check", {slot, kFace1}, 0},
                {"pressed", "gamepad_button_check_pressed", {slot, kFace1}, 0},
                {"released", "gamepad_button_check_released", {slot, kFace1}, 0},
                {"button value", "gamepad_button_value", {slot, kFace1}, 0},
                {"axis value", "gamepad_axis_value", {slot, kLeftH}, 0},
                {"hat value", "gamepad_hat_value", {slot, 0}, 0},
                {"threshold", "gamepad_get_button_threshold", {slot}, bad ? 0 : 0.5},
                {"deadzone", "gamepad_get_axis_deadzone", {slot}, 0},
            };
            for (const RealAnswerCase& c : kCases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what << " " << slot;
            // The description is empty in both cases, whereas the GUID and mapping texts below
            // tell an empty slot from a bad index.
            EXPECT_EQ(TextOf("gamepad_get_description", {slot}), "") << slot;
            EXPECT_EQ(TextOf("gamepad_get_guid", {slot}), bad ? "device index out of range" : "none") << slot;
            EXPECT_EQ(TextOf("gamepad_get_mapping", {slot}), bad ? "device index out of range" : "no mapping") << slot;
        }
        EXPECT_EQ(Events(), std::vector<Event>{});
        Gamepad_Shutdown();
        EXPECT_EQ(Real("gamepad_get_device_count", {}), 0);
    }
}

TEST_F(GamepadTest, AnXboxPadTakesSlotZeroWithTheFixedLayout) {
    Init();
    const int32_t id = Plug(VirtualPadKind::Xbox);
    Frame();
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad discovered", 0}}));
    // Posts the discovery again for a pad that is already connected, without any device change.
    Gamepad_AnnounceAll();
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad discovered", 0}})) << "a restarted game hears again";
    EXPECT_EQ(Real("gamepad_is_connected", {0}), 1);
    EXPECT_EQ(TextOf("gamepad_get_description", {0}), "XInput STANDARD GAMEPAD");
    EXPECT_EQ(Real("gamepad_button_count", {0}), 16);
    EXPECT_EQ(Real("gamepad_axis_count", {0}), 4);

    // SDL's y axis points down, and so does the script's left vertical axis.
    platform::VirtualPad_SetAxis(id, platform::VirtualPad_XboxAxis("lefty"), 32767);
    Frame();
    EXPECT_GT(Real("gamepad_axis_value", {0, kLeftV}), 0.99);

    // Raw values are divided by 32768 and the range beyond the deadzone is stretched back to 0..1.
    // With a deadzone of 0.2, 19661 is about 0.6 and gives (0.6 - 0.2) / 0.8 = 0.5, while 3277 is
    // about 0.1 and falls inside. The sign is kept. Full deflection gives about 0.99996, hence the
    // tolerance.
    const struct {
        double raw;
        double expected;
    } kDeadzone[] = {{19661, 0.5}, {3277, 0}, {-19661, -0.5}, {32767, 1}};
    Call("gamepad_set_axis_deadzone", {0, 0.2});
    for (const auto& c : kDeadzone) {
        platform::VirtualPad_SetAxis(id, platform::VirtualPad_XboxAxis("leftx"), int32_t(c.raw));
        Frame();
        EXPECT_NEAR(Real("gamepad_axis_value", {0, kLeftH}), c.expected, 1e-4) << c.raw;
    }

    // A released trigger rests at -32768; these two raw positions give the bytes 127 and 128.
    const int32_t trigger = platform::VirtualPad_XboxAxis("lefttrigger");
    platform::VirtualPad_SetAxis(id, trigger, 0);
    Frame();
    EXPECT_DOUBLE_EQ(Real("gamepad_button_value", {0, kLeftTrigger}), 127.0 / 256);
    // 127 / 256 is about 0.496, just under the default threshold of 0.5, so the trigger has a
    // value but is not held.
    EXPECT_EQ(Real("gamepad_button_check", {0, kLeftTrigger}), 0);
    platform::VirtualPad_SetAxis(id, trigger, 200);
    Frame();
    EXPECT_DOUBLE_EQ(Real("gamepad_button_value", {0, kLeftTrigger}), 128.0 / 256);
    EXPECT_EQ(Real("gamepad_button_check", {0, kLeftTrigger}), 1) << "held from 128 with the default threshold";
    // Pressed is true here because the previous frame read the trigger as not held; it marks the
    // change, not the state.
    EXPECT_EQ(Real("gamepad_button_check_pressed", {0, kLeftTrigger}), 1);

    {
        // Collects what the runner reports while it is in scope, so the three rejected calls can
        // be counted by their messages.
        ReportCapture reports;
        Call("gamepad_set_axis_deadzone", {0, 1.5});
        Call("gamepad_set_axis_deadzone", {0, kNaN});
        Call("gamepad_set_button_threshold", {0, -0.1});
        int errors = 0;
        for (const std::string& line : reports.Lines()) {
            // Each find comparison adds 0 or 1. Two bad deadzones, one of them NaN, and one bad
            // threshold make 3.
            errors += line.find("Axis dead zone is outside the accepted range") != std::string::npos;
            errors += line.find("Button threshold is outside the accepted range") != std::string::npos;
        }
        EXPECT_EQ(errors, 3);
    }
    // Compared at float precision because 0.2 has no exact binary form; 0.5 on the next line has
    // one and can be compared exactly.
    EXPECT_FLOAT_EQ(Real("gamepad_get_axis_deadzone", {0}), 0.2f) << "the old deadzone stays";
    EXPECT_EQ(Real("gamepad_get_button_threshold", {0}), 0.5);

    // Motor strengths are brought into 0..1: 2 becomes 1, and NaN becomes 0 instead of being
    // passed on.
    Call("gamepad_set_vibration", {0, 2, kNaN});
    EXPECT_EQ(Gamepad_Get(0)->GetVibrationLeft(), 1);
    EXPECT_EQ(Gamepad_Get(0)->GetVibrationRight(), 0);
    Frame();

    Unplug(id);
    Frame();
    // The lost event still names the slot the pad had, so a game can match it to the earlier
    // discovery.
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad lost", 0}}));
    EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
    EXPECT_EQ(TextOf("gamepad_get_description", {0}), "");
}

// Game bindings pass slots and codes unchecked: nothing outside the pad's buttons and axes reads
// as one of them.
TEST_F(GamepadTest, CodesThatNameNothingReadNothing) {
    Init();
    const int32_t id = Plug(VirtualPadKind::Xbox);
    // Holds two buttons and pushes an axis fully, so that a bad code wrongly mapped onto one of
    // them would read as non-zero in the loop below.
    for (const char* button : {"a", "dpup"}) platform::VirtualPad_SetButton(id, platform::VirtualPad_XboxButton(button), true);
    platform::VirtualPad_SetAxis(id, platform::VirtualPad_XboxAxis("leftx"), 32767);
    Frame();
    // Fatal checks that the inputs really arrived; without them the zeros expected below would
    // prove nothing.
    ASSERT_EQ(Real("gamepad_button_check", {0, kPadUp}), 1);
    ASSERT_EQ(Real("gamepad_axis_value", {0, kLeftH}), 32767.0f / 32768.0f);
    // 32768 lies just below the first face button. 4294967296 is 2 to the 32nd, which would wrap
    // to 0 in a 32-bit conversion and read as raw button 0, the held pad up. 0x1000 + 99 is a
    // button read as an axis, with an index past the last button.
    for (double code : {99999.0, -5.0, kNaN, 32768.0, 32789.0, 4294967296.0, 0x1000 + 99.0}) {
        EXPECT_EQ(Real("gamepad_button_check", {0, code}), 0) << code;
        EXPECT_EQ(Real("gamepad_button_value", {0, code}), 0) << code;
        EXPECT_EQ(Real("gamepad_axis_value", {0, code}), 0) << code;
        EXPECT_EQ(Real("gamepad_hat_value", {0, code}), 0) << code;
    }
    // The code is valid and held on slot 0, so a bad slot that fell back to slot 0 would answer 1.
    for (double slot : {99999.0, -5.0, kNaN}) EXPECT_EQ(Real("gamepad_button_check", {slot, kPadUp}), 0) << slot;
    // Raw device codes still reach the layout: 0 is pad up, and 0x1000 + 12 reads button A as an axis.
    EXPECT_EQ(Real("gamepad_button_check", {0, 0}), 1);
    EXPECT_EQ(Real("gamepad_axis_value", {0, 0x1000 + 12}), 1);
}

TEST_F(GamepadTest, AGenericPadTakesSlotFourAndCanBeMapped) {
    Init();
    int32_t id = Plug(VirtualPadKind::Generic);
    EXPECT_EQ(Real("gamepad_is_connected", {4}), 0) << "connected by the next poll";
    Frame();
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad discovered", 4}}));
    // Unmapped, the pad shows its raw device counts, and the script codes are raw indexes such as
    // button 2 or hat 0.
    EXPECT_EQ(Real("gamepad_button_count", {4}), 12);
    EXPECT_EQ(Real("gamepad_axis_count", {4}), 4);
    EXPECT_EQ(Real("gamepad_hat_count", {4}), 1);
    EXPECT_EQ(TextOf("gamepad_get_description", {4}), "Virtual generic pad");
    EXPECT_EQ(TextOf("gamepad_get_mapping", {4}), "no mapping");
    // Hat positions are bits: 1 is up and 2 is right, so the diagonal reads as 3.
    platform::VirtualPad_SetHat(id, 0, 1 | 2);
    platform::VirtualPad_SetButton(id, 2, true);
    Frame();
    EXPECT_EQ(Real("gamepad_hat_value", {4, 0}), 3) << "up-right";
    EXPECT_EQ(Real("gamepad_button_check", {4, 2}), 1);

    const std::string guid = TextOf("gamepad_get_guid", {4});
    // The GUID is 32 hexadecimal digits. It has to be complete, as SDL matches the mapping string
    // below to the pad by this prefix.
    ASSERT_EQ(guid.size(), 32u);
    // SDL's mapping syntax: a:b2 makes raw button 2 the A button, and dpup:h0.1 takes pad up from
    // bit 1 of hat 0. Raw buttons 0 to 9 are all used; 10 and 11 are left over.
    const std::string mapping = guid + ",Mapped pad,a:b2,b:b1,x:b0,y:b3,leftshoulder:b4,rightshoulder:b5,"
                                       "back:b6,start:b7,leftstick:b8,rightstick:b9,dpup:h0.1,leftx:a0,lefty:a1,";
    std::vector<RValue> args(1);
    Value_InitString(&args[0], mapping.c_str());
    Call("gamepad_add_hardware_mapping_from_string", nullptr, std::move(args));
    EXPECT_EQ(TextOf("gamepad_get_mapping", {4}), "no mapping") << "a new mapping waits for the next assignment";

    // Plugging the pad in again forces a new assignment, which picks up the mapping. One Frame
    // handles both changes, with the loss reported before the discovery, and the pad returns to
    // slot 4.
    Unplug(id);
    id = Plug(VirtualPadKind::Generic);
    Frame();
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad lost", 4}, {"gamepad discovered", 4}}));
    EXPECT_EQ(TextOf("gamepad_get_description", {4}), "Mapped pad");
    // rfind with position 0 can match at the start alone, so a result of 0 means "starts with".
    // The stored text gains a platform field after the name.
    EXPECT_EQ(TextOf("gamepad_get_mapping", {4}).rfind(guid + ",Mapped pad,platform:linux,a:b2,", 0), 0u);
    EXPECT_EQ(Real("gamepad_button_count", {4}), 19) << "17 standard buttons and raw 10 and 11";
    EXPECT_EQ(Real("gamepad_axis_count", {4}), 6);
    platform::VirtualPad_SetButton(id, 2, true);
    platform::VirtualPad_SetHat(id, 0, 1);
    Frame();
    // Raw button 2 now answers as the first face button, through a:b2, and hat bit 1 answers as
    // pad up on the next line.
    EXPECT_EQ(Real("gamepad_button_check", {4, kFace1}), 1);
    EXPECT_EQ(Real("gamepad_button_check", {4, kPadUp}), 1);
    EXPECT_EQ(Real("gamepad_button_check", {4, 32790}), 0) << "a constant that names no role";
}

// A controller of no fixed layout that SDL can map keeps SDL's layout under its own GUID.
TEST_F(GamepadTest, APadThatSdlMapsGetsItsLayoutInASlotOfTheirs) {
    Init();
    SDL_VirtualJoystickDesc desc;
    // Fields that are not set below must be zero, and SDL refuses a description whose version does
    // not match its own.
    SDL_memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 15;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Virtual mapped pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The test depends on SDL having a layout for this device; otherwise it would be handled like
    // the generic pad.
    ASSERT_TRUE(SDL_IsGameController(index));
    // SDL sets virtual buttons through an open joystick, so the test holds its own handle.
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    // The instance id is kept because a device index can shift when devices come or go.
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    DeviceChange();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    Frame();
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad discovered", 4}}));
    EXPECT_NE(TextOf("gamepad_get_mapping", {4}), "no mapping");
    // The mapping must start with the pad's own GUID, followed by a comma.
    EXPECT_EQ(TextOf("gamepad_get_mapping", {4}).rfind(TextOf("gamepad_get_guid", {4}) + ",", 0), 0u);
    EXPECT_EQ(Real("gamepad_button_check", {4, kFace1}), 1);
    SDL_JoystickClose(joystick);
    // This pad was attached through SDL directly, so the test removes it itself. Detaching takes a
    // device index, which is looked up again from the saved instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
}

TEST_F(GamepadTest, NoDirectInputLeavesOnlyTheXboxSlots) {
    Init(true);
    // The generic pad is plugged in first, so slot 0 going to the Xbox pad shows that the generic
    // one took no slot at all.
    Plug(VirtualPadKind::Generic);
    Plug(VirtualPadKind::Xbox);
    Frame();
    EXPECT_EQ(Events(), (std::vector<Event>{{"gamepad discovered", 0}}));
    EXPECT_EQ(Real("gamepad_get_device_count", {}), 4);
}

TEST_F(GamepadTest, PadsAreReadOnlyWhileTheWindowHasTheFocus) {
    Init();
    const int32_t id = Plug(VirtualPadKind::Xbox);
    Frame();
    // A first parameter of 0 tells the window that the application lost the focus; 1 below gives
    // it back.
    Window_Procedure(platform::WindowMessage::ActivateApp, 0, 0);
    platform::VirtualPad_SetButton(id, platform::VirtualPad_XboxButton("a"), true);
    Frame();
    // The button is physically down, but this frame did not read the pad. The first frame after
    // the focus returns sees it held, with no new press.
    EXPECT_EQ(Real("gamepad_button_check", {0, kFace1}), 0);
    Window_Procedure(platform::WindowMessage::ActivateApp, 1, 0);
    Frame();
    EXPECT_EQ(Real("gamepad_button_check", {0, kFace1}), 1);
}

}  // namespace
