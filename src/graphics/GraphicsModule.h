#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The graphics builtin module's registrar: the drawing, colour, text, surface, sprite-information,
// texture, display and window builtins, family by family as they are built.
void Function_Graphics_Init();

// The module's builtins that act on the running game (the draw-event switch, drawing paths): the
// runner core owns what they change and sets this before registration.
extern std::span<const BuiltinFunctionRecord> Graphics_RunnerBuiltins;
