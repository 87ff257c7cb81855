// Single tile elements as scripts see them: a rectangle of a sprite placed on a layer, made,
// found, changed, read and destroyed by element id.
#include "layers/builtins/LayerBuiltins.h"

#include "graphics/GraphicsArrays.h"
#include "layers/LayerPools.h"
#include "layers/builtins/ElementAccess.h"

namespace {

// Most tile builtins put their name between double quotes in the count message.
constexpr ElementAccess Setter(const char* name, ElementApply apply) {
    // The argument count is 2, the element id and the new value. The final true asks for the
    // quoted form of the name, so a record written without this helper gets the unquoted form
    // unless it adds the flag itself.
    return {name, LAYER_ELEMENT_TILE, 2, -1, -1, apply, true};
}
// The argument count is 1, the element id. The missing value is chosen for each property below: -1
// for the sprite, 1 for the scales and 0 for position, blend, alpha and visibility.
constexpr ElementAccess Getter(const char* name, double missing, ElementApply apply) {
    return {name, LAYER_ELEMENT_TILE, 1, -1, missing, apply, true};
}

// Any number but 0 shows the tile, unlike the flags of the other elements.
void SetVisible(RValue&, CLayerElement* element, const RValue* args) {
    // The test is for inequality with 0, not for a threshold, so 0.3 and -1 both show the tile.
    static_cast<CLayerTileElement*>(element)->visible = Value_GetArgFloat(args, 1) != 0.0f;
}

// Reads the rectangle from the four arguments after the element id. The numbers are stored as they
// come: neither a negative size nor a rectangle that reaches past the sprite is refused or trimmed
// here.
void SetRegion(RValue&, CLayerElement* element, const RValue* args) {
    auto* tile = static_cast<CLayerTileElement*>(element);
    tile->left = Value_GetArgInt32(args, 1);
    tile->top = Value_GetArgInt32(args, 2);
    tile->width = Value_GetArgInt32(args, 3);
    tile->height = Value_GetArgInt32(args, 4);
}

// Answers with an array of left, top, width and height, the same order in which layer_tile_region
// takes them, so a script can read a region, change one entry and pass all four back.
void GetRegion(RValue& result, CLayerElement* element, const RValue*) {
    const auto* tile = static_cast<const CLayerTileElement*>(element);
    // The casts are needed because a braced list does not accept an implicit conversion from a
    // run-time integer to double. A double holds every 32-bit integer exactly, so nothing is lost.
    const double region[] = {double(tile->left), double(tile->top), double(tile->width), double(tile->height)};
    Graphics_ArrayFromReals(result, 4, region);
}

constexpr ElementAccess kChange = Setter("layer_tile_change", ElementSetField<&CLayerTileElement::sprite>);
constexpr ElementAccess kXScale = Setter("layer_tile_xscale", ElementSetField<&CLayerTileElement::xscale>);
constexpr ElementAccess kYScale = Setter("layer_tile_yscale", ElementSetField<&CLayerTileElement::yscale>);
constexpr ElementAccess kBlend = Setter("layer_tile_blend", ElementSetField<&CLayerTileElement::blend>);
constexpr ElementAccess kAlpha = Setter("layer_tile_alpha", ElementSetField<&CLayerTileElement::alpha>);
constexpr ElementAccess kX = Setter("layer_tile_x", ElementSetField<&CLayerTileElement::x>);
constexpr ElementAccess kY = Setter("layer_tile_y", ElementSetField<&CLayerTileElement::y>);
// Setter cannot describe this one, since it takes five arguments: the id and the four numbers of
// the rectangle. Without the final flag the count message shows the name unquoted.
constexpr ElementAccess kRegion{"layer_tile_region", LAYER_ELEMENT_TILE, 5, -1, -1, SetRegion};
constexpr ElementAccess kVisible = Setter("layer_tile_visible", SetVisible);
constexpr ElementAccess kGetSprite = Getter("layer_tile_get_sprite", -1, ElementGetField<&CLayerTileElement::sprite>);
constexpr ElementAccess kGetXScale = Getter("layer_tile_get_xscale", 1, ElementGetField<&CLayerTileElement::xscale>);
constexpr ElementAccess kGetYScale = Getter("layer_tile_get_yscale", 1, ElementGetField<&CLayerTileElement::yscale>);
constexpr ElementAccess kGetBlend = Getter("layer_tile_get_blend", 0, ElementGetField<&CLayerTileElement::blend>);
constexpr ElementAccess kGetAlpha = Getter("layer_tile_get_alpha", 0, ElementGetField<&CLayerTileElement::alpha>);
constexpr ElementAccess kGetX = Getter("layer_tile_get_x", 0, ElementGetField<&CLayerTileElement::x>);
constexpr ElementAccess kGetY = Getter("layer_tile_get_y", 0, ElementGetField<&CLayerTileElement::y>);
// Spelled out rather than made by Getter, which would set the quoting flag. GetRegion takes the
// place of a field getter because four fields make up one answer.
constexpr ElementAccess kGetRegion{"layer_tile_get_region", LAYER_ELEMENT_TILE, 1, -1, -1, GetRegion};
constexpr ElementAccess kGetVisible = Getter("layer_tile_get_visible", 0, ElementGetField<&CLayerTileElement::visible>);

// Only destroying uses a shared search record here. The exists builtin accepts two different
// argument counts and so has its own function below.
constexpr ElementSearch kDestroy{"layer_tile_destroy", LAYER_ELEMENT_TILE};

// One argument: any element of the id in the room; two: the first element of the layer with the
// id, when it is a tile.
void LayerTileExists(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    // The shared count helper is given one exact number, so a builtin that allows one or two
    // arguments has to test the count and report the error itself.
    if (argc != 1 && argc != 2) {
        Error_ReportText("layer_tile_exists() - takes one or two parameters");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (argc == 1) {
        Value_SetReal(&result, Layer_GetElement(room, Value_GetArgInt32(args, 0)) ? 1 : 0);
        return;
    }
    const CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) return;
    const CLayerElement* element = Element_FirstWithId(layer, Value_GetArgInt32(args, 1));
    // The two forms can disagree about one id: if it belongs to a sprite element, the call with
    // the id alone answers 1, while the call with its layer and the id answers 0.
    Value_SetReal(&result, element && element->kind == LAYER_ELEMENT_TILE ? 1 : 0);
}

// A missing layer is a console line here, not a script error.
void LayerTileCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 8, "layer_tile_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    // Leaves before an element is taken from the pool, so the answer is -1 and there is nothing to
    // release.
    if (!layer) {
        g_DebugConsole->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    auto* tile = static_cast<CLayerTileElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILE));
    // Arguments 1 and 2 place the tile, 3 names the sprite, and 4 to 7 give the rectangle within
    // it in the order left, top, width, height. None of them is range-checked here.
    tile->x = Value_GetArgFloat(args, 1);
    tile->y = Value_GetArgFloat(args, 2);
    tile->sprite = Value_GetArgInt32(args, 3);
    tile->left = Value_GetArgInt32(args, 4);
    tile->top = Value_GetArgInt32(args, 5);
    tile->width = Value_GetArgInt32(args, 6);
    tile->height = Value_GetArgInt32(args, 7);
    // Set explicitly so that a new tile shows at once, whatever the pool put in the field.
    tile->visible = true;
    // Adding comes last, once the tile is complete, and the value it returns becomes the script's
    // answer.
    Value_SetReal(&result, Element_AddCreated(room, layer, tile));
}

