#pragma once

#include "layers/LayerTypes.h"

#include <cstdint>
#include <vector>

// A free list of records used last-in first-out. When empty it is refilled with as many new
// records as its refill count, which then doubles; records are never given back to the memory
// manager while the game runs, so a room that comes and goes allocates nothing once warm.
template <typename T>
class LayerRecordPool {
public:
    explicit LayerRecordPool(int32_t startSize) : refill_(startSize) { Refill(); }
    ~LayerRecordPool() {
        for (T* batch : batches_) delete[] batch;
    }
    LayerRecordPool(const LayerRecordPool&) = delete;
    LayerRecordPool& operator=(const LayerRecordPool&) = delete;

    // A record holding its defaults.
    T* Take() {
        if (!free_) Refill();
        T* record = free_;
        free_ = static_cast<T*>(record->next);
        record->next = nullptr;
        --freeCount_;
        return record;
    }
    // Takes back a record that the caller has reset to its defaults.
    void Give(T* record) {
        record->prev = nullptr;
        record->next = free_;
        free_ = record;
        ++freeCount_;
    }
    int32_t FreeCount() const { return freeCount_; }

private:
    void Refill() {
        T* batch = new T[size_t(refill_)];
        batches_.push_back(batch);
        for (int32_t i = 0; i < refill_; ++i) Give(&batch[i]);
        refill_ *= 2;
    }

    T* free_ = nullptr;
    int32_t refill_;
    int32_t freeCount_ = 0;
    std::vector<T*> batches_;
};

// Builds the pools once (guarded by Layer_PoolsReady) and sets the tilemap global mask.
void Layer_InitPools();
// At shutdown: every pooled record goes back to the memory manager.
void Layer_FreePools();

CLayer* LayerPool_Alloc();
// Releases the layer's owned data and returns it to the pool.
void LayerPool_Free(CLayer* layer);

// An element of the kind (1-8) with its defaults; null for another kind.
CLayerElement* LayerElementPool_Alloc(int32_t kind);
// Resets the element (header and kind fields) to the defaults and returns it to its kind's pool.
// The caller has released what it owned.
void LayerElementPool_Free(CLayerElement* element);
// Free records of a kind's pool, for tests of the pool's reuse.
int32_t LayerElementPool_FreeCount(int32_t kind);

CLayerParticleElement* Layer_AllocParticleSystemElement();
CLayerSequenceElement* Layer_AllocSequenceElement();

OldTileBlock* OldTileBlockPool_Alloc();
void OldTileBlockPool_Free(OldTileBlock* block);
