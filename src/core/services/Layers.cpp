#include "core/services/Layers.h"

#include "core/objects/EventDispatch.h"
#include "graphics/textures/TextureBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"

namespace {

int32_t s_lastTileId = 0;

constexpr int32_t kDrawEvent = 8;

struct DrawPass {
    int32_t subtype;
};
constexpr DrawPass kDrawPasses[] = {
    {76},  // pre-draw
    {72},  // draw begin
    {0},   // draw
    {73},  // draw end
    {77},  // post-draw
    {74},  // draw GUI begin
    {64},  // draw GUI
    {75},  // draw GUI end
};

}  // namespace

bool Sequence_Prepare() { return true; }

void Draw_Screen() {
    for (const DrawPass& pass : kDrawPasses) Event_DispatchPass(kDrawEvent, pass.subtype);
}

void Tile_SetLastId(int32_t id) { s_lastTileId = id; }

const CBackground* Background_Get(int32_t /*index*/) { return nullptr; }

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

namespace {
constexpr const char* kMissingTileSet = "Trying to get texture from non-existing background.";
}  // namespace

void tileset_get_uvs(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("%s", kMissingTileSet);
        return;
    }
    Texture_GetUVs(result, Background_Get(index)->GetTexture());
}

void tileset_get_texture(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("%s", kMissingTileSet);
        return;
    }
    Value_Free(&result);
    result.v64 = Background_Get(index)->GetTexture();
    result.flags = 0;
    result.kind = VALUE_PTR;
}
int32_t Background_Find(const char* /*name*/) { return -1; }
const char* Background_GetName(int32_t /*index*/) { return "<undefined>"; }
