/*
 * Drives the built-ins for keys, mouse buttons, dialogs, errors and file pickers by name and
 * checks what they return, show or report. Input enters as window messages through Feed and
 * reaches the built-ins after an input update. Dialogs take their answers from a scripted queue,
 * which also records what was shown, and a listener object receives the event that ends an
 * asynchronous message. Other tests fix the order and argument counts of registration and the
 * effect of a picked file on the sandbox's allow lists.
 */
#include "core/BuiltinWorld.h"

#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/variables/BuiltinGlobals.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/files/LoadSaveAllowList.h"
#include "functions/BuiltinCalls.h"
#include "input/InputCheckBuiltins.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "core/objects/AsyncEvents.h"
#include "network/AsyncRequest.h"
#include "platform/window/WindowMessages.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::WindowMessage;

// The code number of the listener's event, and the key under which a test puts its handler in
// actions.
enum Code : int { DIALOG_EVENT };

class InteractionBuiltinsTest : public world::BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        // Event type 7 with subtype 63 is the asynchronous dialog event. The room holds one
        // listener, so a finished dialog runs the code once.
        ASSERT_TRUE(Load({world::ObjectOf("listener", {{7, 63, DIALOG_EVENT}})}, {world::RoomOf({0})}));
        Start();
        IO_Init();
        // One update without messages gives the checks an idle frame to start from.
        IO_Update();
    }
    void TearDown() override {
        // Pending requests, held keys and key maps are shared state that would reach the next
        // test, so they are cleared before the world goes.
        Async_DiscardRequests();
        IO_Clear();
        IO_ResetKeyMap();
        BuiltinWorld::TearDown();
    }

    // A message of the window layer, then the frame's input update that makes it the state.
    static void Feed(WindowMessage message, uint64_t wParam = 0) {
        // wParam carries the key code of a key message; the button message needs none.
        Window_Procedure(message, wParam, 0);
        IO_Update();
    }
    // Passes a single string, which a list of plain numbers cannot hold, and returns the result as
    // a number, such as the id of an asynchronous message.
    double Text(const char* name, const char* text) {
        std::vector<RValue> args(1);
        Value_InitString(&args[0], text);
        return Value_ToReal(&Call(name, nullptr, std::move(args)));
    }

    // Each dialog uses up the next queued answer; with none left it counts as cancelled.
    ScriptedDialogs dialogs;
};

TEST_F(InteractionBuiltinsTest, KeyChecksFollowTheNoKeyAndAnyKeyRules) {
    struct Case {
        double key, idle, held;
    };
    // Key 0 stands for no key and is true only while nothing is held; key 1 stands for any key. 66
    // is a real key that stays up, while 256 and -5 are outside the key range and give 0 in both
    // states.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {65, 0, 1}, {66, 0, 0}, {256, 0, 0}, {-5, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Real("keyboard_check", {c.key}), c.idle) << "idle, key " << c.key;
    Feed(WindowMessage::KeyDown, 65);
    for (const Case& c : cases) EXPECT_EQ(Real("keyboard_check", {c.key}), c.held) << "65 held, key " << c.key;
    EXPECT_EQ(Real("keyboard_check_pressed", {65}), 1);
    EXPECT_EQ(Real("keyboard_check_released", {0}), 1) << "nothing released";
    EXPECT_TRUE(Interaction_KeyboardCheck(65));
    // Takes effect at once, with neither a key-up nor an input update in between.
    Call("keyboard_clear", {65});
    EXPECT_EQ(Real("keyboard_check", {65}), 0) << "cleared until the next key-down";
}

TEST_F(InteractionBuiltinsTest, KeyMapsTranslateKeysUntilUnset) {
    // A key outside the range maps to itself.
    EXPECT_EQ(Real("keyboard_get_map", {300}), 300);
    EXPECT_EQ(Real("keyboard_get_map", {-1}), -1);
    Call("keyboard_set_map", {65, 66});
    Call("keyboard_set_map", {300, 66});  // ignored
    EXPECT_EQ(Real("keyboard_get_map", {65}), 66);
    // The map is applied to incoming keys: pressing 65 holds 66 and leaves 65 up.
    Feed(WindowMessage::KeyDown, 65);
    EXPECT_EQ(Real("keyboard_check", {66}), 1);
    EXPECT_EQ(Real("keyboard_check", {65}), 0);
    // The key goes up while its map still stands, and only then is the map dropped, so the next
    // key-down starts from idle and holds 65 itself.
    Feed(WindowMessage::KeyUp, 65);
    Call("keyboard_unset_map", {});
    EXPECT_EQ(Real("keyboard_get_map", {65}), 65);
    Feed(WindowMessage::KeyDown, 65);
    EXPECT_EQ(Real("keyboard_check", {65}), 1);
}

