/*
 * Calls the platform builtins by name and checks their answers, the lines they report and the
 * state they leave behind. The first tests compare the function table with expected names,
 * argument counts and bodies; the later ones go through Call, Real or Text and then look at the
 * virtual keys, data structure maps, cloud requests or opened URLs behind the answer. One
 * ReportCapture collects lines for the whole of a test, so checks on new lines start from a
 * remembered size. Virtual keys, the runtime check settings, PATH and test folders outlive a
 * single test, so TearDown or a scope object puts them back.
 */
#include "core/BuiltinWorld.h"

#include "core/builtins/CloudBuiltins.h"
#include "core/builtins/PlatformBuiltins.h"
#include "core/builtins/SystemInformation.h"
#include "core/variables/BuiltinGlobals.h"
#include "data/structures/DSMapServices.h"
#include "functions/DSBuiltins.h"
#include "functions/PlatformStubs.h"
#include "input/InputState.h"
#include "input/VirtualKeys.h"
#include "network/AsyncRequest.h"
#include "platform/SystemInfo.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/RuntimeChecks.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Adds readers for text and map values to the builtin world and undoes the process-wide settings
// its tests change, so the order in which the tests run does not matter to them.
class PlatformBuiltinsTest : public world::BuiltinWorld {
protected:
    void TearDown() override {
        // Slots count from 0 here, while the handles given to scripts are the slot plus one. The
        // virtual key test ends with a full table, so the whole range is freed; otherwise the next
        // virtual_key_add would answer -1 instead of 1.
        for (int32_t slot = 0; slot < VIRTUAL_KEY_SLOTS; ++slot) VirtualKey_Free(slot);
        // Release mode clears this flag and binds other functions to ds_grid_get and ds_grid_set.
        // Both settings are put back here, so a test that leaves release mode on does not change
        // how later tests run.
        RuntimeChecksEnabled = true;
        DS_SetGridAccessChecks(true);
        BuiltinWorld::TearDown();
    }

    // The text of a call's answer, "<not a string>" for another kind.
    std::string Text(const char* name, std::vector<RValue> args) {
        // The returned std::string holds its own copy of the characters, so it stays good whatever
        // becomes of the answer. A string value without a body or without text reads as empty,
        // which keeps an empty string apart from a value of another kind.
        const RValue& answer = Call(name, nullptr, std::move(args));
        if (Value_Kind(&answer) != VALUE_STRING) return "<not a string>";
        return answer.str && answer.str->text ? answer.str->text : "";
    }

    // The value a map holds under the key, as text or number.
    std::string MapText(int32_t map, const char* key) { return Text("ds_map_find_value", {RealValue(map), StringValue(key)}); }
    // NaN compares unequal to any number, itself included. A missing key or a text value therefore
    // fails an EXPECT_EQ against 0 instead of passing for a stored 0, and the cloud reply test
    // depends on that difference.
    double MapReal(int32_t map, const char* key) {
        const RValue& answer = Call("ds_map_find_value", nullptr, {RealValue(map), StringValue(key)});
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : std::nan("");
    }

    // As a member it is constructed before SetUp runs, so lines reported while the world is set up
    // would be collected as well. The lines pile up over the whole test, which is why several
    // tests note the size before the calls they look at.
    ReportCapture capture;
};

