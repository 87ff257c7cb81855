/*
 * Exposes gamepads to scripts as builtins and fills the mapping database when they are registered.
 * A typical handler turns its first argument into a device with PadArg, converts any button or
 * axis code with CodeArg and the slot's mapping, then stores the device's answer in the result. A
 * slot that names no device gives a neutral answer, such as 0 or a fixed text, or makes a setter
 * do nothing. Gamepad state lives in the device objects and the mapping database, not here.
 */
#include "input/GamepadBuiltins.h"

#include "input/GamepadDevice.h"
#include "input/GamepadMapping.h"
#include "input/Gamepads.h"
#include "platform/gamepad/PadDevices.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace {

constexpr const char* kBadPad = "device index out of range";

using Args = RValue*;

// Game bindings reach these builtins unchecked: a slot that is not a number of 0..count-1 (NaN
// included) names no pad.
GamepadDevice* PadArg(const RValue* args, int index, int32_t* slot = nullptr) {
    const double real = Value_GetArgReal(args, index);
    // The test is written as a negated range because NaN fails both comparisons and so ends up
    // refused. It also has to precede the conversion, since casting an out-of-range double to an
    // integer is undefined. With 4 slots, 3.7 passes and becomes slot 3, while 4 and -0.5 are
    // refused.
    if (!(real >= 0 && real < double(Gamepad_GetCount()))) return nullptr;
    const int32_t n = int32_t(real);
    // Written only on success, so callers that pass a slot start it at 0 and use it only once a
    // pad has come back.
    if (slot) *slot = n;
    return Gamepad_Get(n);
}

// A button or axis argument as an int32; anything else (NaN, out of range) names nothing.
int32_t CodeArg(const RValue* args, int index) {
    const double real = Value_GetArgReal(args, index);
    // Both int32 limits are exact as doubles, so this comparison loses nothing. As in PadArg, NaN
    // fails it and the cast below sees only values that fit; 2.9 becomes 2.
    if (!(real >= double(std::numeric_limits<int32_t>::min()) && real <= double(std::numeric_limits<int32_t>::max())))
        return -1;
    return int32_t(real);
}

// A level in 0..1; NaN is outside.
bool InUnitRange(double value) { return value >= 0 && value <= 1; }

void IsSupported(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    Value_SetReal(&result, Gamepad_IsSupported() ? 1 : 0);
}

void GetDeviceCount(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) { Value_SetReal(&result, Gamepad_GetCount()); }

void IsConnected(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const GamepadDevice* pad = PadArg(args, 0);
    Value_SetReal(&result, pad && pad->IsConnected() ? 1 : 0);
}

void GetDescription(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const GamepadDevice* pad = PadArg(args, 0);
    Value_SetString(&result, pad ? pad->GetDescription().c_str() : "");
}

// The getter is a template argument, so each instantiation is a plain function with the signature
// the builtin table needs. A missing pad reads as 0.
template <float (GamepadDevice::*level)() const>
void GetLevel(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const GamepadDevice* pad = PadArg(args, 0);
    Value_SetReal(&result, pad ? (pad->*level)() : 0);
}

void SetButtonThreshold(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    GamepadDevice* pad = PadArg(args, 0);
    if (!pad) return;
    const double value = Value_GetArgReal(args, 1);
    // Checked before narrowing to float; a refused value is reported and leaves the pad's
    // threshold as it was. A missing pad has already returned above, without a report.
    if (!InUnitRange(value)) {
        Error_Report("Button threshold is outside the accepted range");
        return;
    }
    pad->SetButtonThreshold(float(value));
}

void SetAxisDeadzone(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    GamepadDevice* pad = PadArg(args, 0);
    if (!pad) return;
    const double value = Value_GetArgReal(args, 1);
    if (!InUnitRange(value)) {
        Error_Report("Axis dead zone is outside the accepted range");
        return;
    }
    pad->SetAxisDeadzone(float(value));
}

template <int32_t (GamepadDevice::*count)() const>
void GetCount(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const GamepadDevice* pad = PadArg(args, 0);
    Value_SetReal(&result, pad ? (pad->*count)() : 0);
}

