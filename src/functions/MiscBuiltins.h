#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The families that act on the running game (events, the debug overlay and debug events, alarms,
// the game speed) belong to the runner core, and those over native libraries, the window and
// graphics device handles and GIF recording to the layers that own them; each is handed in before
// the builtins are registered. Empty until then.
struct MiscRunnerFamilies {
    std::span<const BuiltinFunctionRecord> events;
    std::span<const BuiltinFunctionRecord> externalCalls;
    std::span<const BuiltinFunctionRecord> windowHandles;
    std::span<const BuiltinFunctionRecord> debugEvents;  // show_debug_overlay and debug_event
    std::span<const BuiltinFunctionRecord> gif;
    std::span<const BuiltinFunctionRecord> alarms;
    std::span<const BuiltinFunctionRecord> gameSpeed;
    std::span<const BuiltinFunctionRecord> extensions;
};
extern MiscRunnerFamilies Misc_RunnerFamilies;

// Registers the miscellaneous module's builtins, family by family: events, external calls, window
// handles, debug output (DebugOutput.h) and debug events, the call stack (CallStackBuiltins.h), GIF
// recording, alarms, variables and structs (with static structs), the collector's
// (VariableBuiltins.h, GCBuiltins.h), the clipboard (ClipboardBuiltins.h), dates (DateBuiltins.h),
// game speed, extensions.
void Function_Misc_Init();
