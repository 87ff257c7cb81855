#include "functions/MiscBuiltins.h"

#include "functions/GCBuiltins.h"
#include "functions/VariableBuiltins.h"

void Function_Misc_Init() {
    Function_Variable_Init();
    Function_GC_Init();
}
