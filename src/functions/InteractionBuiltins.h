#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The families of the interaction module that act on the running game (its dialogs and its input
// state) belong to the runner, which hands them in before the builtins are registered. Empty until
// then.
struct InteractionRunnerFamilies {
    std::span<const BuiltinFunctionRecord> messages;         // show_message to load_info
    std::span<const BuiltinFunctionRecord> highScoreDrawing;  // draw_highscore, after the table's own
    std::span<const BuiltinFunctionRecord> prompts;          // get_integer to the file pickers
    std::span<const BuiltinFunctionRecord> checks;           // Num Lock, key maps, key and button checks
    std::span<const BuiltinFunctionRecord> virtualKeyboard;  // registered only with the version-2 header
    std::span<const BuiltinFunctionRecord> clearing;         // keyboard_clear to browser_input_capture
    std::span<const BuiltinFunctionRecord> gestures;         // the gesture settings, with the version-2 header only
    bool version2Header = false;
};
extern InteractionRunnerFamilies Interaction_RunnerFamilies;

// Registers the interaction module's builtins in their order: the messages, the high-score table
// (HighScore.h) and its drawing, the prompts, the input checks, the on-screen keyboard, the clearing calls and
// the gesture settings.
void Function_Interaction_Init();
