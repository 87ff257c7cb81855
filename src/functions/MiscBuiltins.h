#pragma once

// Registers the miscellaneous module's builtins, family by family: variables and structs (with
// static structs), then the collector's (VariableBuiltins.h, GCBuiltins.h).
void Function_Misc_Init();
