/*
 * Answers script calls about the window, pointer devices, virtual keys, operating system and input
 * recording, and registers them together with the tables of other modules. A builtin reads its
 * arguments by position, asks the layer that owns the state, and writes the answer into result;
 * several with nothing to ask on this platform answer a constant. Platform_RegisterFunctions walks
 * kFamilies and adds one table after another. State shared between calls sits elsewhere: the
 * virtual key slots, the check flag, the input recorder, and the information map, which is filled
 * under the data structure mutex.
 */
#include "core/builtins/PlatformBuiltins.h"

#include "core/builtins/CloudBuiltins.h"
#include "core/builtins/SystemInformation.h"
#include "core/builtins/UrlBuiltins.h"
#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/services/PauseEvent.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "functions/BuiltinResults.h"
#include "functions/DSBuiltins.h"
#include "functions/DigestBuiltins.h"
#include "functions/PlatformStubs.h"
#include "graphics/surfaces/DisplayBuiltins.h"
#include "graphics/surfaces/GuiTransform.h"
#include "graphics/vertexbuffers/VertexBuiltins.h"
#include "input/InputCheckBuiltins.h"
#include "input/InputRecorder.h"
#include "input/InputState.h"
#include "input/ViewPorts.h"
#include "media/VideoBuiltins.h"
#include "input/VirtualKeys.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <span>
#include <string>

namespace {

// The machine identifier that os_get_info hands on is cut to this many bytes.
constexpr size_t kMachineIdMax = 2047;

// The script gets the number 1 or 0, not a boolean value; os_is_network_connected uses
// Value_SetBool instead.
void SetFlag(RValue& result, bool on) { Value_SetReal(&result, on ? 1 : 0); }

void application_get_position(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    IO_GetAppSurfaceRect(&x1, &y1, &x2, &y2);
    RValue* items = Result_NewArray(result, 4);
    // The script finds the values by position, so this order is part of the builtin's answer:
    // items 0 and 1 are the first corner, 2 and 3 the second.
    const int32_t corners[] = {x1, y1, x2, y2};
    for (int i = 0; i < 4; ++i) Value_SetReal(&items[i], corners[i]);
}

void code_is_compiled(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 1); }

// Release mode drops the argument and handle checks of the grid accessors and the vertex writers.
void ovl_release_mode(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // An argument of 0.5 or more turns the checks off: for 1 the test 1 < 0.5 is false, for 0 it
    // is true. The two setters below are told the same value and have to follow a change of the
    // flag to stay in step with it.
    RuntimeChecksEnabled = Value_GetArgReal(args, 0) < 0.5;
    DS_SetGridAccessChecks(RuntimeChecksEnabled);
    VertexBuffer_SetCheckedWriters(RuntimeChecksEnabled);
}

void virtual_key_add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Stays as the answer when no slot is free, a case that is not reported.
    Value_SetReal(&result, -1);
    VirtualKey* key = VirtualKey_FindFree();
    if (!key) return;
    key->x1 = Value_GetArgInt32(args, 0);
    key->y1 = Value_GetArgInt32(args, 1);
    key->width = Value_GetArgInt32(args, 2);
    key->height = Value_GetArgInt32(args, 3);
    key->key = Value_GetArgInt32(args, 4);
    // Wrapping, not overflow, for a rectangle that reaches past the int32 range.
    key->x2 = int32_t(uint32_t(key->x1) + uint32_t(key->width));
    // With y1 = 10 and height = 20 this is 30. With y1 = 2147483600 and height = 100 the unsigned
    // sum is 2147483700, which converts back to -2147483596; the same sum in int32_t would be
    // undefined behaviour.
    key->y2 = int32_t(uint32_t(key->y1) + uint32_t(key->height));
    key->reserved[0] = key->reserved[1] = 0;
    key->button = 0;
    // Assigned, not or-ed in, so bits left from the slot's previous use are dropped. The new key
    // has its shown bit set later, by virtual_key_show.
    key->flags = VIRTUAL_KEY_IN_USE;
    // Handles are the slot plus one, which keeps 0 from being a handle: slot 0 answers 1, and
    // VirtualKeyOfHandle takes the one off again.
    Value_SetReal(&result, key->slot + 1);
}

// The slot of the handle argument; null, with the report, for a handle that names no slot.
VirtualKey* VirtualKeyOfHandle(const RValue* args) {
    const int32_t handle = Value_GetArgInt32(args, 0);
    // Handle 1 asks for slot 0, while 0 and negative handles all become -1, which names no slot.
    // Testing before subtracting also keeps the lowest int32 value from overflowing.
    VirtualKey* key = VirtualKey_Get(handle > 0 ? handle - 1 : -1);
    if (!key) Error_ReportText("Illegal virtual key handle");
    return key;
}

void virtual_key_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (VirtualKey* key = VirtualKeyOfHandle(args)) VirtualKey_Free(key->slot);
}

