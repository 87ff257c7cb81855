// Background elements as scripts see them: a sprite drawn across a layer, made, found, changed,
// read and destroyed by element id.
#include "layers/builtins/LayerBuiltins.h"

#include "layers/LayerPools.h"
#include "layers/builtins/ElementAccess.h"
#include "runtime/containers/Support.h"
#include "sprites/SpriteTable.h"

namespace {

// Takes the element id and the new value. A setter answers -1 even when it succeeds, because the
// apply functions used here leave the result alone.
constexpr ElementAccess Setter(const char* name, ElementApply apply) {
    return {name, LAYER_ELEMENT_BACKGROUND, 2, -1, -1, apply};
}
// A wrong argument count answers -1, but a missing element answers the given value:
// layer_background_get_xscale gives -1 for the first and 1 for the second. That value also stays
// when the element has no data record, since ElementGetField then writes nothing.
constexpr ElementAccess Getter(const char* name, double missing, ElementApply apply) {
    return {name, LAYER_ELEMENT_BACKGROUND, 1, -1, missing, apply};
}

// The image index wraps into the frames of the element's sprite; a sprite without frames takes
// the value as it is.
void SetIndex(RValue&, CLayerElement* element, const RValue* args) {
    // The cast holds because ElementAccessBuiltin passes on only elements of the background kind.
    LayerBackgroundData* data = static_cast<CLayerBackgroundElement*>(element)->data;
    if (!data) return;
    // With four frames an index of 5 is stored as 1, and fractions are kept.
    data->imageIndex = Math_FModPositive(Value_GetArgFloat(args, 1), float(Sprite_GetFrameCount(data->sprite)));
}

// These records are passed to the templates by reference, so they must be objects with static
// storage, and each one yields a builtin of its own. The type of the named field picks the
// ElementArg_Read overload, so changing a type in LayerBackgroundData also changes how the
// script's value is read.
constexpr ElementAccess kVisible = Setter("layer_background_visible", ElementSetField<&LayerBackgroundData::visible>);
constexpr ElementAccess kHTiled = Setter("layer_background_htiled", ElementSetField<&LayerBackgroundData::htiled>);
constexpr ElementAccess kVTiled = Setter("layer_background_vtiled", ElementSetField<&LayerBackgroundData::vtiled>);
constexpr ElementAccess kXScale = Setter("layer_background_xscale", ElementSetField<&LayerBackgroundData::xscale>);
constexpr ElementAccess kYScale = Setter("layer_background_yscale", ElementSetField<&LayerBackgroundData::yscale>);
constexpr ElementAccess kStretch = Setter("layer_background_stretch", ElementSetField<&LayerBackgroundData::stretch>);
constexpr ElementAccess kBlend = Setter("layer_background_blend", ElementSetField<&LayerBackgroundData::blend>);
constexpr ElementAccess kAlpha = Setter("layer_background_alpha", ElementSetField<&LayerBackgroundData::alpha>);
// The index has its own apply function because wrapping needs the frame count. It wraps by the
// sprite set at that moment; the sprite setter writes only its own field and does not wrap the
// index again.
constexpr ElementAccess kIndex = Setter("layer_background_index", SetIndex);
constexpr ElementAccess kSpeed = Setter("layer_background_speed", ElementSetField<&LayerBackgroundData::imageSpeed>);
// Registered under two names; its count message names the first.
constexpr ElementAccess kSprite = Setter("layer_background_sprite", ElementSetField<&LayerBackgroundData::sprite>);
// A missing background reads as visible, so a script that must know whether it is there has to ask
// layer_background_exists.
constexpr ElementAccess kGetVisible =
    Getter("layer_background_get_visible", 1, ElementGetField<&LayerBackgroundData::visible>);
constexpr ElementAccess kGetSprite =
    Getter("layer_background_get_sprite", -1, ElementGetField<&LayerBackgroundData::sprite>);
constexpr ElementAccess kGetHTiled =
    Getter("layer_background_get_htiled", 0, ElementGetField<&LayerBackgroundData::htiled>);
constexpr ElementAccess kGetVTiled =
    Getter("layer_background_get_vtiled", 0, ElementGetField<&LayerBackgroundData::vtiled>);
// Both scales answer 1 for a missing element, not the 0 that the tiling, stretch, blend, alpha and
// speed getters give.
constexpr ElementAccess kGetXScale =
    Getter("layer_background_get_xscale", 1, ElementGetField<&LayerBackgroundData::xscale>);
constexpr ElementAccess kGetYScale =
    Getter("layer_background_get_yscale", 1, ElementGetField<&LayerBackgroundData::yscale>);
constexpr ElementAccess kGetStretch =
    Getter("layer_background_get_stretch", 0, ElementGetField<&LayerBackgroundData::stretch>);
constexpr ElementAccess kGetBlend = Getter("layer_background_get_blend", 0, ElementGetField<&LayerBackgroundData::blend>);
constexpr ElementAccess kGetAlpha = Getter("layer_background_get_alpha", 0, ElementGetField<&LayerBackgroundData::alpha>);
// Answers the stored index, so a script that set 5 on a sprite of four frames can read back 1.
constexpr ElementAccess kGetIndex =
    Getter("layer_background_get_index", -1, ElementGetField<&LayerBackgroundData::imageIndex>);
constexpr ElementAccess kGetSpeed =
    Getter("layer_background_get_speed", 0, ElementGetField<&LayerBackgroundData::imageSpeed>);

// Unlike the setters and getters, this search needs a layer as well as an element id, and finds
// nothing when the element lies on another layer.
constexpr ElementSearch kExists{"layer_background_exists", LAYER_ELEMENT_BACKGROUND};
constexpr ElementSearch kDestroy{"layer_background_destroy", LAYER_ELEMENT_BACKGROUND};

// The background named like its layer; the first element of that name decides, whatever its kind.
void LayerBackgroundGetId(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Stays the answer on each early return below.
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 1, "layer_background_get_id")) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer || !layer->name) return;
    // If a layer called Sky holds a tilemap called Sky ahead of a background called Sky, the
    // tilemap ends the search and the answer is -1.
    const CLayerElement* element = Element_FirstNamed(layer, layer->name);
    if (element && element->kind == LAYER_ELEMENT_BACKGROUND) Value_SetReal(&result, element->id);
}

