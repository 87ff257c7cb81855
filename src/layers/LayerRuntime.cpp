/*
 * Gives layer elements what they need while their room runs, such as a bound instance, drawable
 * tile blocks, a particle system or a sequence instance. Layer_AttachElementRuntime picks the work
 * by element kind, and Layer_DetachElementRuntime later releases instance, tile and sequence
 * links. Both test runtimeAttached first, so attaching a marked element or detaching an unmarked
 * one does nothing. Sequence elements go through one shared manager pointer, which has to be
 * installed before they attach and still be set when they detach, or their sequence instances are
 * not destroyed.
 */
#include "layers/LayerRuntime.h"

#include "core/rooms/Room.h"
#include "layers/LayerMaps.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "simulation/particles/ParticleAssets.h"

namespace {

// Borrowed, not owned: the manager has to outlive its use here.
const LayerSequenceManager* s_sequenceManager = nullptr;

// Binds nothing when the id is negative or no instance has it.
void AttachInstance(CRoom* room, CLayer* layer, CLayerInstanceElement* element) {
    if (element->instanceId < 0) return;
    CInstance* instance = Instance_FindById(element->instanceId);
    if (!instance) return;
    if ((instance->instanceFlags & INSTANCE_FLAG_LAYER_ELEMENT) && instance->layer != -1) {
        // The instance already sits on a layer through another element: that one goes.
        CLayerInstanceElement* other = LayerMap_Find(room->instanceIdMap, instance->id);
        CLayer* otherLayer = Layer_FindByID(room, instance->layer);
        // The map entry is released only if it agrees with the instance on every point: another
        // element, the same instance, and the layer the instance names, which must still exist in
        // the room.
        if (other && other != element && other->instance == instance && other->layer == otherLayer && otherLayer) {
            Layer_ReleaseElement(room, otherLayer, other, false);
        }
        LayerMap_Insert(room->instanceIdMap, instance->id, element);
    }
    Layer_BindInstance(layer, element, instance);
}

// Takes (count + 31) / 32 blocks and copies tile i into entry i mod 32 of block i div 32.
void BuildOldTileRuntime(CLayerOldTilemapElement* element) {
    const OldTileList* list = element->tiles;
    const int32_t count = list ? list->count : 0;
    for (int32_t first = 0; first < count; first += OldTileBlock::kEntries) {
        OldTileBlock* block = OldTileBlockPool_Alloc();
        // With 70 tiles, first runs 0, 32, 64 and n is 32, 32, 6. A null list counts as 0 tiles
        // and takes no block.
        const int32_t n = count - first < OldTileBlock::kEntries ? count - first : OldTileBlock::kEntries;
        for (int32_t i = 0; i < n; ++i) block->entries[i] = *list->tiles[first + i];
        block->count = n;
        element->blocks.PushBack(block);
    }
}

bool AttachSequence(CRoom* room, CLayerSequenceElement* element) {
    // A missing manager gives the same -1 as a failed creation, so both end in the message below.
    const int32_t instance =
        s_sequenceManager ? s_sequenceManager->createInstance(element->sequence, element->headPosition, element->speedScale)
                          : -1;
    if (instance < 0) {
        g_DebugConsole->Output("Couldn't create new sequence instance for layer element\n");
        return false;
    }
    // The room tracks the element's own id, not the sequence instance id; detaching removes it by
    // that same id.
    room->AddSequenceElement(element->id);
    element->instance = instance;
    return true;
}

// A placed particle system asset gets its system, bound to the element and gone with the room. An
// asset outside the table gives a system without emitters.
void AttachParticleSystem(CLayer* layer, CLayerParticleElement* element) {
    // A system already present is kept, so no second one is created for the element.
    if (element->asset != -1 && element->system == -1)
        ParticleSystem_CreateFromAsset(element->asset, layer->id, false, element);
}

}  // namespace

void Layer_SetSequenceManager(const LayerSequenceManager* manager) { s_sequenceManager = manager; }

void Layer_AttachElementRuntime(CRoom* room, CLayer* layer, CLayerElement* element) {
    // Without the runtimeAttached test a second call would append another full set of blocks to an
    // old tile map.
    if (!room || !layer || !element || element->runtimeAttached) return;
    switch (element->kind) {
        case LAYER_ELEMENT_INSTANCE:
            // Attached only once its instance exists.
            AttachInstance(room, layer, static_cast<CLayerInstanceElement*>(element));
            return;
        case LAYER_ELEMENT_OLD_TILEMAP:
            BuildOldTileRuntime(static_cast<CLayerOldTilemapElement*>(element));
            break;
        case LAYER_ELEMENT_PARTICLE_SYSTEM:
            AttachParticleSystem(layer, static_cast<CLayerParticleElement*>(element));
            break;
        case LAYER_ELEMENT_SEQUENCE:
            // A failure leaves the element unmarked, so a later call can try again and detaching
            // skips it.
            if (!AttachSequence(room, static_cast<CLayerSequenceElement*>(element))) return;
            break;
        case LAYER_ELEMENT_BACKGROUND:
        case LAYER_ELEMENT_SPRITE:
        case LAYER_ELEMENT_TILEMAP:
        case LAYER_ELEMENT_TILE:
            break;
        default:
            return;
    }
    element->runtimeAttached = true;
}

void Layer_DetachElementRuntime(CRoom* room, CLayerElement* element) {
    if (!element || !element->runtimeAttached) return;
    switch (element->kind) {
        case LAYER_ELEMENT_INSTANCE: {
            auto* instanceElement = static_cast<CLayerInstanceElement*>(element);
            // Looked up again by id instead of through the stored pointer, so an instance that no
            // longer exists is passed over.
            if (CInstance* instance = instanceElement->instanceId >= 0 ? Instance_FindById(instanceElement->instanceId)
                                                                        : nullptr) {
                // Flag and layer are cleared together, since AttachInstance reads both to decide
                // whether an instance already sits on a layer.
                instance->instanceFlags &= ~INSTANCE_FLAG_LAYER_ELEMENT;
                instance->layer = -1;
            }
            instanceElement->instance = nullptr;
            break;
        }
        case LAYER_ELEMENT_OLD_TILEMAP: {
            auto* tilemap = static_cast<CLayerOldTilemapElement*>(element);
            while (OldTileBlock* block = tilemap->blocks.head) {
                // Unlinking comes before freeing because it reads the block's links; it also moves
                // head on, which ends the loop.
                tilemap->blocks.Remove(block);
                OldTileBlockPool_Free(block);
            }
            break;
        }
        case LAYER_ELEMENT_SEQUENCE: {
            auto* sequence = static_cast<CLayerSequenceElement*>(element);
            if (room) room->RemoveSequenceElement(sequence->id);
            if (s_sequenceManager && sequence->instance >= 0) s_sequenceManager->destroyInstance(sequence->instance);
            break;
        }
        default:
            break;
    }
    element->runtimeAttached = false;
}