// One body serves the down, pressed and released checks, which differ only in the device method
// they call.
template <bool (GamepadDevice::*check)(int32_t) const>
void ButtonCheck(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    int32_t slot = 0;
    const GamepadDevice* pad = PadArg(args, 0, &slot);
    // The script's code is translated for this slot before the device sees it. The && stops first
    // when there is no pad, so the slot's initial 0 is never used for a translation.
    Value_SetReal(&result, pad && (pad->*check)(Gamepad_TranslateButton(slot, CodeArg(args, 1))) ? 1 : 0);
}

void ButtonValue(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Comes before the pad lookup, so it runs even when the slot names no pad.
    Gamepad_WarnNoXInput();
    int32_t slot = 0;
    const GamepadDevice* pad = PadArg(args, 0, &slot);
    Value_SetReal(&result, pad ? pad->GetButtonValue(Gamepad_TranslateButton(slot, CodeArg(args, 1))) : 0);
}

void AxisValue(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    int32_t slot = 0;
    const GamepadDevice* pad = PadArg(args, 0, &slot);
    Value_SetReal(&result, pad ? pad->GetAxisValue(Gamepad_TranslateAxis(slot, CodeArg(args, 1))) : 0);
}

void HatValue(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    const GamepadDevice* pad = PadArg(args, 0);
    // The hat index goes to the device as converted, with no per-slot translation as buttons and
    // axes have.
    Value_SetReal(&result, pad ? pad->GetHatValue(CodeArg(args, 1)) : 0);
}

void SetVibration(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    if (GamepadDevice* pad = PadArg(args, 0)) pad->SetVibration(Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2));
}

// Pads have no light bar here: the colour is read and nothing changes.
void SetColour(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    PadArg(args, 0);
    Value_GetArgReal(args, 1);
}

// No pad has options on this platform, so every name is unknown.
void GetOption(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    int32_t slot = 0;
    // Set before the pad check so that both ways out leave the result undefined; only a valid slot
    // also prints the console line.
    Value_SetUndefined(&result);
    if (!PadArg(args, 0, &slot)) return;
    g_ReleaseConsole->Output("Could not get option '%s' for gamepad %d.\n", Value_GetArgString(args, 1), slot);
}

void SetOption(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Gamepad_WarnNoXInput();
    int32_t slot = 0;
    // The answer is false whether or not the pad exists. The third argument, the value to set, is
    // not read.
    Value_SetBool(&result, false);
    if (!PadArg(args, 0, &slot)) return;
    g_ReleaseConsole->Output("Failed to set option '%s' for gamepad %d.\n", Value_GetArgString(args, 1), slot);
}

void GetGuid(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const GamepadDevice* pad = PadArg(args, 0);
    if (!pad) {
        Value_SetString(&result, kBadPad);
        return;
    }
    // Scripts can tell three cases apart: the out-of-range text for a bad slot, "none" for a pad
    // with an empty GUID, and the GUID itself.
    Value_SetString(&result, pad->GetGUID().empty() ? "none" : pad->GetGUID().c_str());
}

void GetMapping(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const GamepadDevice* pad = PadArg(args, 0);
    Value_SetString(&result, pad ? pad->GetMappingString().c_str() : kBadPad);
}

void TestMapping(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    // The parsed mapping is handed to this one pad and is not added to the database, unlike in
    // AddMappingFromString.
    if (GamepadDevice* pad = PadArg(args, 0)) pad->SetOwnMapping(GamepadMapping_Parse(Value_GetArgString(args, 1)));
}

void RemoveMapping(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    if (GamepadDevice* pad = PadArg(args, 0)) pad->RemoveMapping();
}

void AddMappingFromString(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    const char* text = Value_GetArgString(args, 0);
    // A null result means the text did not parse, and the text is then echoed to the console.
    // Otherwise ownership moves into GamepadMapping_Add, so the pointer must not be used
    // afterwards.
    if (std::unique_ptr<GamepadMapping> mapping = GamepadMapping_Parse(text))
        GamepadMapping_Add(std::move(mapping));
    else
        g_ReleaseConsole->Output("Unable to parse mapping string - %s\n", text);
}

