// The tile-set builtins that the layer module registers: its texture, its UVs, its name and its
// layout as a struct.
#include "core/services/Layers.h"
#include "functions/BuiltinResults.h"
#include "graphics/textures/TextureBuiltins.h"
#include "graphics/textures/TexturePages.h"
#include "layers/Background.h"
#include "layers/builtins/LayerBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"

#include <string>

namespace {

constexpr int64_t kMicrosecondsPerMillisecond = 1000;
// Shared by the two texture builtins at the end of the file, which pass it through "%s" so that
// the text is not itself read as a format.
constexpr const char* kMissingTileSet = "Trying to get texture from non-existing background.";

void TileSetGetName(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, Background_GetName(Value_GetArgInt32(args, 0)));
}

// An existing member of that name is overwritten and a missing one is added. Integer fields widen
// to double on the way in.
void SetMember(TVObjectBase* object, const char* name, double value) {
    Value_SetReal(object->GetOrAddMemberByName(name), value);
}

// The animated tiles: a member per tile whose row differs from the tile itself, holding the row up
// to its first 0.
void SetFrames(TVObjectBase* frames, const CBackground& set) {
    // With a frameCount of 4, a row of 5, 6, 7, 0 for tile 5 gives a member "5" holding [5, 6, 7].
    // A row of 5, 5, 5, 5 gives no member, because no entry differs from the tile.
    for (int32_t tile = 0; tile < set.tileCount; ++tile) {
        int32_t length = 0;
        bool animated = false;
        // The length is tested first, so FrameTile is not asked for a frame past the row's end.
        // The 0 that ends a row stops the loop before it can count as a difference.
        for (uint32_t shown; length < set.frameCount && (shown = set.FrameTile(uint32_t(tile), length)) != 0; ++length)
            animated |= shown != uint32_t(tile);
        if (length == 0 || !animated) continue;
        RValue* member = frames->GetOrAddMemberByName(std::to_string(tile).c_str());
        RValue* items = Result_NewArray(*member, length);
        for (int32_t i = 0; i < length; ++i) Value_SetReal(&items[i], set.FrameTile(uint32_t(tile), i));
    }
}

// A missing tile set leaves the result undefined.
void TileSetGetInfo(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CBackground* set = Background_Get(Value_GetArgInt32(args, 0));
    if (!set) return;
    // Whatever the result held is released before the struct overwrites it, and the object pointer
    // is read only after the struct has been made.
    Value_Free(&result);
    Struct_Create(&result);
    TVObjectBase* info = result.object;
    SetMember(info, "width", set->width);
    SetMember(info, "height", set->height);
    // The texture page named by the page entry takes precedence, and the set's own texture is used
    // only when there is no entry.
    SetMember(info, "texture", set->pageEntry ? TexturePageEntry_Read(set->pageEntry).texturePage : set->texture);
    SetMember(info, "tile_width", set->tileWidth);
    SetMember(info, "tile_height", set->tileHeight);
    SetMember(info, "tile_horizontal_separator", set->tileHSeparator);
    SetMember(info, "tile_vertical_separator", set->tileVSeparator);
    SetMember(info, "tile_columns", set->tileColumns);
    SetMember(info, "tile_count", set->tileCount);
    SetMember(info, "frame_count", set->frameCount);
    // The cast to double comes before the division, so fractions survive: 33333 microseconds
    // become 33.333 rather than 33.
    SetMember(info, "frame_length_ms", double(set->frameLength) / kMicrosecondsPerMillisecond);
    // The frames struct is always added, and it stays empty when no tile is animated, so scripts
    // can read it without testing for it.
    RValue* frames = info->GetOrAddMemberByName("frames");
    Struct_Create(frames);
    SetFrames(frames->object, *set);
}

constexpr BuiltinFunctionRecord kTileSetBuiltins[] = {
    {"tileset_get_texture", tileset_get_texture, 1},
    {"tileset_get_uvs", tileset_get_uvs, 1},
    {"tileset_get_name", TileSetGetName, 1},
    {"tileset_get_info", TileSetGetInfo, 1},
};

}  // namespace

void tileset_get_uvs(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    // The test must come before the call below, which dereferences the tile set. On failure the
    // result is left as it came in.
    if (!Background_Exists(index)) {
        Error_Report("%s", kMissingTileSet);
        return;
    }
    Texture_GetUVs(result, Background_Get(index)->GetTexture());
}

// Takes the same path as tileset_get_uvs, but answers with a handle to the texture instead of its
// coordinates.
void tileset_get_texture(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    if (!Background_Exists(index)) {
        Error_Report("%s", kMissingTileSet);
        return;
    }
    Texture_SetHandle(result, Background_Get(index)->GetTexture());
}

const std::span<const BuiltinFunctionRecord> Layer_TileSetBuiltins{kTileSetBuiltins};

// Hands each family's table to the function registry. A new family of layer builtins has to be
// added to this list, or scripts will not find its names.
void Layer_RegisterBuiltins() {
    for (const std::span<const BuiltinFunctionRecord> family :
         {Layer_GeneralBuiltins, Layer_BackgroundBuiltins, Layer_SpriteBuiltins, Layer_ActivationBuiltins,
          Layer_TilemapBuiltins, Layer_TileSetBuiltins, Layer_TileElementBuiltins, Layer_InstanceElementBuiltins,
          Layer_SequenceElementBuiltins})
        Code_Function_AddAll(family);
}
