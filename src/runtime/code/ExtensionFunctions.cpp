#include "runtime/code/ExtensionFunctions.h"

int32_t Extension_FindFunction(const char* /*name*/) { return -1; }
