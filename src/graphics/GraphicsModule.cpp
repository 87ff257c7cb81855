#include "graphics/GraphicsModule.h"

#include "graphics/fonts/FontBuiltins.h"
#include "graphics/text/TextBuiltins.h"
#include "graphics/textures/TextureBuiltins.h"
#include "runtime/code/BuiltinFunctionTable.h"

void Function_Graphics_Init() {
    Code_Function_AddAll(Texture_Builtins);
    Code_Function_AddAll(Font_Builtins);
    Code_Function_AddAll(Text_Builtins);
}
