#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The families that act on the running game (events, the debug overlay and debug events, alarms,
// the game speed) belong to the runner core, which hands them in before the builtins are
// registered. Empty until then.
struct MiscRunnerFamilies {
    std::span<const BuiltinFunctionRecord> events;
    std::span<const BuiltinFunctionRecord> debugEvents;  // show_debug_overlay and debug_event
    std::span<const BuiltinFunctionRecord> alarms;
    std::span<const BuiltinFunctionRecord> gameSpeed;
};
extern MiscRunnerFamilies Misc_RunnerFamilies;

// Registers the miscellaneous module's builtins, family by family: events, debug output
// (DebugOutput.h) and debug events, the call stack (CallStackBuiltins.h), alarms, variables and structs (with static structs), the
// collector's (VariableBuiltins.h, GCBuiltins.h), dates (DateBuiltins.h), game speed.
void Function_Misc_Init();
