#include "layers/rendering/LayerRendering.h"

#include "core/frame/Window.h"
#include "core/datafile/GameData.h"
#include "core/objects/EventLists.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "layers/Layers.h"
#include "layers/rendering/TilemapDraw.h"
#include "layers/sequences/SequenceDraw.h"
#include "runtime/code/Script.h"
#include "runtime/code/ValueCall.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Double.h"
#include "simulation/particles/ParticleSystem.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <algorithm>

namespace {

constexpr int32_t kDrawEvent = 8;
constexpr int32_t kDrawSubtype = 0;

// Held back until the rollback layer lets it go: hidden like a destroyed instance.
constexpr uint32_t kGone = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_ROLLBACK_DESTROYED;
// An instance that its sequence owns and draws is left out of its layer's drawing.
constexpr uint32_t kDrawnBySequence = INSTANCE_FLAG_SEQUENCE_OWNED | INSTANCE_FLAG_DRAWABLE;

// Render states the colour fill of a background turns off: culling and fog.
constexpr int32_t kStateCull = 8;
constexpr int32_t kStateFog = 13;

const char* const kNineSliceBackground = "Background can't draw sprites that have nine-slice drawing enabled\n";

bool Hidden(const CInstance* instance) {
    return !(instance->instanceFlags & INSTANCE_FLAG_VISIBLE) || (instance->instanceFlags & kGone) ||
           (instance->instanceFlags & kDrawnBySequence) == kDrawnBySequence;
}

bool Handles(const CInstance* instance, int32_t subtype) {
    return instance->object && instance->object->HasEvent(kDrawEvent, subtype);
}

void SetLayerDepth(const CLayer* layer) {
    Graphics_SetDrawDepth(Layer_ForceDrawDepth ? Layer_ForcedDrawDepth : float(layer->depth));
}

// The layer's effect hears of the layer being drawn ("layer_begin", "layer_end") inside the event
// context of the pass and the layer, when its effect is in force.
void EffectEvent(const CLayer* layer, const char* name, int32_t subtype) {
    if (!layer->effectApplied) return;
    TVObjectBase* host = EffectsManager::GetFilterHost(&layer->effect);
    if (!host) return;
    const EventContext saved = Event_Context;
    Event_Context.objectIndex = layer->id;
    Event_Context.type = kDrawEvent;
    Event_Context.number = subtype;
    RValue id;
    id.v32 = layer->id;
    id.flags = 0;
    id.kind = VALUE_INT32;
    Effect_CallEvent(host, name, 1, &id);
    Event_Context.objectIndex = saved.objectIndex;
    Event_Context.type = saved.type;
    Event_Context.number = saved.number;
}

// Around a layer's elements: its effect's begin, its shader and its begin script before; its end
// script, the shader reset and its effect's end after.
void Prologue(const CLayer* layer, int32_t subtype) {
    EffectEvent(layer, "layer_begin", subtype);
    if (layer->shader != -1) Shader_SetCurrent(layer->shader);
    Layer_RunScript(layer->id, layer->beginScript, kDrawEvent, subtype);
}

void Epilogue(const CLayer* layer, int32_t subtype) {
    Layer_RunScript(layer->id, layer->endScript, kDrawEvent, subtype);
    if (layer->shader != -1) Shader_Reset();
    EffectEvent(layer, "layer_end", subtype);
}

CInstance* InstanceOf(const CLayerElement* element) {
    return static_cast<const CLayerInstanceElement*>(element)->instance;
}

void DrawInstance(CInstance* instance) {
    if (!Hidden(instance) && instance->object) Draw_Instance(instance);
}

// Whether a box placed at (x, y) of size (width, height) meets the view, edges included.
bool Overlaps(const VisibleBounds& view, float x, float y, float width, float height) {
    const float minX = std::min(x, x + width), maxX = std::max(x, x + width);
    const float minY = std::min(y, y + height), maxY = std::max(y, y + height);
    return view.right >= minX && view.bottom >= minY && view.left <= maxX && view.top <= maxY;
}

// One rectangle of frame 0 of a tile's sprite, where it meets the view.
void DrawTilePart(const VisibleBounds& view, int32_t spriteIndex, float x, float y, int32_t left, int32_t top,
                  int32_t width, int32_t height, float xscale, float yscale, uint32_t blend, float alpha) {
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite || !Overlaps(view, x, y, float(width) * xscale, float(height) * yscale)) return;
    sprite->DrawPart(0, float(left), float(top), float(width), float(height), x, y, xscale, yscale,
                     int32_t(blend & 0xFFFFFF), alpha);
}

