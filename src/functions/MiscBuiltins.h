#pragma once

// Registers the miscellaneous module's builtins (the collector and weak-reference families).
void Function_Misc_Init();
