#pragma once

#include "layers/LayerTypes.h"

#include <cstdint>

class CRoom;
class CInstance;
class IBuffer;
class GameDataView;

// The layer system's run-wide state. Layer ids are unique for the whole run; element ids come
// from one counter shared by every room. Both counters only grow.
extern int32_t Layer_NextElementID;
extern int32_t Layer_LastLayerID;
extern int32_t Layer_HighestDataLayerID;
// The room the layer builtins act on; -1 for the current room.
extern int32_t Layer_TargetRoom;
// The shared self and other of layer scripts; null until a layer with a script needs it.
extern CInstance* Layer_ScriptInstance;
// While forced, room and tile drawing use the one forced depth instead of each layer's; the depth
// stays readable when forcing is switched off.
extern bool Layer_ForceDrawDepth;
extern float Layer_ForcedDrawDepth;
extern bool Layer_PoolsReady;

// The last tile id handed out, from the general header.
void Tile_SetLastId(int32_t id);
int32_t Tile_GetLastId();

// Layer and element names compare equal ignoring ASCII letter case.
bool Layer_NameEquals(const char* a, const char* b);

// Finding. A null room or argument finds nothing.
CRoom* Layer_GetTargetRoom();
CLayer* Layer_FindByID(CRoom* room, int32_t id);
// The first layer from the smallest depth whose name matches ignoring ASCII case.
CLayer* Layer_FindByName(CRoom* room, const char* name);
// Through the one-entry cache; the element's layer goes to *layer when asked.
CLayerElement* Layer_GetElement(CRoom* room, int32_t id, CLayer** layer = nullptr);
int32_t Layer_GetInstanceLayerID(CRoom* room, int32_t instanceId);

// Creating. A layer made at run time takes the id after the highest issued or read from data.
CLayer* Layer_CreateNamed(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
// Links a pooled layer after every layer of smaller or equal depth and enters it in the id map.
void Layer_LinkLayer(CRoom* room, CLayer* layer);
// Puts an element that has its id into the layer's list and the room's maps: at the tail with
// atEnd, else an instance element at the head and any other after the leading active instances.
void Layer_LinkElement(CRoom* room, CLayer* layer, CLayerElement* element, bool atEnd);
// Issues the next element id, links the element and attaches it when asked; the id, or -1.
int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool attach);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool attach, bool dynamicOnly);

// Runtime data of the elements of the running room.
void Layer_AttachElementRuntime(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_DetachElementRuntime(CRoom* room, CLayerElement* element);

// Removing.
void Layer_ReleaseElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_DeleteElement(CRoom* room, int32_t id, bool destroyEmptyDynamic, bool destroyInstance);
void Layer_Destroy(CRoom* room, int32_t layerId);
// Unlinks the layer from the room's list and id map and returns it to the pool; its elements
// must be gone already.
void Layer_UnlinkAndFree(CRoom* room, CLayer* layer);

// Stores the effect value of a layer (undefined, a number, or an effect struct).
void Layer_SetEffect(CLayer* layer, const RValue* value);
void Layer_SetHighestDataLayerID(int32_t id);
void Layer_CreateScriptInstance();
void Layer_DestroyScriptInstance();

// Instances on layers.
void Layer_AddInstance(CRoom* room, CInstance* instance);
void Layer_AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* instance);
// The element holds the instance, and the instance sits on the layer at the layer's depth.
void Layer_BindInstance(CLayer* layer, CLayerInstanceElement* element, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* instance);
void Layer_InstanceDepthChanged(CRoom* room, CInstance* instance);
void Layer_InstanceActivationChanged(CRoom* room, CInstance* instance);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);

// Once per step of a version-2 game: layers scroll by their speeds, and their backgrounds,
// sprites and tilemaps animate.
void Room_UpdateLayers(CRoom* room);

// Rooms. The layer list of a room record is a count and that many offsets of layer records;
// false for a record that does not lie in the data.
bool Layer_BuildRoomFromData(CRoom* room, GameDataView& file, uint32_t listOffset);
void Layer_CopyRoom(CRoom* destination, const CRoom* source);
void Layer_PrepareRoom(CRoom* room);
void Layer_DetachRoomRuntime(CRoom* room);
void Layer_ClearRoom(CRoom* room);
// Reads one saved layer record at the buffer's position and adds the layer to the room. False,
// with the room and the position unchanged, for a record that does not fit in the buffer.
bool Layer_ReadFromBuffer(CRoom* room, IBuffer* buffer);
