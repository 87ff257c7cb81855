#include "graphics/GraphicsModule.h"

#include "graphics/textures/TextureBuiltins.h"
#include "runtime/code/BuiltinFunctionTable.h"

void Function_Graphics_Init() { Code_Function_AddAll(Texture_Builtins); }