TEST_F(PlatformBuiltinsTest, EveryNameIsRegisteredOnceInOrderWithItsSecondNames) {
    // Pairs of name and argument count in the order of registration, with a second name directly
    // after the first. A count of -1 stands for no fixed count: analytics_event_ext is called with
    // none, three and four arguments further down. Other names may lie between two neighbours of
    // this list, since just a few of the several hundred stub names appear in it.
    const Registration expected[] = {
        {"application_surface_enable", 1},  {"application_surface_is_enabled", 0},
        {"application_surface_draw_enable", 1}, {"application_get_position", 0},
        {"code_is_compiled", 0},            {"ovl_release_mode", 1},
        {"virtual_key_add", 5},             {"Tavi_AddVirtualKey", 5},
        {"virtual_key_delete", 1},          {"Tavi_DeleteVirtualKey", 1},
        {"virtual_key_show", 1},            {"Tavi_ShowVirtualKey", 1},
        {"virtual_key_hide", 1},            {"Tavi_HideVirtualKey", 1},
        {"device_mouse_x_to_gui", 1},       {"device_mouse_y_to_gui", 1},
        {"device_mouse_raw_x", 1},          {"Tavi_MouseXRaw", 1},
        {"device_mouse_raw_y", 1},          {"Tavi_MouseYRaw", 1},
        {"device_get_tilt_x", 0},           {"Tavi_GetTiltX", 0},
        {"device_get_tilt_y", 0},           {"Tavi_GetTiltY", 0},
        {"device_get_tilt_z", 0},           {"Tavi_GetTiltZ", 0},
        {"device_is_keypad_open", 0},       {"Tavi_IsKeypadOpen", 0},
        {"get_timer", 0},                   {"Tavi_GetTimer", 0},
        {"Tavi_GetDevice", 0},              {"window_has_focus", 0},
        {"os_is_paused", 0},                {"os_is_network_connected", 0},
        {"os_get_config", 0},               {"Tavi_GetConfig", 0},
        {"os_get_info", 0},                 {"os_get_language", 0},
        {"os_get_region", 0},               {"display_get_dpi_x", 0},
        {"display_get_dpi_y", 0},           {"display_get_gui_width", 0},
        {"display_get_gui_height", 0},      {"display_set_gui_size", 2},
        {"display_set_gui_maximise", 2},    {"display_set_gui_maximize", 2},
        {"url_open", 1},                    {"Tavi_OpenURL", 1},
        {"url_open_ext", 2},                {"Tavi_OpenURL_ext", 2},
        {"url_open_full", 3},               {"Tavi_OpenURL_full", 3},
        {"url_get_domain", 1},              {"os_powersave_enable", 1},
        {"os_lock_orientation", 1},         {"os_set_orientation_lock", 2},
        {"analytics_event", 1},             {"analytics_event_ext", -1},
        {"cloud_file_save", 2},             {"cloud_string_save", 2},
        {"cloud_synchronise", 0},           {"extension_stubfunc_string", 0},
        {"nbx_input_playback", 1},          {"nbx_record_input_playback", 1},
        {"nbx_save_input_playback", 1},
        // Bodies of other modules.
        {"base64_encode", 1},               {"base64_decode", 1},
        {"md5_string_unicode", 1},          {"md5_string_utf8", 1},
        {"md5_file", 1},                    {"sha1_string_unicode", 1},
        {"sha1_string_utf8", 1},            {"sha1_file", 1},
        {"device_mouse_check_button", 2},   {"device_mouse_check_button_pressed", 2},
        {"device_mouse_check_button_released", 2}, {"device_mouse_x", 1},
        {"device_mouse_y", 1},              {"Tavi_MouseCheckButton", 2},
        {"Tavi_MouseCheckButtonPressed", 2}, {"Tavi_MouseCheckButtonReleased", 2},
        {"Tavi_MouseX", 1},                 {"Tavi_MouseY", 1},
        {"video_open", 1},                  {"video_close", 0},
        {"video_draw", 0},                  {"video_pause", 0},
        {"video_resume", 0},                {"video_enable_loop", 1},
        {"video_seek_to", 1},               {"video_set_volume", 1},
        {"video_get_duration", 0},          {"video_get_position", 0},
        {"video_get_status", 0},            {"video_get_format", 0},
        {"video_is_looping", 0},            {"video_get_volume", 0},
        {"Tavi_GetCPUDetails", 0},
        // The stub names, then the Windows 8 and UWP names of the registrar that follows.
        {"xboxone_fire_event", -1},         {"switch_controller_support_set_all", 8},
        {"winphone_tile_cycle_images", -1}, {"clickable_add_ext", 8},
        {"win8_livetile_tile_clear", 0},    {"win8_secondarytile_pin", 8},
        {"uwp_livetile_tile_clear", 0},     {"uwp_secondarytile_pin", 8},
        // The layer builtins share the slot and come after.
        {"layer_get_id", 1},
    };
    ExpectRegisteredOnceInOrder(expected);
}

// How many records of the table are bound to the body.
int CountBoundTo(std::span<const BuiltinFunctionRecord> records, BuiltinFunction body) {
    // Bodies are compared as function pointers, so names that share one stub body are counted
    // together. The cast to int lets the count be compared with plain integer literals without a
    // signedness mismatch.
    return int(std::count_if(records.begin(), records.end(), [&](const BuiltinFunctionRecord& r) { return r.function == body; }));
}

// Brings live records into the form ExpectRegisteredOnceInOrder takes, so a whole table can serve
// as the expected list without its names being typed out again.
std::vector<Registration> RegistrationsOf(std::span<const BuiltinFunctionRecord> records) {
    std::vector<Registration> registrations;
    for (const BuiltinFunctionRecord& record : records) registrations.push_back({record.name, record.argumentCount});
    return registrations;
}