void AddMappingFromFile(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, GamepadMapping_LoadFile(Value_GetArgString(args, 0)));
}

void GetHardwareMappings(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    Value_SetString(&result, GamepadMapping_DatabaseText().c_str());
}

// Each row gives the script name, the handler and the argument count. Handlers index their
// arguments without looking at the count passed in, so a row's number must stay above the highest
// index its handler reads: SetVibration reads index 2 and is listed with 3. Both spellings of
// colour share one handler.
constexpr BuiltinFunctionRecord kGamepadBuiltins[] = {
    {"gamepad_is_supported", IsSupported, 0},
    {"gamepad_get_device_count", GetDeviceCount, 0},
    {"gamepad_is_connected", IsConnected, 1},
    {"gamepad_get_description", GetDescription, 1},
    {"gamepad_get_button_threshold", GetLevel<&GamepadDevice::GetButtonThreshold>, 1},
    {"gamepad_set_button_threshold", SetButtonThreshold, 2},
    {"gamepad_get_axis_deadzone", GetLevel<&GamepadDevice::GetAxisDeadzone>, 1},
    {"gamepad_set_axis_deadzone", SetAxisDeadzone, 2},
    {"gamepad_button_count", GetCount<&GamepadDevice::GetButtonCount>, 1},
    {"gamepad_button_check", ButtonCheck<&GamepadDevice::IsButtonDown>, 2},
    {"gamepad_button_check_pressed", ButtonCheck<&GamepadDevice::IsButtonPressed>, 2},
    {"gamepad_button_check_released", ButtonCheck<&GamepadDevice::IsButtonReleased>, 2},
    {"gamepad_button_value", ButtonValue, 2},
    {"gamepad_axis_count", GetCount<&GamepadDevice::GetAxisCount>, 1},
    {"gamepad_axis_value", AxisValue, 2},
    {"gamepad_hat_value", HatValue, 2},
    {"gamepad_hat_count", GetCount<&GamepadDevice::GetHatCount>, 1},
    {"gamepad_remove_mapping", RemoveMapping, 1},
    {"gamepad_test_mapping", TestMapping, 2},
    {"gamepad_get_mapping", GetMapping, 1},
    {"gamepad_get_guid", GetGuid, 1},
    {"gamepad_set_vibration", SetVibration, 3},
    {"gamepad_add_hardware_mapping_from_string", AddMappingFromString, 1},
    {"gamepad_add_hardware_mapping_from_file", AddMappingFromFile, 1},
    {"gamepad_get_hardware_mappings", GetHardwareMappings, 0},
    {"gamepad_set_color", SetColour, 2},
    {"gamepad_set_colour", SetColour, 2},
    {"gamepad_set_option", SetOption, 3},
    {"gamepad_get_option", GetOption, 2},
};

}  // namespace

void Gamepad_RegisterBuiltins() {
    Code_Function_AddAll(kGamepadBuiltins);
    // The device layer's own rows come from its started subsystem, so it starts before they are read.
    Gamepad_LoadXInput();
    // Emptied first so that registering again does not pile new rows onto old ones. The sources
    // then follow in a fixed order: the device layer's rows, the file, and last the environment
    // variable.
    GamepadMapping_ClearDatabase();
    // Held in a local because ParseList is given only a pointer and a length, so the text must
    // outlive that call.
    const std::string known = platform::PadDevices_KnownMappings();
    GamepadMapping_ParseList(known.data(), known.size());
    GamepadMapping_LoadFile("gamecontrollerdb.txt");
    // getenv gives null when the variable is unset. Its text is parsed as a single mapping, not as
    // a list, and is dropped without a console line if it does not parse.
    if (const char* config = std::getenv("SDL_GAMECONTROLLERCONFIG")) {
        if (std::unique_ptr<GamepadMapping> mapping = GamepadMapping_Parse(config)) GamepadMapping_Add(std::move(mapping));
    }
}