// Each row's number is the argument count that its function tests. For layer_tile_exists it is the
// larger of the two counts accepted. A new property needs both a record above and a row here.
constexpr BuiltinFunctionRecord kTileElementBuiltins[] = {
    {"layer_tile_exists", LayerTileExists, 2},
    {"layer_tile_create", LayerTileCreate, 8},
    {"layer_tile_destroy", ElementDestroyBuiltin<kDestroy>, 1},
    {"layer_tile_change", ElementAccessBuiltin<kChange>, 2},
    {"layer_tile_xscale", ElementAccessBuiltin<kXScale>, 2},
    {"layer_tile_yscale", ElementAccessBuiltin<kYScale>, 2},
    {"layer_tile_blend", ElementAccessBuiltin<kBlend>, 2},
    {"layer_tile_alpha", ElementAccessBuiltin<kAlpha>, 2},
    {"layer_tile_x", ElementAccessBuiltin<kX>, 2},
    {"layer_tile_y", ElementAccessBuiltin<kY>, 2},
    {"layer_tile_region", ElementAccessBuiltin<kRegion>, 5},
    {"layer_tile_visible", ElementAccessBuiltin<kVisible>, 2},
    {"layer_tile_get_sprite", ElementAccessBuiltin<kGetSprite>, 1},
    {"layer_tile_get_xscale", ElementAccessBuiltin<kGetXScale>, 1},
    {"layer_tile_get_yscale", ElementAccessBuiltin<kGetYScale>, 1},
    {"layer_tile_get_blend", ElementAccessBuiltin<kGetBlend>, 1},
    {"layer_tile_get_alpha", ElementAccessBuiltin<kGetAlpha>, 1},
    {"layer_tile_get_x", ElementAccessBuiltin<kGetX>, 1},
    {"layer_tile_get_y", ElementAccessBuiltin<kGetY>, 1},
    {"layer_tile_get_region", ElementAccessBuiltin<kGetRegion>, 1},
    {"layer_tile_get_visible", ElementAccessBuiltin<kGetVisible>, 1},
};

}  // namespace

// The public view of the private table; Layer_RegisterBuiltins hands it on together with the other
// families.
const std::span<const BuiltinFunctionRecord> Layer_TileElementBuiltins{kTileElementBuiltins};