// Looks at the function table in three states: the Windows registrar alone, the platform registrar
// alone, and the full set of modules. The table is emptied before each state, so that the sizes
// and positions read from it belong to the registrar that has just run.
TEST_F(PlatformBuiltinsTest, TheStubNamesAreRegisteredOnceEachWithTheirGroupsBodyAndCount) {
    // The Windows names, as their registrar alone adds them.
    Code_Function_FreeAll();
    Platform_RegisterWindowsStubs();
    // The records are copied out because the table is emptied and filled again twice below, and
    // this list is needed once more after the last of those rounds.
    const std::vector<BuiltinFunctionRecord> windows(Builtin_Table.records, Builtin_Table.records + Builtin_Count());
    // The three numbers fit together: 33 and 21 make 54, so no record of this registrar has a body
    // other than these two. Adding a Windows name means changing the total and one of the two
    // parts.
    EXPECT_EQ(windows.size(), 54u);
    EXPECT_EQ(CountBoundTo(windows, Builtin_StubWindows8), 33);
    EXPECT_EQ(CountBoundTo(windows, Builtin_StubUWP), 21);

    // The platform registrar ends with the stub table, in its order.
    Code_Function_FreeAll();
    Platform_RegisterFunctions();
    // Here too the parts make the total, 382 and 55 giving 437, so a record with a third body
    // would show up as a mismatch.
    EXPECT_EQ(CountBoundTo(Platform_ServiceStubs, Builtin_StubMinusOne), 382);
    EXPECT_EQ(CountBoundTo(Platform_ServiceStubs, Builtin_StubZero), 55);
    EXPECT_EQ(Platform_ServiceStubs.size(), 437u);
    // Stops the test when the table is shorter than the stub list, because the subtraction on the
    // next line would then point before the first record.
    ASSERT_GE(size_t(Builtin_Count()), Platform_ServiceStubs.size());
    // With n records in the table the stub names take up the last 437 places, so the walk starts
    // at n - 437 and moves through both lists in step. A name registered by the platform registrar
    // after the stub table would shift the comparison and fail it.
    const BuiltinFunctionRecord* tail = Builtin_Table.records + Builtin_Count() - Platform_ServiceStubs.size();
    for (const BuiltinFunctionRecord& record : Platform_ServiceStubs) {
        EXPECT_STREQ(tail->name, record.name);
        EXPECT_EQ(tail->function, record.function) << record.name;
        ++tail;
    }

    // With every module registered, no other family registers a stub name too.
    Code_Function_FreeAll();
    // The samples further down are looked up in this full table, because they mix names from the
    // stub table with names from the Windows registrar.
    Runner_RegisterBuiltins();
    ExpectRegisteredOnceInOrder(RegistrationsOf(Platform_ServiceStubs));
    ExpectRegisteredOnceInOrder(RegistrationsOf(windows));

    // One name of each argument-count group.
    const struct {
        // Body and argument count vary independently, so a sample checks both. For instance,
        // switch_controller_support_set_all and clickable_add_ext are both registered with eight
        // arguments, yet the first is bound to the body answering -1 and the second to the one
        // answering 0.
        const char* name;
        BuiltinFunction body;
        int32_t argumentCount;
    } samples[] = {
        {"xboxlive_matchmaking_find", Builtin_StubMinusOne, -1},
        {"switch_error_end", Builtin_StubMinusOne, 0},
        {"psn_np_status", Builtin_StubMinusOne, 1},
        {"psn_unlock_trophy", Builtin_StubMinusOne, 2},
        {"xboxlive_set_rich_presence", Builtin_StubMinusOne, 3},
        {"nbx_start_movie_recording", Builtin_StubMinusOne, 4},
        {"switch_npln_leaderboard_get_scores_near", Builtin_StubMinusOne, 5},
        {"switch_controller_vibrate_hd", Builtin_StubMinusOne, 6},
        {"switch_matchmaking_session_autojoin", Builtin_StubMinusOne, 7},
        {"switch_controller_support_set_all", Builtin_StubMinusOne, 8},
        {"winphone_tile_cycle_images", Builtin_StubZero, -1},
        {"Tavi_GetPlatform", Builtin_StubZero, 0},
        {"os_check_permission", Builtin_StubZero, 1},
        {"winphone_tile_wide_content", Builtin_StubZero, 2},
        {"achievement_show_challenge_notifications", Builtin_StubZero, 3},
        {"clickable_change", Builtin_StubZero, 4},
        {"clickable_change_ext", Builtin_StubZero, 5},
        {"nbx_rewarded_ad", Builtin_StubZero, 6},
        {"clickable_add_ext", Builtin_StubZero, 8},
        {"win8_device_touchscreen_available", Builtin_StubWindows8, 0},
        {"win8_livetile_notification_image_add", Builtin_StubWindows8, 1},
        {"win8_livetile_notification_secondary_begin", Builtin_StubWindows8, 2},
        {"win8_settingscharm_get_xaml_property", Builtin_StubWindows8, 3},
        {"win8_settingscharm_set_xaml_property", Builtin_StubWindows8, 4},
        {"win8_appbar_add_element", Builtin_StubWindows8, 6},
        {"win8_secondarytile_pin", Builtin_StubWindows8, 8},
        {"uwp_device_touchscreen_available", Builtin_StubUWP, 0},
        {"uwp_appbar_remove_element", Builtin_StubUWP, 1},
        {"uwp_livetile_notification_secondary_begin", Builtin_StubUWP, 2},
        {"uwp_appbar_add_element", Builtin_StubUWP, 7},
        {"uwp_secondarytile_pin", Builtin_StubUWP, 8},
    };
    for (const auto& sample : samples) {
        int32_t id = -1;
        // This has to be an ASSERT: after a failed lookup the id could still be -1, and the two
        // lines below would read in front of the table.
        ASSERT_TRUE(Code_Function_IndexOf(sample.name, &id)) << sample.name;
        EXPECT_EQ(Builtin_Table.records[id].function, sample.body) << sample.name;
        EXPECT_EQ(Builtin_Table.records[id].argumentCount, sample.argumentCount) << sample.name;
    }
}

