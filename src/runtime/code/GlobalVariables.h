#pragma once

#include <cstdint>

struct RValue;

// The game's global variables: members of the global object, keyed by variable id.

// One byte per game variable (id - 100000): 1 makes the interpreter take that variable as global.
struct GlobalVarFlagArray {
    uint8_t* flags;
    int32_t length;
};
extern GlobalVarFlagArray GlobalVarFlags;

inline constexpr int32_t GLOBAL_VAR_FLAG_COUNT = 10000;

// Sizes the flags to GLOBAL_VAR_FLAG_COUNT and clears them (after the data file is read).
void Variable_Global_Init();
void Variable_Global_Free();

// The flag of a game variable; 0 for any id outside the flags.
inline uint8_t Variable_IsGlobalVar(int32_t id) {
    const uint32_t index = static_cast<uint32_t>(id) - 100000u;
    return index < static_cast<uint32_t>(GlobalVarFlags.length) ? GlobalVarFlags.flags[index] : 0;
}

// Reads the global (made when missing). A global that was never set but bears the name of a
// builtin function reads as a method of that builtin. False while there is no global object.
bool Variable_Global_GetValue(int32_t id, int32_t arrayIndex, RValue* result, bool asReference, bool grow);
// Writes the global (made when missing); a global made by this write becomes enumerable,
// configurable and writable, while an existing one keeps its attributes.
void Variable_Global_SetValue(int32_t id, int32_t arrayIndex, const RValue* value);
