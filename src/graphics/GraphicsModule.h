#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The graphics builtin module's registrar: the drawing, colour, text, surface, sprite-information,
// texture, display and window builtins, family by family as they are built.
void Function_Graphics_Init();

// The module's builtins that act on the running game and its window: the runner core owns what
// they change and sets these before registration.
struct GraphicsRunnerFamilies {
    std::span<const BuiltinFunctionRecord> drawControl;  // the draw-event switch, drawing paths
    std::span<const BuiltinFunctionRecord> display;
    std::span<const BuiltinFunctionRecord> window;
};
extern GraphicsRunnerFamilies Graphics_RunnerFamilies;