TEST_F(PlatformBuiltinsTest, StubsGiveTheirFixedResultWhateverTheArgumentsAndTheWindowsOnesSaySo) {
    const struct {
        const char* name;
        size_t ownCount;
        const char* line;
    } windows[] = {
        {"win8_share_url", 3, "Windows8 functionality not supported\n"},
        {"uwp_livetile_notification_tag", 1, "Windows UWP functionality not supported\n"},
    };
    for (const auto& stub : windows) {
        // The capture is shared by both passes of the loop, so the size is noted first and just
        // the lines after it are compared. Without that the second pass would also see the three
        // lines of the first.
        const size_t before = capture.Lines().size();
        // No arguments, the registered number and nine, which is more than either name is
        // registered with. The call reaches the stub in each of the three cases, so three answers
        // of 0 and three report lines are expected per name.
        for (size_t argc : {size_t(0), stub.ownCount, size_t(9)}) {
            std::vector<RValue> args;
            for (size_t i = 0; i < argc; ++i) args.push_back(RealValue(1));
            const RValue& answer = Call(stub.name, nullptr, std::move(args));
            EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << stub.name << " with " << argc;
            EXPECT_EQ(answer.real, 0) << stub.name << " with " << argc;
        }
        const std::vector<std::string> lines(capture.Lines().begin() + before, capture.Lines().end());
        EXPECT_EQ(lines, std::vector<std::string>(3, stub.line)) << stub.name;
    }
    EXPECT_EQ(Real("extension_stubfunc_real", {}), 0);
    EXPECT_EQ(Real("Tavi_GetPlatform", {}), 0);
    // Neither of these calls matches the registered count, and the fixed -1 still comes back:
    // these stubs do not look at their arguments.
    EXPECT_EQ(Real("xboxlive_user_is_active", {1, 2, 3}), -1) << "one argument is registered";
    EXPECT_EQ(Real("xboxlive_stats_get_leaderboard", {}), -1) << "six arguments are registered";
}

TEST_F(PlatformBuiltinsTest, ThePlatformVariablesAreReadOnlyAndFollowTheirNeighbours) {
    // The variable table is built inside this test rather than by its fixture, and is released
    // again by Variable_BuiltIn_Free at the end.
    Runner_SetBuiltinVariableLists();
    Variable_BuiltIn_Init();
    // Both arrays are runs of names expected at consecutive indexes. If audio_bus_main is found at
    // index n, os_type must be at n + 1 and browser_height at n + 6. There are two runs because
    // the second one belongs to the instance list.
    const char* const globals[] = {"audio_bus_main", "os_type",       "os_device",     "os_version",
                                   "os_browser",     "browser_width", "browser_height"};
    const char* const instance[] = {"display_aa", "delta_time", "webgl_enabled"};
    // The spans give arrays of seven and three names one type, so a single loop can walk both. The
    // first name of a run fixes the index from which the others are counted.
    for (const auto& run : {std::span<const char* const>(globals), std::span<const char* const>(instance)}) {
        const int32_t first = Variable_BuiltIn_Find(run[0]);
        ASSERT_GE(first, 0) << run[0];
        EXPECT_FALSE(Variable_BuiltIn_IsSettable(first)) << run[0];
        for (size_t i = 1; i < run.size(); ++i) {
            EXPECT_EQ(Variable_BuiltIn_Find(run[i]), first + int32_t(i)) << run[i];
            EXPECT_FALSE(Variable_BuiltIn_IsSettable(first + int32_t(i))) << run[i];
        }
    }
    // Indexes below instanceCount belong to the instance list. Checking display_aa is enough to
    // place delta_time next to it, as the loop above has found the run to be consecutive.
    EXPECT_LT(Variable_BuiltIn_Find("display_aa"), Variable_BuiltIns.instanceCount) << "an instance-list row";
    struct Case {
        const char* name;
        double expected;
    };
    // The first three values are fixed, while the version depends on the machine running the test
    // and is therefore compared with what OS_GetVersion answers.
    const Case values[] = {{"os_type", 0}, {"os_device", -1}, {"os_browser", -1}, {"os_version", OS_GetVersion()}};
    for (const Case& c : values) {
        RValue value;
        // The value starts out unset, so a kind of VALUE_REAL afterwards shows that the getter has
        // written it.
        Value_InitUnset(&value);
        ASSERT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(c.name), INT32_MIN, &value)) << c.name;
        EXPECT_EQ(Value_Kind(&value), VALUE_REAL) << c.name;
        EXPECT_EQ(value.real, c.expected) << c.name;
    }
    Variable_BuiltIn_Free();
}

