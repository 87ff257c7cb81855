// Sprite elements as scripts see them: a sprite placed at a point of a layer, made, found,
// changed, read and destroyed by element id.
#include "layers/builtins/LayerBuiltins.h"

#include "layers/LayerPools.h"
#include "layers/builtins/ElementAccess.h"
#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/SpriteSequence.h"
#include "runtime/containers/Support.h"
#include "sprites/SpriteTable.h"

#include <cmath>

namespace {

// Describes a builtin of two arguments, the element id and then the new value, which is why
// SetIndex below reads argument 1. Both numbers before the callback are fixed at -1, so a builtin
// that needs other numbers there has to spell out its whole record, as kIndex does.
constexpr ElementAccess Setter(const char* name, ElementApply apply) {
    return {name, LAYER_ELEMENT_SPRITE, 2, -1, -1, apply};
}
// Describes a builtin of one argument, the element id. The caller picks the missing value for each
// property: 1 for the scales, -1 for the sprite and its index, and 0 for the rest, alpha included.
constexpr ElementAccess Getter(const char* name, double missing, ElementApply apply) {
    return {name, LAYER_ELEMENT_SPRITE, 1, -1, missing, apply};
}

// A sprite that takes its frames from a sequence shows the frame of its frame-track head: the
// index wraps into the track's keyframes, and the head moves to the same share of the keyframe
// that the index's whole part names.
void SetIndex(RValue&, CLayerElement* element, const RValue* args) {
    // The cast checks nothing at run time. It relies on the record that carries this callback
    // naming LAYER_ELEMENT_SPRITE, so SetIndex must not be bound to a record of another kind.
    auto* sprite = static_cast<CLayerSpriteElement*>(element);
    float value = Value_GetArgFloat(args, 1);
    // Without a frames track the whole block is skipped, so the index is stored exactly as the
    // script gave it, with no wrapping and no move of the head.
    if (CSequenceSpriteFramesTrack* track = SpriteSequence_FramesTrack(Sprite_Get(sprite->sprite), nullptr)) {
        const IKeyframeStore* store = Track_GetKeyframeStore(track);
        const int32_t count = store->count;
        // With 4 keyframes an index of 5.5 wraps to 1.5, so the whole part is 1 and the share is
        // 0.5. An empty track has a count of 0, and then the range test below fails for any value,
        // so the keyframe array is not read.
        value = Math_FModPositive(value, float(count));
        const float whole = std::floor(value);
        // Not a number wraps to itself and names no keyframe.
        if (whole >= 0 && whole < float(count)) {
            // A keyframe slot can be null, in which case the head stays where it was. Otherwise
            // the share is scaled by the keyframe's length: the value 1.5 on a keyframe that
            // starts at frame 10 and lasts 4 puts the head at 10 + 0.5 * 4 = 12.
            if (const KeyframeBase* keyframe = store->keyframes[int32_t(whole)])
                sprite->frameTrackPosition = keyframe->frame + (value - whole) * keyframe->length;
        }
    }
    // For a sprite with a track this stores the wrapped value, so after a script sets 5.5 on 4
    // keyframes the field holds 1.5. The index is stored even when no keyframe was found for the
    // head.
    sprite->imageIndex = value;
}

constexpr ElementAccess kChange = Setter("layer_sprite_change", ElementSetField<&CLayerSpriteElement::sprite>);
// Written out in full because it needs 0 where Setter puts -1, and bound to SetIndex rather than
// to a plain field setter because the frame-track head has to move together with imageIndex.
constexpr ElementAccess kIndex{"layer_sprite_index", LAYER_ELEMENT_SPRITE, 2, 0, 0, SetIndex};
constexpr ElementAccess kSpeed = Setter("layer_sprite_speed", ElementSetField<&CLayerSpriteElement::imageSpeed>);
constexpr ElementAccess kXScale = Setter("layer_sprite_xscale", ElementSetField<&CLayerSpriteElement::xscale>);
constexpr ElementAccess kYScale = Setter("layer_sprite_yscale", ElementSetField<&CLayerSpriteElement::yscale>);
constexpr ElementAccess kAngle = Setter("layer_sprite_angle", ElementSetField<&CLayerSpriteElement::angle>);
constexpr ElementAccess kBlend = Setter("layer_sprite_blend", ElementSetField<&CLayerSpriteElement::blend>);
constexpr ElementAccess kAlpha = Setter("layer_sprite_alpha", ElementSetField<&CLayerSpriteElement::alpha>);
constexpr ElementAccess kX = Setter("layer_sprite_x", ElementSetField<&CLayerSpriteElement::x>);
constexpr ElementAccess kY = Setter("layer_sprite_y", ElementSetField<&CLayerSpriteElement::y>);
constexpr ElementAccess kGetSprite = Getter("layer_sprite_get_sprite", -1, ElementGetField<&CLayerSpriteElement::sprite>);
constexpr ElementAccess kGetIndex = Getter("layer_sprite_get_index", -1, ElementGetField<&CLayerSpriteElement::imageIndex>);
constexpr ElementAccess kGetSpeed = Getter("layer_sprite_get_speed", 0, ElementGetField<&CLayerSpriteElement::imageSpeed>);
// A scale falls back to 1, the factor that changes nothing, so a script that multiplies by the
// answer is not left with a size of 0.
constexpr ElementAccess kGetXScale = Getter("layer_sprite_get_xscale", 1, ElementGetField<&CLayerSpriteElement::xscale>);
constexpr ElementAccess kGetYScale = Getter("layer_sprite_get_yscale", 1, ElementGetField<&CLayerSpriteElement::yscale>);
constexpr ElementAccess kGetAngle = Getter("layer_sprite_get_angle", 0, ElementGetField<&CLayerSpriteElement::angle>);
constexpr ElementAccess kGetBlend = Getter("layer_sprite_get_blend", 0, ElementGetField<&CLayerSpriteElement::blend>);
constexpr ElementAccess kGetAlpha = Getter("layer_sprite_get_alpha", 0, ElementGetField<&CLayerSpriteElement::alpha>);
constexpr ElementAccess kGetX = Getter("layer_sprite_get_x", 0, ElementGetField<&CLayerSpriteElement::x>);
constexpr ElementAccess kGetY = Getter("layer_sprite_get_y", 0, ElementGetField<&CLayerSpriteElement::y>);

// These records are template arguments in the table below, so they must stay constants with static
// storage.
constexpr ElementSearch kExists{"layer_sprite_exists", LAYER_ELEMENT_SPRITE};
constexpr ElementSearch kDestroy{"layer_sprite_destroy", LAYER_ELEMENT_SPRITE};

// The first element of that name decides, whatever its kind.
void LayerSpriteGetId(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The answer is set before any test, so each early return below leaves -1 for the script.
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 2, "layer_sprite_get_id")) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const CLayerElement* element = Element_FirstNamed(layer, Value_GetArgString(args, 1));
    // If a tile and then a sprite on the layer share the name, the tile is found first and the
    // answer stays -1.
    if (element && element->kind == LAYER_ELEMENT_SPRITE) Value_SetReal(&result, element->id);
}

void LayerSpriteCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 4, "layer_sprite_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    // The layer is tested before the pool is asked for an element, so a failed call has nothing to
    // give back.
    if (!layer) {
        Error_ReportText("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Only the position and the sprite are written here. The scales, angle, blend, alpha and speed
    // stay as the pool hands them out, and the sprite index is stored without a test that such a
    // sprite exists.
    auto* element = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
    element->x = Value_GetArgFloat(args, 1);
    element->y = Value_GetArgFloat(args, 2);
    element->sprite = Value_GetArgInt32(args, 3);
    // The fields are filled in first, so the layer does not receive a half-set element. The value
    // returned here replaces the -1.
    Value_SetReal(&result, Element_AddCreated(room, layer, element));
}

// The number in each row repeats the argument count that the function or its record tests, and the
// name repeats the one used in messages. Change both places together.
constexpr BuiltinFunctionRecord kSpriteBuiltins[] = {
    {"layer_sprite_get_id", LayerSpriteGetId, 2},
    {"layer_sprite_exists", ElementExistsBuiltin<kExists>, 2},
    {"layer_sprite_create", LayerSpriteCreate, 4},
    {"layer_sprite_destroy", ElementDestroyBuiltin<kDestroy>, 1},
    {"layer_sprite_change", ElementAccessBuiltin<kChange>, 2},
    {"layer_sprite_index", ElementAccessBuiltin<kIndex>, 2},
    {"layer_sprite_speed", ElementAccessBuiltin<kSpeed>, 2},
    {"layer_sprite_xscale", ElementAccessBuiltin<kXScale>, 2},
    {"layer_sprite_yscale", ElementAccessBuiltin<kYScale>, 2},
    {"layer_sprite_angle", ElementAccessBuiltin<kAngle>, 2},
    {"layer_sprite_blend", ElementAccessBuiltin<kBlend>, 2},
    {"layer_sprite_alpha", ElementAccessBuiltin<kAlpha>, 2},
    {"layer_sprite_x", ElementAccessBuiltin<kX>, 2},
    {"layer_sprite_y", ElementAccessBuiltin<kY>, 2},
    {"layer_sprite_get_sprite", ElementAccessBuiltin<kGetSprite>, 1},
    {"layer_sprite_get_index", ElementAccessBuiltin<kGetIndex>, 1},
    {"layer_sprite_get_speed", ElementAccessBuiltin<kGetSpeed>, 1},
    {"layer_sprite_get_xscale", ElementAccessBuiltin<kGetXScale>, 1},
    {"layer_sprite_get_yscale", ElementAccessBuiltin<kGetYScale>, 1},
    {"layer_sprite_get_angle", ElementAccessBuiltin<kGetAngle>, 1},
    {"layer_sprite_get_blend", ElementAccessBuiltin<kGetBlend>, 1},
    {"layer_sprite_get_alpha", ElementAccessBuiltin<kGetAlpha>, 1},
    {"layer_sprite_get_x", ElementAccessBuiltin<kGetX>, 1},
    {"layer_sprite_get_y", ElementAccessBuiltin<kGetY>, 1},
};

}  // namespace

// The table is private to this file, and this view is what Layer_RegisterBuiltins reads. It refers
// to the table without copying it, which holds because the table has static storage.
const std::span<const BuiltinFunctionRecord> Layer_SpriteBuiltins{kSpriteBuiltins};