TEST_F(InteractionBuiltinsTest, ButtonChecksFollowTheNoButtonAndAnyButtonRules) {
    struct Case {
        double button, idle, middleHeld;
    };
    // Button 0 means none, -1 any and 3 the middle one. 1 is a valid button that stays up, while 6
    // and -2 name no button and give 0 in both states.
    const Case cases[] = {{0, 1, 0}, {-1, 0, 1}, {3, 0, 1}, {1, 0, 0}, {6, 0, 0}, {-2, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Real("mouse_check_button", {c.button}), c.idle) << c.button;
    Feed(WindowMessage::MiddleButtonDown);
    for (const Case& c : cases) EXPECT_EQ(Real("mouse_check_button", {c.button}), c.middleHeld) << c.button;
    Call("mouse_clear", {6});
    EXPECT_EQ(Real("mouse_check_button", {3}), 1) << "6 names no button";
    Call("mouse_clear", {-1});
    EXPECT_EQ(Real("mouse_check_button", {-1}), 0) << "every button cleared";
    EXPECT_EQ(Real("mouse_check_button", {0}), 1);
}

TEST_F(InteractionBuiltinsTest, GetIntegerShowsItsDefaultAsTextAndReadsTheLeadingNumber) {
    // Queues the result 1 together with the text for field 1061.
    auto type = [this](const char* text) { dialogs.answers.push_back({1, {{1061, text}}}); };
    type("12abc");
    EXPECT_EQ(Real("get_integer", {0, 5}), 12);
    // Leading blanks, sign, fraction and exponent are read and the x is dropped: -2.5e1 is -25.
    // Text without a leading number, as below, gives 0.
    type("  -2.5e1x");
    EXPECT_EQ(Real("get_integer", {0, 2.5}), -25);
    type("none");
    EXPECT_EQ(Real("get_integer", {0, 1}), 0);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"|0|5", "|0|2.50", "|0|1"}));
    // The queue is empty now, so this dialog is cancelled. The result is undefined and not the
    // default 5, which lets a caller tell a cancel from an answer.
    EXPECT_EQ(Value_Kind(&Call("get_integer", {0, 5})), VALUE_UNDEFINED) << "cancelled";
    const RValue& text = Call("get_string", {0, 5});
    ASSERT_EQ(Value_Kind(&text), VALUE_STRING);
    EXPECT_STREQ(text.str->text, "") << "cancelled";
}

TEST_F(InteractionBuiltinsTest, MessagesShowTheTextOfTheirValue) {
    Call("show_message", {12});
    RValue array;
    array.array = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    // Only element 1 is written, which makes the array two long; the untouched element 0 shows as
    // 0.
    Value_InitReal(Array_ElementForWrite(&array, 1), 2.5);
    Call("show_message", nullptr, {array});
    EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"12", "[ 0,2.50 ]"}));
}

TEST_F(InteractionBuiltinsTest, ShowErrorReportsItsTextAsItStands) {
    ReportCapture capture;
    std::vector<RValue> args(2);
    // Used as a format string, this text would have %d and %s replaced by arguments that nobody
    // passed; the report must carry them unchanged.
    Value_InitString(&args[0], "bad %d %s value");
    Value_InitReal(&args[1], 1);
    Call("show_error", nullptr, std::move(args));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: bad %d %s value\n"});
}

// Each asynchronous message answers its own id and posts its own Dialog event, in order.
TEST_F(InteractionBuiltinsTest, AsyncMessagesPostTheirMapsInOrder) {
    // The built-in variables are set up before the first event can run, and freed at the end of
    // the test.
    Runner_SetBuiltinVariableLists();
    Variable_BuiltIn_Init();
    std::vector<std::pair<double, double>> delivered;  // id and status
    actions[DIALOG_EVENT] = [&](TVObjectBase*) {
        const CDS_Map* map = DS_MapTable.Get(Async_LoadMap);
        ASSERT_NE(map, nullptr);
        auto read = [map](const char* name) {
            RValue key;
            Value_InitString(&key, name);
            // The entry belongs to the map and not to the key, so the key can be freed before the
            // value is read. A missing entry gives -1, which cannot pass for the expected status
            // 1.
            const DS_MapEntry* entry = map->Find(&key);
            Value_Free(&key);
            return entry ? Value_ToReal(&entry->value) : -1;
        };
        delivered.push_back({read("id"), read("status")});
    };
    // One answer for each message; the 1 comes back as the status in the event's map.
    dialogs.answers = {{1, {}}, {1, {}}};
    const double first = Text("show_message_async", "one");
    const double second = Text("show_message_async", "two");
    EXPECT_NE(first, second);
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"|one"})) << "the second waits for the first's event";
    // This one call works through both messages: the first event is delivered, the second dialog
    // is shown and answered, and its event follows.
    Async_ProcessRequests();
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"|one", "|two"}));
    EXPECT_EQ(delivered, (std::vector<std::pair<double, double>>{{first, 1}, {second, 1}}));
    Variable_BuiltIn_Free();
}