TEST_F(PlatformBuiltinsTest, VirtualKeysAreHandedOutBySlotAndBadHandlesAreReported) {
    // The arguments are left, top, width, height and key code. The slot stores the far corner
    // instead of the size, so x2 is 10 + 30 = 40 and y2 is 20 + 40 = 60. Slot 0 gives handle 1,
    // which leaves 0 free to be an illegal handle.
    EXPECT_EQ(Real("virtual_key_add", {10, 20, 30, 40, 65}), 1);
    EXPECT_EQ(Real("Tavi_AddVirtualKey", {0, 0, 5, 5, 66}), 2);
    const VirtualKey* first = VirtualKey_Get(0);
    EXPECT_EQ(first->flags, VIRTUAL_KEY_IN_USE);
    EXPECT_EQ(first->x2, 40);
    EXPECT_EQ(first->y2, 60);
    EXPECT_EQ(first->key, 65);
    // Showing a key adds one flag and leaves the in-use flag alone, and hiding takes that flag
    // away again. A hidden key therefore still holds its slot and its handle.
    Call("virtual_key_show", {1});
    EXPECT_EQ(first->flags, VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN);
    Call("virtual_key_hide", {1});
    EXPECT_EQ(first->flags, VIRTUAL_KEY_IN_USE);
    Call("virtual_key_delete", {1});
    // Handle 2 is still taken at this point, so the answer 1 shows that the search starts from the
    // lowest slot rather than after the last one handed out.
    EXPECT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 67}), 1) << "a deleted slot is the first free one";
    // Nothing may have been reported for the legal handles so far. The count of eight below
    // therefore comes from the illegal ones.
    EXPECT_TRUE(capture.Lines().empty());

    // Zero and negative numbers lie below the first handle and VIRTUAL_KEY_SLOTS + 1 is just past
    // the last. INT32_MIN is the extreme case, because taking one from it to get a slot does not
    // fit in 32 bits. Four handles with two calls each make eight reports.
    for (double handle : {0.0, -3.0, double(VIRTUAL_KEY_SLOTS + 1), double(INT32_MIN)}) {
        Call("virtual_key_delete", {handle});
        Call("virtual_key_show", {handle});
    }
    EXPECT_EQ(std::count(capture.Lines().begin(), capture.Lines().end(), "ERROR!!! :: Illegal virtual key handle\n"), 8);

    // Keeps adding keys until the answer is -1. The number of rounds depends on the table size, so
    // the test holds for another VIRTUAL_KEY_SLOTS too.
    while (Real("virtual_key_add", {0, 0, 1, 1, 68}) != -1) {
    }
    EXPECT_EQ(VirtualKey_FindFree(), nullptr) << "a full table answers -1";
}

TEST_F(PlatformBuiltinsTest, DeviceQueriesOutsideTheTenDevicesAnswerUndefinedOrZero) {
    // The positions are written straight into the input state, so no mouse is needed. Distinct
    // non-zero numbers keep x and y apart and also differ from the 0 given for a device out of
    // range.
    IO_State.mouse.x[3] = 17;
    IO_State.mouse.y[3] = 23;
    EXPECT_EQ(Real("device_mouse_raw_x", {3}), 17);
    EXPECT_EQ(Real("Tavi_MouseYRaw", {3}), 23);
    // Devices run from 0 to 9, so 10 and -1 are the nearest numbers outside on either side. The
    // raw readers answer 0 for them, while the two conversions to gui coordinates leave their
    // answer undefined.
    EXPECT_EQ(Real("device_mouse_raw_x", {10}), 0);
    EXPECT_EQ(Real("device_mouse_raw_y", {-1}), 0);
    EXPECT_EQ(Value_Kind(&Call("device_mouse_x_to_gui", {10})), VALUE_UNDEFINED);
    EXPECT_EQ(Value_Kind(&Call("device_mouse_y_to_gui", {-1})), VALUE_UNDEFINED);
    // IO_State is shared by the whole process and TearDown in this fixture does not touch it, so
    // the test clears its two entries itself.
    IO_State.mouse.x[3] = IO_State.mouse.y[3] = 0;
    for (const char* name : {"device_get_tilt_x", "device_get_tilt_z", "device_is_keypad_open", "code_is_compiled"})
        EXPECT_EQ(Real(name, {}), std::strcmp(name, "code_is_compiled") == 0 ? 1 : 0) << name;
    EXPECT_EQ(Real("Tavi_GetDevice", {}), -1);
    EXPECT_EQ(Text("url_get_domain", {RealValue(0)}), "localhost");
    EXPECT_EQ(Text("extension_stubfunc_string", {}), "");
}

