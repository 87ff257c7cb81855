/*
 * Answers two script calls about a tile set's texture. Each reads an index from the first
 * argument, checks it against the background table and passes that background's texture to a
 * shared helper that fills the result. The check comes first because the looked-up background is
 * dereferenced at once.
 */
#include "core/services/Layers.h"

#include "graphics/textures/TextureBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

bool Sequence_Prepare() { return true; }

namespace {
constexpr const char* kMissingTileSet = "Trying to get texture from non-existing background.";
}  // namespace

void tileset_get_uvs(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    if (!Background_Exists(index)) {
        // Returning after the report leaves result as the caller passed it.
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
    Texture_SetHandle(result, Background_Get(index)->GetTexture());
}
