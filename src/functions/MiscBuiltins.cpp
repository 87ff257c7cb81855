#include "functions/MiscBuiltins.h"

#include "functions/GCBuiltins.h"

void Function_Misc_Init() { Function_GC_Init(); }