// Nothing is allocated until the layer is found, so the failing paths have nothing to release.
void LayerBackgroundCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 2, "layer_background_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) {
        // A missing layer is raised as a script error here, while the setters and getters above
        // only leave their default answer.
        Error_ReportText("layer_background_create() - could not find specified layer in current room");
        return;
    }
    auto* element = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
    // Only the sprite comes from the script; the other fields start with what the record's own
    // initialisation gives them.
    element->data = new LayerBackgroundData();
    element->data->sprite = Value_GetArgInt32(args, 1);
    // Linking comes last, so the element already has its data record and sprite when it joins the
    // layer.
    Value_SetReal(&result, Element_AddCreated(room, layer, element));
}

// The number in each row equals the count that the row's function tests for, so the two must be
// changed together.
constexpr BuiltinFunctionRecord kBackgroundBuiltins[] = {
    {"layer_background_get_id", LayerBackgroundGetId, 1},
    {"layer_background_exists", ElementExistsBuiltin<kExists>, 2},
    {"layer_background_create", LayerBackgroundCreate, 2},
    {"layer_background_destroy", ElementDestroyBuiltin<kDestroy>, 1},
    {"layer_background_visible", ElementAccessBuiltin<kVisible>, 2},
    {"layer_background_htiled", ElementAccessBuiltin<kHTiled>, 2},
    {"layer_background_vtiled", ElementAccessBuiltin<kVTiled>, 2},
    {"layer_background_xscale", ElementAccessBuiltin<kXScale>, 2},
    {"layer_background_yscale", ElementAccessBuiltin<kYScale>, 2},
    {"layer_background_stretch", ElementAccessBuiltin<kStretch>, 2},
    {"layer_background_blend", ElementAccessBuiltin<kBlend>, 2},
    {"layer_background_alpha", ElementAccessBuiltin<kAlpha>, 2},
    {"layer_background_index", ElementAccessBuiltin<kIndex>, 2},
    {"layer_background_speed", ElementAccessBuiltin<kSpeed>, 2},
    {"layer_background_sprite", ElementAccessBuiltin<kSprite>, 2},
    {"layer_background_change", ElementAccessBuiltin<kSprite>, 2},
    {"layer_background_get_visible", ElementAccessBuiltin<kGetVisible>, 1},
    {"layer_background_get_sprite", ElementAccessBuiltin<kGetSprite>, 1},
    {"layer_background_get_htiled", ElementAccessBuiltin<kGetHTiled>, 1},
    {"layer_background_get_vtiled", ElementAccessBuiltin<kGetVTiled>, 1},
    {"layer_background_get_xscale", ElementAccessBuiltin<kGetXScale>, 1},
    {"layer_background_get_yscale", ElementAccessBuiltin<kGetYScale>, 1},
    {"layer_background_get_stretch", ElementAccessBuiltin<kGetStretch>, 1},
    {"layer_background_get_blend", ElementAccessBuiltin<kGetBlend>, 1},
    {"layer_background_get_alpha", ElementAccessBuiltin<kGetAlpha>, 1},
    {"layer_background_get_index", ElementAccessBuiltin<kGetIndex>, 1},
    {"layer_background_get_speed", ElementAccessBuiltin<kGetSpeed>, 1},
};

}  // namespace

// The table is local to this file and is handed out through this view, which stays valid because
// the array has static storage.
const std::span<const BuiltinFunctionRecord> Layer_BackgroundBuiltins{kBackgroundBuiltins};
