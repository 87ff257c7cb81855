#pragma once

// The graphics builtin module's registrar: the drawing, colour, text, surface, sprite-information,
// texture, display and window builtins, family by family as they are built.
void Function_Graphics_Init();
