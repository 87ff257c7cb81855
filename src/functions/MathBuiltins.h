#pragma once

// Registers the builtins of the math module: the random builtins, then the numeric ones.
void Function_Math_Init();