void DrawOldTiles(const VisibleBounds& view, const CLayer* layer, const CLayerOldTilemapElement* element) {
    for (const OldTileBlock* block = element->blocks.head; block; block = block->next) {
        for (int32_t i = 0; i < block->count; ++i) {
            const OldTile& tile = block->entries[i];
            if (!tile.visible) continue;
            DrawTilePart(view, tile.sprite, layer->x + tile.x, layer->y + tile.y, tile.left, tile.top, tile.width,
                         tile.height, tile.xscale, tile.yscale, tile.blend, tile.alpha);
        }
    }
}

void DrawTileElement(const VisibleBounds& view, const CLayer* layer, const CLayerTileElement* tile) {
    if (!tile->visible) return;
    DrawTilePart(view, tile->sprite, layer->x + tile->x, layer->y + tile->y, tile->left, tile->top, tile->width,
                 tile->height, tile->xscale, tile->yscale, tile->blend, tile->alpha);
}

void DrawSpriteElement(const CLayer* layer, const CLayerSpriteElement* element) {
    const CSprite* sprite = Sprite_Get(element->sprite);
    if (!sprite) return;
    sprite->Draw(element->imageIndex, element->x + layer->x, element->y + layer->y, element->xscale, element->yscale,
                 element->angle, int32_t(element->blend & 0xFFFFFF), element->alpha);
}

// A particle system drawn through its element's scale, angle and position, in the element's colour
// and alpha, when the system draws with its layer.
void DrawParticleElement(const CLayerParticleElement* element) {
    if (!ParticleSystem_Exists(element->system) || !ParticleSystem_GetAutoDraw(element->system)) return;
    float saved[16], scale[16], rotation[16], world[16];
    GR_D3D_Get_Matrix(MATRIX_WORLD, saved);
    GR_Matrix_Identity(scale);
    scale[0] = element->xscale;
    scale[5] = element->yscale;
    GR_Matrix_Build_Rotation_Z(rotation, element->angle);
    // Scale, then rotate, then move to the element's position.
    GR_Matrix_Multiply(world, scale, rotation);
    world[12] = element->x;
    world[13] = element->y;
    GR_D3D_Set_Matrix(MATRIX_WORLD, world);
    ParticleSystem_Draw(element->system, int32_t(element->blend & 0xFFFFFF), element->alpha);
    GR_D3D_Set_Matrix(MATRIX_WORLD, saved);
}

// The draw event's elements of one layer, in list order; false once a deactivated instance ended
// the walk.
void DrawElements(const CLayer* layer) {
    const VisibleBounds view = g_VisibleBounds;
    for (CLayerElement* element = layer->elements.head; element; element = element->next) {
        switch (element->kind) {
            case LAYER_ELEMENT_BACKGROUND:
                Draw_BackgroundElement(view, layer, static_cast<CLayerBackgroundElement*>(element));
                break;
            case LAYER_ELEMENT_INSTANCE: {
                CInstance* instance = InstanceOf(element);
                if (!instance) break;
                if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) return;
                DrawInstance(instance);
                break;
            }
            case LAYER_ELEMENT_OLD_TILEMAP:
                DrawOldTiles(view, layer, static_cast<CLayerOldTilemapElement*>(element));
                break;
            case LAYER_ELEMENT_SPRITE:
                DrawSpriteElement(layer, static_cast<CLayerSpriteElement*>(element));
                break;
            case LAYER_ELEMENT_TILEMAP:
                Draw_TilemapElement(view, layer, static_cast<CLayerTilemapElement*>(element), 0, 0, GR_Depth);
                break;
            case LAYER_ELEMENT_TILE:
                DrawTileElement(view, layer, static_cast<CLayerTileElement*>(element));
                break;
            case LAYER_ELEMENT_PARTICLE_SYSTEM:
                DrawParticleElement(static_cast<CLayerParticleElement*>(element));
                break;
            case LAYER_ELEMENT_SEQUENCE:
                Draw_SequenceElement(layer, static_cast<CLayerSequenceElement*>(element));
                break;
            default:
                break;
        }
    }
}

// What one event walk over the layers does besides running handlers.
struct EventWalk {
    int32_t subtype;
    bool setDepth;
    bool clear;        // still to clear before the first handler runs
    bool cleared = false;