TEST_F(InteractionBuiltinsTest, TheModuleRegistersItsNamesInOrder) {
    // Each row is a name and its argument count, in the order of registration.
    const Registration expected[] = {
        {"show_message", 1},          {"show_question", 1},           {"show_message_async", 1},
        {"show_question_async", 1},   {"show_error", 2},              {"show_info", 0},
        {"load_info", 1},             {"highscore_clear", 0},         {"highscore_add", 2},
        {"highscore_value", 1},       {"highscore_name", 1},          {"draw_highscore", 4},
        {"get_integer", 2},
        {"get_integer_async", 2},     {"get_string", 2},              {"get_string_async", 2},
        {"get_login_async", 2},       {"get_open_filename", 2},       {"get_save_filename", 2},
        {"get_open_filename_ext", 4}, {"get_save_filename_ext", 4},   {"keyboard_get_numlock", 0},
        {"keyboard_set_numlock", 1},  {"keyboard_key_press", 1},      {"keyboard_key_release", 1},
        {"keyboard_set_map", 2},      {"keyboard_get_map", 1},        {"keyboard_unset_map", 0},
        {"keyboard_check", 1},        {"keyboard_check_pressed", 1},  {"keyboard_check_released", 1},
        {"keyboard_check_direct", 1}, {"mouse_check_button", 1},      {"mouse_check_button_pressed", 1},
        {"mouse_check_button_released", 1}, {"mouse_wheel_up", 0},    {"mouse_wheel_down", 0},
        {"keyboard_clear", 1},        {"mouse_clear", 1},             {"io_clear", 0},
        {"device_mouse_dbclick_enable", 0}, {"browser_input_capture", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
    int32_t id;
    EXPECT_FALSE(Code_Function_IndexOf("keyboard_virtual_show", &id)) << "a version-1 game";
    EXPECT_FALSE(Code_Function_IndexOf("gesture_drag_time", &id)) << "a version-1 game";
    EXPECT_FALSE(Code_Function_IndexOf("gesture_get_tap_count", &id)) << "a version-1 game";

    // The table is emptied first, as registering on top of the old entries would break the rule
    // that each name appears once. version2 is global, so it is on only while the names are
    // registered.
    Code_Function_FreeAll();
    g_GameData.version2 = true;
    Runner_RegisterBuiltins();
    g_GameData.version2 = false;
    // mouse_wheel_down and keyboard_clear are neighbours in the list above; here they fix the
    // place of the virtual keyboard functions between them.
    const Registration virtualKeys[] = {{"mouse_wheel_down", 0},     {"keyboard_virtual_show", 4},
                                        {"keyboard_virtual_hide", 0}, {"keyboard_virtual_status", 0},
                                        {"keyboard_virtual_height", 0}, {"keyboard_clear", 1}};
    ExpectRegisteredOnceInOrder(virtualKeys);
    // The gesture settings come last, after the clearing family.
    const Registration gestures[] = {
        {"browser_input_capture", 1},
        {"gesture_drag_time", 1},           {"gesture_get_drag_time", 0},
        {"gesture_drag_distance", 1},       {"gesture_get_drag_distance", 0},
        {"gesture_flick_speed", 1},         {"gesture_get_flick_speed", 0},
        {"gesture_double_tap_time", 1},     {"gesture_get_double_tap_time", 0},
        {"gesture_double_tap_distance", 1}, {"gesture_get_double_tap_distance", 0},
        {"gesture_pinch_distance", 1},      {"gesture_get_pinch_distance", 0},
        {"gesture_pinch_angle_towards", 1}, {"gesture_get_pinch_angle_towards", 0},
        {"gesture_pinch_angle_away", 1},    {"gesture_get_pinch_angle_away", 0},
        {"gesture_rotate_time", 1},         {"gesture_get_rotate_time", 0},
        {"gesture_rotate_angle", 1},        {"gesture_get_rotate_angle", 0},
        {"gesture_tap_count", 1},           {"gesture_get_tap_count", 0},
    };
    ExpectRegisteredOnceInOrder(gestures);
}

// A chosen file may be read (open) or written (save) wherever it lies; a cancelled picker allows
// nothing.
TEST_F(InteractionBuiltinsTest, ChosenFilesJoinTheSandboxAllowLists) {
    const char* kOpened = "/picked/elsewhere/level.txt";
    const char* kSaved = "/picked/elsewhere/save.txt";
    // Nothing has been picked yet, so the result is an empty string, and that empty path must not
    // enter the read list.
    EXPECT_STREQ(Call("get_open_filename", {0, 0}).str->text, "") << "cancelled";
    EXPECT_FALSE(LoadSave_IsPathAllowed(LoadSave_ReadAllowList(), ""));
    dialogs.picked = kOpened;
    EXPECT_STREQ(Call("get_open_filename", {0, 0}).str->text, kOpened);
    dialogs.picked = kSaved;
    // The variant with four arguments must return the picked path and add it to the write list in
    // the same way.
    EXPECT_STREQ(Call("get_save_filename_ext", {0, 0, 0, 0}).str->text, kSaved);
    EXPECT_TRUE(LoadSave_IsPathAllowed(LoadSave_ReadAllowList(), kOpened));
    EXPECT_FALSE(LoadSave_IsPathAllowed(LoadSave_ReadAllowList(), kSaved)) << "saving allows writing only";
    EXPECT_TRUE(LoadSave_IsPathAllowed(LoadSave_WriteAllowList(), kSaved));
}

}  // namespace