TEST_F(PlatformBuiltinsTest, UnsupportedConnectionModesAndMalformedCallsAreReported) {
    // A mode that is not supported still gives a proper boolean, false, along with a report that
    // quotes the number. A boolean keeps its value in the real field, which is why that field can
    // be compared with 0.
    const RValue& connected = Call("os_is_network_connected", {5});
    EXPECT_EQ(Value_Kind(&connected), VALUE_BOOL);
    EXPECT_EQ(connected.real, 0);
    EXPECT_TRUE(world::Contains(capture.Lines(),
                                "os_is_network_connected called with unsupported attempt_connection parameter (5)\n"));
    // The kind is checked but not the value, because the answer depends on whether the machine
    // running the test has a network.
    EXPECT_EQ(Value_Kind(&Call("os_is_network_connected", {})), VALUE_BOOL) << "mode 1 when not given";

    const size_t before = capture.Lines().size();
    // After the event name the arguments are taken as pairs of a string and a number. "deaths"
    // with 3 is a good pair, and the last string has no partner. The malformed call below fails
    // because its pair begins with the number 3.
    Call("analytics_event_ext", nullptr, {StringValue("level"), StringValue("deaths"), RealValue(3), StringValue("odd")});
    EXPECT_EQ(capture.Lines().size(), before) << "the odd last argument is ignored";
    Call("analytics_event_ext", nullptr, {});
    EXPECT_EQ(capture.Lines().size(), before) << "no name, nothing to check";
    Call("analytics_event_ext", nullptr, {StringValue("level"), RealValue(3), RealValue(4)});
    EXPECT_TRUE(world::Contains(capture.Lines(), "malformed analytics parameter must be string, number pair"));

    // The first argument has to be a string, so two numbers are reported and answered with 0. The
    // later call with a string first is accepted although its second argument is a number.
    const RValue& saved = Call("cloud_string_save", {1, 2});
    EXPECT_EQ(Value_Kind(&saved), VALUE_REAL);
    EXPECT_EQ(saved.real, 0);
    EXPECT_TRUE(world::Contains(capture.Lines(), "ERROR!!! :: Illegal argument type\n"));
    EXPECT_EQ(Real("cloud_string_save", {}), 0);
    EXPECT_TRUE(world::Contains(capture.Lines(), "ERROR!!! :: Illegal argument count\n"));
    // The counter holds the id the next request would get. Saving a string and synchronising both
    // answer this same number, so the first of the two calls has not moved the counter on.
    const double next = Async_RequestIdCounter;
    EXPECT_EQ(Call("cloud_string_save", nullptr, {StringValue("data"), RealValue(0)}).real, next);
    EXPECT_EQ(Real("cloud_synchronise", {}), next);
    EXPECT_EQ(Call("cloud_file_save", nullptr, {StringValue("no_such_file.dat"), StringValue("d")}).real, 0);
    EXPECT_TRUE(world::Contains(capture.Lines(), "ERROR!!! :: Failed to open file: no_such_file.dat\n"));
}

TEST_F(PlatformBuiltinsTest, CloudRepliesSplitAtTheDownloadOffset) {
    struct Case {
        const char* what;
        int32_t status;
        const char* errorString;   // null: the number 0
        const char* resultString;  // null: the number 0
        const char* description;   // null: the number 0
    };
    // The status decides where the second text goes. Zero puts it in resultString, a negative
    // status puts it in errorString and leaves the description at 0, and a positive one drops it
    // but keeps the description.
    const Case cases[] = {
        {"success", 0, nullptr, "payload", "slot one"},
        {"failure", -2, "payload", nullptr, nullptr},
        {"other status", 3, nullptr, nullptr, "slot one"},
    };
    // Two texts in one buffer: "slot one" fills bytes 0 to 7, byte 8 ends it, and "payload" starts
    // at byte 9. The array has 17 bytes in total because the literal adds a closing zero after the
    // second text as well.
    const char bytes[] = "slot one\0payload";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The offset 9 is the length of "slot one" plus its closing zero. If the first text
        // changes, this number has to change with it.
        CloudReply reply{9, c.status};
        // The request keeps a pointer to the local reply, so it must be processed while this pass
        // of the loop is running. The received bytes are filled in by hand, and no transfer takes
        // place.
        auto* request = new HTTP_REQ_CONTEXT("", int32_t(sizeof bytes), Cloud_AsyncResultToMap, nullptr, &reply, true);
        std::memcpy(request->buffer, bytes, sizeof bytes);
        request->bytesReceived = int32_t(sizeof bytes);
        int32_t map = -1;
        // Processing makes the map and writes its handle through the last argument. The returned
        // subtype tells what sort of asynchronous event the map belongs to.
        EXPECT_EQ(request->process(request, request->userData, &map), ASYNC_SUBTYPE_CLOUD);
        EXPECT_EQ(MapReal(map, "id"), request->id);
        EXPECT_EQ(MapReal(map, "status"), c.status);
        const struct {
            const char* key;
            const char* expected;
        } texts[] = {{"errorString", c.errorString}, {"resultString", c.resultString}, {"description", c.description}};
        for (const auto& text : texts) {
            // A null expectation does not mean the key may be absent. MapReal gives NaN for a
            // missing key or a text, so the comparison with 0 passes just when the number 0 is
            // stored there.
            if (text.expected)
                EXPECT_EQ(MapText(map, text.key), text.expected) << text.key;
            else
                EXPECT_EQ(MapReal(map, text.key), 0) << text.key;
        }
        // Each pass gets a map of its own, so the map is destroyed here, before the request is
        // removed.
        DS_DestroyMapByIndex(map);
        HTTP_RemoveRequest(request);
    }
}