    // The event for an instance of the layer, when it draws and handles the event.
    void Run(CInstance* instance) {
        if (Hidden(instance) || (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) || !Handles(instance, subtype))
            return;
        if (clear) {
            GR_Draw_Clear(0xff000000u | Window_GetColour());
            clear = false;
            cleared = true;
        }
        Event_Perform(instance, instance, kDrawEvent, subtype);
    }

    void Layer(const CLayer* layer, CInstance* only) {
        Prologue(layer, subtype);
        if (setDepth) SetLayerDepth(layer);
        if (only) {
            Run(only);
        } else {
            // Only the leading instance elements: the active instances come first in every layer.
            for (CLayerElement* element = layer->elements.head; element && element->kind == LAYER_ELEMENT_INSTANCE;
                 element = element->next) {
                CInstance* instance = InstanceOf(element);
                if (!instance) continue;
                if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) break;
                Run(instance);
            }
        }
        Epilogue(layer, subtype);
    }
};

bool Live(const CInstance* instance) { return !(instance->instanceFlags & kGone); }

// The one instance that handles the event when a single object does and has one live instance;
// `nothing` when no handling object has a live first instance. Rooms where one controller draws
// the GUI visit one layer instead of walking them all.
CInstance* SingleHandler(int32_t subtype, bool* nothing) {
    const std::vector<int32_t>& objects = Event_ObjectList(kDrawEvent, subtype).objects;
    *nothing = true;
    for (int32_t index : objects) {
        const CObjectClass* object = Object_FindByIndex(index);
        if (!object || !object->ownInstances.head) continue;
        if (Live(object->ownInstances.head->value)) *nothing = false;
    }
    if (objects.size() != 1 || *nothing) return nullptr;
    const CObjectClass* object = Object_FindByIndex(objects[0]);
    if (object->ownInstances.count != 1) return nullptr;
    return object->ownInstances.head->value;
}

// Games of the older format keep their instances on no layer: their draw events run object by
// object, as the step's events do.
void OlderFormatEvent(EventWalk& walk) {
    if (walk.clear && !Event_ObjectList(kDrawEvent, walk.subtype).objects.empty()) {
        GR_Draw_Clear(0xff000000u | Window_GetColour());
        walk.cleared = true;
    }
    Event_DispatchPass(kDrawEvent, walk.subtype);
}

void WalkEvent(const VisibleBounds& view, EventWalk& walk) {
    g_VisibleBounds = view;
    GR_Set_View_Dirty();
    if (!Run_Room) return;
    if (!g_GameData.version2) {
        OlderFormatEvent(walk);
        return;
    }
    if (!Layer_ScriptInstance) {
        bool nothing = false;
        CInstance* single = SingleHandler(walk.subtype, &nothing);
        if (nothing) return;
        if (single) {
            const CLayer* layer = Layer_FindByID(Run_Room, single->layer);
            if (layer && layer->visible) walk.Layer(layer, single);
            return;
        }
    }
    for (CLayer* layer = Run_Room->layers.tail; layer; layer = layer->prev) {
        if (layer->visible) walk.Layer(layer, nullptr);
    }
}

bool IsMethod(const RValue& value) {
    return Value_Kind(&value) == VALUE_OBJECT && value.object && TVObjectBase::IsMethod(value.object);
}

bool Absent(const RValue& value) {
    const uint32_t kind = Value_Kind(&value);
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

// The colour of a background without a sprite over the whole target, in clip space.
void FillTarget(uint32_t blend, float alpha) {
    float world[16], view[16], projection[16], identity[16];
    GR_D3D_Get_Matrix(MATRIX_WORLD, world);
    GR_D3D_Get_Matrix(MATRIX_VIEW, view);
    GR_D3D_Get_Matrix(MATRIX_PROJECTION, projection);
    GR_Matrix_Identity(identity);
    GR_D3D_Set_Matrices(identity, identity, identity);
    g_RenderStates.PushState();
    g_RenderStates.SetRenderState(kStateCull, 0);
    g_RenderStates.SetRenderState(kStateFog, 0);
    const int32_t alphaByte = std::clamp(Double_TruncToInt32(double(alpha) * 255), 0, 255);
    const uint32_t colour = (uint32_t(alphaByte) << 24) | (blend & 0xFFFFFF);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    DeviceTexture* texture = g_RenderStates.textures[0];
    if (g_ShaderState.current && texture) {
        // A shader may sample the bound texture across the fill.
        auto* v = reinterpret_cast<VertexTextured*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, texture, VERTEX_FORMAT_TEXTURED, 4));
        for (int i = 0; i < 4; ++i)
            v[i] = {(corners[i][0] + 1) / 2, (1 - corners[i][1]) / 2, colour, corners[i][0], corners[i][1], 1};
    } else {
        auto* v = reinterpret_cast<VertexColour*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
        for (int i = 0; i < 4; ++i) v[i] = {corners[i][0], corners[i][1], 1, colour};
    }
    GR_VertexBuilder_Flush();
    GR_D3D_Set_Matrices(world, view, projection);
    g_RenderStates.PopState(false);
}

}  // namespace

