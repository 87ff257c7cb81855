#include "core/builtins/PlatformBuiltins.h"
#include "core/builtins/SystemInformation.h"
#include "core/variables/BuiltinGlobals.h"
#include "runtime/code/BuiltinVariables.h"

namespace {

// The value of os_type on the desktop platform the game's code paths expect.
bool GetZero(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, 0); }
// No device kind and no browser on this platform.
bool GetMinusOne(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, -1); }

template <double (*read)()>
bool GetReal(CInstance*, int32_t, RValue* result) {
    return Variable_ResultReal(result, read());
}

constexpr BuiltinVariableRow kPlatformRows[] = {
    {"os_type", GetZero, nullptr},
    {"os_device", GetMinusOne, nullptr},
    {"os_version", GetReal<OS_GetVersion>, nullptr},
    {"os_browser", GetMinusOne, nullptr},
    {"browser_width", GetReal<Display_GetBufferWidth>, nullptr},
    {"browser_height", GetReal<Display_GetBufferHeight>, nullptr},
};

}  // namespace

void Platform_RegisterVariables() { Variable_BuiltIn_AddRows(kPlatformRows); }
