/*
 * Passes the module's builtin tables to the function table in one run of calls. Most tables are
 * named directly from the headers above, while three arrive through spans in a shared global, so
 * this code needs no header for them. That global has to be filled before the registrar runs.
 */
#include "graphics/GraphicsModule.h"

#include "graphics/cameras/CameraBuiltins.h"
#include "graphics/cameras/ViewBuiltins.h"
#include "graphics/device/MatrixBuiltins.h"
#include "graphics/drawing/DrawBuiltins.h"
#include "graphics/drawing/LightBuiltins.h"
#include "graphics/fonts/FontBuiltins.h"
#include "graphics/state/GpuStateBuiltins.h"
#include "graphics/surfaces/SurfaceBuiltins.h"
#include "graphics/surfaces/SurfaceDraw.h"
#include "graphics/text/TextBuiltins.h"
#include "graphics/textures/TextureBuiltins.h"
#include "graphics/vertexbuffers/VertexBuiltins.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "sprites/SkeletonBuiltins.h"
#include "sprites/SpriteDrawBuiltins.h"
#include "sprites/SpriteInfoBuiltins.h"

// Starts as three empty spans, so a family nobody sets hands over no records. The spans do not own
// their records, which must still exist when registration reads them.
GraphicsRunnerFamilies Graphics_RunnerFamilies;

void Function_Graphics_Init() {
    Code_Function_AddAll(Draw_Builtins);
    // The spans are read at this point; assigning one afterwards does not change what this call
    // passed on.
    Code_Function_AddAll(Graphics_RunnerFamilies.drawControl);
    Code_Function_AddAll(Graphics_RunnerFamilies.display);
    Code_Function_AddAll(Graphics_RunnerFamilies.window);
    Code_Function_AddAll(Colour_Builtins);
    Code_Function_AddAll(Texture_Builtins);
    Code_Function_AddAll(Font_Builtins);
    Code_Function_AddAll(Text_Builtins);
    Code_Function_AddAll(Camera_Builtins);
    Code_Function_AddAll(View_Builtins);
    Code_Function_AddAll(Surface_Builtins);
    Code_Function_AddAll(SurfaceDraw_Builtins);
    Code_Function_AddAll(SpriteDraw_Builtins);
    Code_Function_AddAll(SpriteInfo_Builtins);
    Code_Function_AddAll(Skeleton_Builtins);
    Code_Function_AddAll(GpuState_Builtins);
    Code_Function_AddAll(Matrix_Builtins);
    Code_Function_AddAll(Light_Builtins);
    Code_Function_AddAll(Vertex_Builtins);
}