void virtual_key_show(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (VirtualKey* key = VirtualKeyOfHandle(args)) key->flags |= VIRTUAL_KEY_SHOWN;
}

void virtual_key_hide(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Clears one bit and leaves the rest, so the slot stays taken and the same handle can be shown
    // again.
    if (VirtualKey* key = VirtualKeyOfHandle(args)) key->flags &= ~VIRTUAL_KEY_SHOWN;
}

bool IsDevice(int32_t device) { return device >= 0 && device < IO_DEVICE_COUNT; }

// The device's window point in GUI units, floored; undefined for a device outside 0-9.
template <bool vertical>
void DeviceMouseToGui(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t device = Value_GetArgInt32(args, 0);
    if (!IsDevice(device)) return;
    float gx = 0, gy = 0;
    // The transform works on a whole point, so both window coordinates go in even though each
    // instance of the template returns one axis.
    Display_TransformPoint(float(IO_GetWindowMouseX(device)), float(IO_GetWindowMouseY(device)), &gx, &gy);
    // floor rounds down on both sides of zero: -0.5 gives -1, where a cast to an integer would
    // give 0, the same as for 0.5.
    Value_SetReal(&result, std::floor(vertical ? gy : gx));
}

template <int32_t (*raw)(int32_t device)>
void DeviceMouseRaw(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, raw(Value_GetArgInt32(args, 0)));
}

// A double holds whole numbers exactly up to 2 to the power 53, so readings beyond that would lose
// their lowest digits.
void get_timer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, double(Timing_Now())); }

