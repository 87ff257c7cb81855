#pragma once

#include <cstdint>

class CInstance;
struct CLayer;
struct CLayerBackgroundElement;
struct RValue;
struct VisibleBounds;

// Drawing one view of the running room layer by layer, from the highest depth to the lowest. Each
// visible layer selects its shader and runs its begin and end scripts around its elements. Within
// a layer the walks stop at the first deactivated instance, which trails the active ones.

// The draw event: every element of every visible layer, instances through their draw event or
// their sprite. Culls against the current visible bounds.
void Draw_Layers();
// Another draw event: only the instances that handle it, in layer order. The rectangle becomes the
// visible bounds first.
void Draw_EventByLayer(const VisibleBounds& view, int32_t type, int32_t subtype);
// Draw_EventByLayer at the draw depth as it stands, which with `clear` clears the target to the
// window colour once, before the first instance whose event runs. True when it cleared.
bool Draw_EventByLayerWithClear(const VisibleBounds& view, int32_t type, int32_t subtype, bool clear);
// A layer's begin or end script: a method on the camera scripts' self, or a script index on the
// layer script instance, inside the event context of the draw event and the layer.
void Layer_RunScript(int32_t layerId, const RValue& script, int32_t type, int32_t subtype);
// An instance as the draw event's walk draws it: its draw event as the current drawing instance,
// else its sprite. The caller has decided that it is to be drawn.
void Draw_Instance(CInstance* instance);
// A background element: its sprite tiled or stretched over the room, or, without a sprite, its
// colour over the whole target.
void Draw_BackgroundElement(const VisibleBounds& view, const CLayer* layer, const CLayerBackgroundElement* element);