TEST_F(PlatformBuiltinsTest, ReleaseModeBindsTheUncheckedGridAccessors) {
    int32_t get = -1, set = -1;
    ASSERT_TRUE(Code_Function_IndexOf("ds_grid_get", &get));
    ASSERT_TRUE(Code_Function_IndexOf("ds_grid_set", &set));
    // The bodies are remembered before the switch, so the end of the test can check that exactly
    // these come back. The ids found above stay usable because the switch changes the function in
    // the same record and does not register the name anew.
    const BuiltinFunction checkedGet = Builtin_Table.records[get].function;
    const BuiltinFunction checkedSet = Builtin_Table.records[set].function;
    Call("ovl_release_mode", {1});
    EXPECT_FALSE(RuntimeChecksEnabled);
    EXPECT_EQ(Builtin_Table.records[get].function, DS_GridGetUnchecked.function);
    EXPECT_EQ(Builtin_Table.records[set].function, DS_GridSetUnchecked.function);
    // 0.4 is not zero and still turns release mode off, so the argument is not simply tested for
    // being non-zero.
    Call("ovl_release_mode", {0.4});
    EXPECT_TRUE(RuntimeChecksEnabled);
    EXPECT_EQ(Builtin_Table.records[get].function, checkedGet);
    EXPECT_EQ(Builtin_Table.records[set].function, checkedSet);
}

TEST_F(PlatformBuiltinsTest, SystemInformationFillsAMapWithTheMachineIdentifier) {
    // The builtin answers with the handle of a map that now belongs to the caller, which is why
    // the test destroys it after the last lookup.
    const int32_t map = int32_t(Real("os_get_info", {}));
    EXPECT_EQ(MapText(map, "udid"), platform::SystemInfo_MachineId());
    EXPECT_EQ(MapReal(map, "is64bit"), 1);
    // The adapter entries are present even without a display device, holding 0 and an empty text.
    // A missing key would read as NaN here and as "<not a string>" on the next line.
    EXPECT_EQ(MapReal(map, "video_adapter_vendorid"), 0) << "no adapter without a display device";
    EXPECT_EQ(MapText(map, "video_adapter_description"), "");
    // The kind of the entry is all that can be fixed here, because the address in it depends on
    // the machine.
    EXPECT_EQ(Value_Kind(&Call("ds_map_find_value", nullptr, {RealValue(map), StringValue("video_d3d11_device")})),
              VALUE_PTR);
    DS_DestroyMapByIndex(map);

    EXPECT_EQ(Text("os_get_language", {}), OS_GetLanguage());
    EXPECT_EQ(Text("os_get_region", {}), OS_GetRegion());
    EXPECT_GT(Real("display_get_dpi_x", {}), 0);
}