void window_has_focus(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { SetFlag(result, Window_State.focus); }

void os_is_paused(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { SetFlag(result, Run_PauseEventActive()); }

void os_is_network_connected(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // A call without an argument counts as mode 1. The mode is only checked for the range 0 to 3
    // and is not passed on, so the accepted modes all lead to the same connection test; outside
    // the range the answer is false, with a console line.
    const int32_t mode = argc > 0 ? Value_GetArgInt32(args, 0) : 1;
    if (mode < 0 || mode > 3) {
        g_DebugConsole->Output("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", mode);
        Value_SetBool(&result, false);
        return;
    }
    Value_SetBool(&result, OS_IsInternetConnected());
}

void os_get_config(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Result_SetText(result, g_GameData.configurationName);
}

void os_get_info(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    const int32_t index = OS_GetInfoMap();
    // Fetched before the lock is taken, so the lock covers just the map lookup and the two writes.
    // An identifier within the limit comes back from substr whole.
    const std::string machineId = OS_GetMachineId().substr(0, kMachineIdMax);
    {
        // Held until the end of this block. The map pointer is used only inside it, so that code
        // taking the same mutex cannot change or free the map between the lookup and the writes.
        DsMutexLock lock;
        if (CDS_Map* map = DS_GetMap(index)) {
            map->AddKeyValue("udid", 0, machineId.c_str());
            map->AddKeyValue("is64bit", 1, nullptr);
        }
    }
    Value_SetReal(&result, index);
}

void os_get_language(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Result_SetText(result, OS_GetLanguage()); }

void os_get_region(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Result_SetText(result, OS_GetRegion()); }

template <float (*dpi)()>
void DisplayDpi(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, dpi());
}

void url_get_domain(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Result_SetText(result, "localhost"); }

// The flag is read, as the call asks, and nothing on this platform acts on it.
void ReadFlagOnly(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { Value_GetArgReal(args, 0); }

void ReadFlagsAnswerZero(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Serves two names, registered with one and two arguments, so argc has to bound the loop: with
    // one argument only position 0 is read. The values are dropped.
    for (int i = 0; i < argc && i < 2; ++i) Value_GetArgReal(args, i);
    Value_SetReal(&result, 0);
}

void extension_stubfunc_string(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Result_SetText(result, ""); }

void nbx_input_playback(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Loading comes first because playback runs from what the recorder holds. The recording and
    // saving builtins below use this same recorder object.
    g_InputRecorder.Load(Value_GetArgString(args, 0));
    g_InputRecorder.StartPlayback();
}

void nbx_record_input_playback(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    g_InputRecorder.StartRecording(Value_GetArgInt32(args, 0));
}

void nbx_save_input_playback(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    g_InputRecorder.Save(Value_GetArgString(args, 0));
}

// Second names follow their first.
constexpr BuiltinFunctionRecord kPlatformBuiltins[] = {
    {"application_surface_enable", application_surface_enable, 1},
    {"application_surface_is_enabled", application_surface_is_enabled, 0},
    {"application_surface_draw_enable", application_surface_draw_enable, 1},
    {"application_get_position", application_get_position, 0},
    {"code_is_compiled", code_is_compiled, 0},
    {"ovl_release_mode", ovl_release_mode, 1},
    {"virtual_key_add", virtual_key_add, 5},
    {"Tavi_AddVirtualKey", virtual_key_add, 5},
    {"virtual_key_delete", virtual_key_delete, 1},
    {"Tavi_DeleteVirtualKey", virtual_key_delete, 1},
    {"virtual_key_show", virtual_key_show, 1},
    {"Tavi_ShowVirtualKey", virtual_key_show, 1},
    {"virtual_key_hide", virtual_key_hide, 1},
    {"Tavi_HideVirtualKey", virtual_key_hide, 1},
    {"device_mouse_x_to_gui", DeviceMouseToGui<false>, 1},
    {"device_mouse_y_to_gui", DeviceMouseToGui<true>, 1},
    {"device_mouse_raw_x", DeviceMouseRaw<IO_GetWindowMouseX>, 1},
    {"Tavi_MouseXRaw", DeviceMouseRaw<IO_GetWindowMouseX>, 1},
    {"device_mouse_raw_y", DeviceMouseRaw<IO_GetWindowMouseY>, 1},
    {"Tavi_MouseYRaw", DeviceMouseRaw<IO_GetWindowMouseY>, 1},
    {"device_get_tilt_x", Builtin_StubZero, 0},
    {"Tavi_GetTiltX", Builtin_StubZero, 0},
    {"device_get_tilt_y", Builtin_StubZero, 0},
    {"Tavi_GetTiltY", Builtin_StubZero, 0},
    {"device_get_tilt_z", Builtin_StubZero, 0},
    {"Tavi_GetTiltZ", Builtin_StubZero, 0},
    {"device_is_keypad_open", Builtin_StubZero, 0},
    {"Tavi_IsKeypadOpen", Builtin_StubZero, 0},
    {"get_timer", get_timer, 0},
    {"Tavi_GetTimer", get_timer, 0},
    {"Tavi_GetDevice", Builtin_StubMinusOne, 0},
    {"window_has_focus", window_has_focus, 0},
    {"os_is_paused", os_is_paused, 0},
    {"os_is_network_connected", os_is_network_connected, 0},
    {"os_get_config", os_get_config, 0},
    {"Tavi_GetConfig", os_get_config, 0},
    {"os_get_info", os_get_info, 0},
    {"os_get_language", os_get_language, 0},
    {"os_get_region", os_get_region, 0},
    {"display_get_dpi_x", DisplayDpi<Display_GetDpiX>, 0},
    {"display_get_dpi_y", DisplayDpi<Display_GetDpiY>, 0},
    {"display_get_gui_width", display_get_gui_width, 0},
    {"display_get_gui_height", display_get_gui_height, 0},
    {"display_set_gui_size", display_set_gui_size, 2},
    {"display_set_gui_maximise", display_set_gui_maximise, 2},
    {"display_set_gui_maximize", display_set_gui_maximise, 2},
    {"url_open", url_open, 1},
    {"Tavi_OpenURL", url_open, 1},
    {"url_open_ext", url_open_ext, 2},
    {"Tavi_OpenURL_ext", url_open_ext, 2},
    {"url_open_full", url_open_ext, 3},
    {"Tavi_OpenURL_full", url_open_ext, 3},
    {"url_get_domain", url_get_domain, 1},
    {"os_powersave_enable", ReadFlagOnly, 1},
    {"os_lock_orientation", ReadFlagsAnswerZero, 1},
    {"os_set_orientation_lock", ReadFlagsAnswerZero, 2},
    {"analytics_event", analytics_event, 1},
    {"analytics_event_ext", analytics_event_ext, -1},
    {"cloud_file_save", cloud_file_save, 2},
    {"cloud_string_save", cloud_string_save, 2},
    {"cloud_synchronise", cloud_synchronise, 0},
    {"extension_stubfunc_string", extension_stubfunc_string, 0},
    {"nbx_input_playback", nbx_input_playback, 1},
    {"nbx_record_input_playback", nbx_record_input_playback, 1},
    {"nbx_save_input_playback", nbx_save_input_playback, 1},
};

// The graphics layer's processor report, which has nothing to tell on this platform.
constexpr BuiltinFunctionRecord kGraphicsQueries[] = {
    {"Tavi_GetCPUDetails", Builtin_StubZero, 0},
};

// This module's builtins, then those whose bodies other modules own, in their order, then the
// names of the services this build lacks.
const std::span<const BuiltinFunctionRecord> kFamilies[] = {
    kPlatformBuiltins,
    Digest_Builtins,
    Interaction_DeviceMouseBuiltins,
    Video_Builtins,
    kGraphicsQueries,
    Platform_ServiceStubs,
};

}  // namespace

void Platform_RegisterFunctions() {
    // A builtin added to a table already in kFamilies needs no change here; a new table has to be
    // listed there to be registered by this loop.
    for (std::span<const BuiltinFunctionRecord> family : kFamilies) Code_Function_AddAll(family);
}