void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype) {
    if (Absent(script)) return;
    const EventContext saved = Event_Context;
    Event_Context.objectIndex = layerId;
    Event_Context.type = type;
    Event_Context.number = subtype;
    // Held: the script may replace the layer's own script value while it runs.
    RValue held, result;
    Value_InitCopy(&held, &script);
    Value_InitUnset(&result);
    if (IsMethod(held)) {
        Value_CallMethodOnSelf(g_CameraManager.instance, &result, &held, 0, nullptr);
    } else if (const int32_t index = Value_ToInt32(&held); index != -1) {
        Layer_CreateScriptInstance();
        CInstance* self = Layer_ScriptInstance;
        self->instanceFlags |= INSTANCE_FLAG_LAYER_ELEMENT;
        self->layer = layerId;
        Script_Run(index, self, self, 0, &result, nullptr);
        self->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
        self->layer = -1;
    }
    Value_Free(&result);
    Value_Free(&held);
    Event_Context.objectIndex = saved.objectIndex;
    Event_Context.type = saved.type;
    Event_Context.number = saved.number;
}

void Draw_Layers() {
    if (!Run_Room) return;
    if (!g_GameData.version2) {
        Event_DispatchPass(kDrawEvent, kDrawSubtype);
        return;
    }
    for (CLayer* layer = Run_Room->layers.tail; layer; layer = layer->prev) {
        if (!layer->visible) continue;
        SetLayerDepth(layer);
        Prologue(layer, kDrawSubtype);
        DrawElements(layer);
        Epilogue(layer, kDrawSubtype);
    }
    GR_VertexBuilder_Flush();
}

void Draw_EventByLayer(const VisibleBounds& view, int32_t type, int32_t subtype) {
    if (type != kDrawEvent) return;
    EventWalk walk{subtype, true, false};
    WalkEvent(view, walk);
}

bool Draw_EventByLayerWithClear(const VisibleBounds& view, int32_t type, int32_t subtype, bool clear) {
    if (type != kDrawEvent) return false;
    EventWalk walk{subtype, false, clear};
    WalkEvent(view, walk);
    return walk.cleared;
}

void Draw_Instance(CInstance* instance) {
    if (Handles(instance, kDrawSubtype)) {
        Skeleton_CurrentInstance = instance;
        Event_Perform(instance, instance, kDrawEvent, kDrawSubtype);
        Skeleton_CurrentInstance = nullptr;
        return;
    }
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (!sprite) return;
    if (instance->instanceFlags & INSTANCE_FLAG_SIMPLE_DRAW) {
        sprite->DrawInstanceSimple(instance);
    } else {
        sprite->DrawInstance(instance);
    }
}

void Draw_BackgroundElement(const VisibleBounds& view, const CLayer* layer, const CLayerBackgroundElement* element) {
    const LayerBackgroundData* data = element->data;
    if (!data || !data->visible) return;
    CSprite* sprite = Sprite_Get(data->sprite);
    if (!sprite) {
        FillTarget(data->blend, data->alpha);
        return;
    }
    float xscale = data->xscale, yscale = data->yscale;
    if (data->stretch && Run_Room) {
        xscale = float(Run_Room->width) / float(sprite->width);
        yscale = float(Run_Room->height) / float(sprite->height);
    }
    if (sprite->NineSliceEnabled()) Error_Report("%s", kNineSliceBackground);
    // Backgrounds tile from their top-left corner whatever the sprite's origin.
    const int32_t originX = sprite->originX, originY = sprite->originY;
    sprite->originX = sprite->originY = 0;
    sprite->DrawTiled(Double_TruncToInt32(data->imageIndex), layer->x, layer->y, xscale, yscale, data->htiled,
                      data->vtiled, view.left, view.top, view.right - view.left, view.bottom - view.top,
                      int32_t(data->blend & 0xFFFFFF), data->alpha);
    sprite->originX = originX;
    sprite->originY = originY;
}