TEST(UrlSlashesTest, BackslashesTurnAndDoubledSlashesShrinkButTheSchemesStay) {
    struct Case {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        {"https://example.com//a///b", "https://example.com/a/b"},
        {"https:\\\\example.com\\a\\b", "https://example.com/a/b"},
        {"//server/share", "/server/share"},
        {"http:///x", "http://x"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(OS_TidyUrlSlashes(c.url), c.expected) << c.url;
}

// PATH for the test's scope: the folder alone, or the folder first; PATH is put back after.
class ScopedPath {
public:
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned. A PATH that was not set is remembered as empty.
    ScopedPath(const std::string& folder, bool alone) : old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        // With the folder first, a program placed in it is found before one of the same name
        // elsewhere, while ordinary tools can still be reached through the old entries.
        setenv("PATH", (alone ? folder : folder + ":" + old_).c_str(), 1);
    }
    ~ScopedPath() { setenv("PATH", old_.c_str(), 1); }
    // A copy would put PATH back a second time, possibly after another scope had already changed
    // it, so copying is ruled out.
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::string old_;
};

// Gives each test a folder in which a small shell script can stand in for the desktop's opener.
// ScopedPath makes the builtin find that script, and the script leaves a file from which the test
// reads what it was given.
class UrlOpenTest : public PlatformBuiltinsTest {
protected:
    void SetUp() override {
        PlatformBuiltinsTest::SetUp();
        // The folder is named after the running test, so a record left by one test cannot be taken
        // for that of another.
        folder = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override {
        fs::remove_all(folder);
        PlatformBuiltinsTest::TearDown();
    }

    // An opener that writes its argument count and each argument on a line of their own.
    void WriteRecordingOpener() {
        // The script has to be called xdg-open, the program looked up on PATH when a URL is
        // opened.
        const std::string opener = folder + "/xdg-open";
        // The stream is a temporary, closed at the end of the statement, so the script is complete
        // before it is run. The script writes to a .part file and renames it when done. The
        // waiting test therefore finds either no record or a whole one, not a half-written one.
        std::ofstream(opener) << "#!/bin/sh\n"
                                 "out='" + folder + "/arguments'\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n"
                                 "mv \"$out.part\" \"$out\"\n";
        // A newly created file has no execute permission, and without it the script could not be
        // started as a program.
        chmod(opener.c_str(), 0755);
    }

    // The opener's record, once it has written it; the opener runs on its own, so this waits for it.
    std::vector<std::string> RecordedArguments() {
        const std::string path = folder + "/arguments";
        // Waits up to 3000 times 10 milliseconds, about half a minute. If no record appears the
        // list stays empty, so the caller's size check fails and the test run does not hang.
        for (int tries = 0; tries < 3000 && !fs::exists(path); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // The tests below expect 0 when an opener was started and 1 when none was found.
    double Open(const char* name, const char* url) { return Call(name, nullptr, {StringValue(url)}).real; }

    std::string folder;
};

TEST_F(UrlOpenTest, TheUrlReachesTheOpenerAsOneArgumentUntouched) {
    WriteRecordingOpener();
    // The old PATH entries stay behind the folder because the recording script itself needs mv.
    ScopedPath path(folder, false);
    // Spaces, quotes and a semicolon mean something to a shell. If the URL passed through one, it
    // would be split or rewritten. A count of 1 and the very same text show that it arrives as one
    // program argument.
    const char* url = "https://example.com/a b?q=\"x\";echo 'owned'";
    EXPECT_EQ(Open("url_open", url), 0);
    const std::vector<std::string> recorded = RecordedArguments();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0], "1");
    EXPECT_EQ(recorded[1], url);
}

TEST_F(UrlOpenTest, RefusedUrlsAndMissingFilesAreReportedAndNothingOpens) {
    WriteRecordingOpener();
    ScopedPath path(folder, false);
    struct Case {
        const char* what;
        const char* url;
        const char* report;
    };
    const char* kProtocol = "ERROR!!! :: Requested URI protocol is not supported.\n";
    // The scheme is matched without regard to case, and a line break is refused even after https.
    // A drive letter is not taken for a scheme: "C:/nowhere/page.html" gets the report about a
    // missing protocol, as plain "page.html" does, because no such file is found.
    const Case cases[] = {
        {"script", "javascript:alert(1)", kProtocol},
        {"script in capitals", "JavaScript:x", kProtocol},
        {"local file", "file:///etc/passwd", kProtocol},
        {"a line break", "https://example.com/\nsecond", kProtocol},
        {"a drive letter found nowhere", "C:/nowhere/page.html",
         "ERROR!!! :: Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
         "included file.\n"},
        {"no scheme, found nowhere", "page.html",
         "ERROR!!! :: Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or "
         "included file.\n"},
    };
    for (const Case& c : cases) {
        const RValue& answer = Call("url_open_ext", nullptr, {StringValue(c.url), StringValue("_blank")});
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << c.what;
        EXPECT_EQ(answer.real, 0) << c.what;
        EXPECT_TRUE(world::Contains(capture.Lines(), c.report)) << c.what;
    }
    // A call with a wrong kind or number of arguments leaves the answer undefined. A refused URL,
    // in contrast, gives the number 0.
    EXPECT_EQ(Value_Kind(&Call("url_open", {1})), VALUE_UNDEFINED);
    EXPECT_TRUE(world::Contains(capture.Lines(), "ERROR!!! :: Illegal argument type\n"));
    EXPECT_EQ(Value_Kind(&Call("url_open", nullptr, {StringValue("a"), StringValue("b")})), VALUE_UNDEFINED);
    EXPECT_TRUE(world::Contains(capture.Lines(), "ERROR!!! :: Illegal argument count\n"));
    EXPECT_FALSE(fs::exists(folder + "/arguments")) << "nothing was opened";
}

TEST_F(UrlOpenTest, WithoutAnOpenerOnThePathOpeningFails) {
    // The folder is the whole PATH here and no script has been written into it. An xdg-open
    // installed on the machine is therefore not found either.
    ScopedPath path(folder, true);
    EXPECT_EQ(Open("url_open", "https://example.com/"), 1);
    EXPECT_TRUE(world::Contains(capture.Lines(), "OpenURL: Failed to identify registry key.\n"));
}

}  // namespace
