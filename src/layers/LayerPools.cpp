/*
 * Hands out and takes back the records that layers are built from: layers, their elements and old
 * tile blocks. An element's kind number selects its pool through a table, so callers need not know
 * the concrete type. Allocation builds the pools on first use, while the free calls expect them to
 * exist. Records are reset when they come back, which is why a taken record holds its defaults.
 * Tearing the pools down also deletes records still in use.
 */
#include "layers/LayerPools.h"

#include "layers/Layers.h"
#include "layers/Tilemap.h"

namespace {

// One pool per element kind, reached by kind through a table of typed entry points.
struct ElementPoolOps {
    CLayerElement* (*take)();
    void (*give)(CLayerElement* element);
    int32_t (*freeCount)();
    void (*destroy)();
};

// Each element type gets its own static pool, null until Create runs. With a start size of 32, the
// 33rd record taken at once triggers a refill of 64.
template <typename T, int32_t StartSize>
struct ElementPool {
    static inline LayerRecordPool<T>* pool = nullptr;

    static void Create() { pool = new LayerRecordPool<T>(StartSize); }
    static CLayerElement* Take() { return pool->Take(); }
    // The cast relies on the element's kind matching T. The reset also wipes the list links, so
    // the element must have left its layer's list before.
    static void Give(CLayerElement* element) {
        auto* record = static_cast<T*>(element);
        *record = T();
        pool->Give(record);
    }
    // Unlike Take and Give, this works without a pool and then reports 0.
    static int32_t FreeCount() { return pool ? pool->FreeCount() : 0; }
    static void Destroy() {
        delete pool;
        pool = nullptr;
    }
    static constexpr ElementPoolOps kOps = {Take, Give, FreeCount, Destroy};
};

// Start sizes: rooms hold many instances and tiles, so those pools begin larger.
using BackgroundPool = ElementPool<CLayerBackgroundElement, 32>;
using InstancePool = ElementPool<CLayerInstanceElement, 256>;
using OldTilemapPool = ElementPool<CLayerOldTilemapElement, 32>;
using SpritePool = ElementPool<CLayerSpriteElement, 64>;
using TilemapPool = ElementPool<CLayerTilemapElement, 32>;
using ParticlePool = ElementPool<CLayerParticleElement, 32>;
using TilePool = ElementPool<CLayerTileElement, 1024>;
using SequencePool = ElementPool<CLayerSequenceElement, 32>;

// By kind; entry 0 is unused.
constexpr const ElementPoolOps* kElementPools[LAYER_ELEMENT_KIND_COUNT + 1] = {
    nullptr,           &BackgroundPool::kOps, &InstancePool::kOps, &OldTilemapPool::kOps, &SpritePool::kOps,
    &TilemapPool::kOps, &ParticlePool::kOps,  &TilePool::kOps,     &SequencePool::kOps,
};

LayerRecordPool<CLayer>* s_layerPool = nullptr;
LayerRecordPool<OldTileBlock>* s_blockPool = nullptr;

void CreateElementPools() {
    BackgroundPool::Create();
    InstancePool::Create();
    OldTilemapPool::Create();
    SpritePool::Create();
    TilemapPool::Create();
    ParticlePool::Create();
    TilePool::Create();
    SequencePool::Create();
}

// Keeps kind 0, whose table entry is null, and numbers past the table's end from being used as an
// index.
bool ValidKind(int32_t kind) { return kind >= 1 && kind <= LAYER_ELEMENT_KIND_COUNT; }

}  // namespace

// Repeated calls do nothing until Layer_FreePools clears the flag; the next one then builds new
// pools and sets the mask again.
void Layer_InitPools() {
    if (Layer_PoolsReady) return;
    s_layerPool = new LayerRecordPool<CLayer>(32);
    CreateElementPools();
    s_blockPool = new LayerRecordPool<OldTileBlock>(32);
    Layer_DestroyScriptInstance();
    Layer_PoolsReady = true;
    Tilemap_GlobalMask = 0x7FFFFFFF;
}

void Layer_FreePools() {
    if (!Layer_PoolsReady) return;
    delete s_layerPool;
    s_layerPool = nullptr;
    for (int32_t kind = 1; kind <= LAYER_ELEMENT_KIND_COUNT; ++kind) kElementPools[kind]->destroy();
    delete s_blockPool;
    s_blockPool = nullptr;
    Layer_PoolsReady = false;
}

CLayer* LayerPool_Alloc() {
    Layer_InitPools();
    return s_layerPool->Take();
}

// The reset comes before Give, which then writes the free-list links into the record.
void LayerPool_Free(CLayer* layer) {
    if (!layer) return;
    layer->Reset();
    s_layerPool->Give(layer);
}

// The kind is checked first, so a bad one returns null without building the pools.
CLayerElement* LayerElementPool_Alloc(int32_t kind) {
    if (!ValidKind(kind)) return nullptr;
    Layer_InitPools();
    return kElementPools[kind]->take();
}

void LayerElementPool_Free(CLayerElement* element) {
    if (!element || !ValidKind(element->kind)) return;
    kElementPools[element->kind]->give(element);
}

int32_t LayerElementPool_FreeCount(int32_t kind) { return ValidKind(kind) ? kElementPools[kind]->freeCount() : 0; }

CLayerParticleElement* Layer_AllocParticleSystemElement() {
    return static_cast<CLayerParticleElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_PARTICLE_SYSTEM));
}

CLayerSequenceElement* Layer_AllocSequenceElement() {
    return static_cast<CLayerSequenceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SEQUENCE));
}

// Like the other allocators, it may be the call that builds the pools.
OldTileBlock* OldTileBlockPool_Alloc() {
    Layer_InitPools();
    return s_blockPool->Take();
}

void OldTileBlockPool_Free(OldTileBlock* block) {
    if (!block) return;
    *block = OldTileBlock();
    s_blockPool->Give(block);
}
