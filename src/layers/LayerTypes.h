#pragma once

#include "runtime/values/Value.h"

#include <cstdint>

class CInstance;
class IBuffer;
struct CLayer;
class Layer_GCProxy;

// The kinds of layer element, in the numbering the room data and saved games use.
enum LayerElementKind : int32_t {
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_OLD_TILEMAP = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE_SYSTEM = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
};
inline constexpr int32_t LAYER_ELEMENT_KIND_COUNT = 8;

// A doubly linked chain of records that carry their own next and prev links; keeps head, tail and
// count. The records are never owned by the chain: pools own them.
template <typename T>
struct LayerChain {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;
    int32_t deleteMode = 1;

    void PushFront(T* item) { InsertAfter(nullptr, item); }
    void PushBack(T* item) { InsertAfter(tail, item); }
    // Links the item after `after`, or at the head when `after` is null.
    void InsertAfter(T* after, T* item) {
        item->prev = after;
        item->next = after ? after->next : head;
        if (item->next) item->next->prev = item; else tail = item;
        if (after) after->next = item; else head = item;
        ++count;
    }
    void InsertBefore(T* before, T* item) { InsertAfter(before ? before->prev : tail, item); }
    // Links a ready chain of n records (first..last, linked among themselves) at the head.
    void SpliceFront(T* first, T* last, int32_t n) {
        if (!first) return;
        first->prev = nullptr;
        last->next = head;
        if (head) head->prev = last; else tail = last;
        head = first;
        count += n;
    }
    void Remove(T* item) {
        if (item->prev) item->prev->next = item->next; else head = item->next;
        if (item->next) item->next->prev = item->prev; else tail = item->prev;
        item->next = item->prev = nullptr;
        --count;
    }
    // Forgets every record; their links are left as they were.
    void Clear() {
        head = tail = nullptr;
        count = 0;
    }
};

// The header of every element. Each kind's record follows it with its own fields; the defaults
// below are what a pooled record holds.
struct CLayerElement {
    int32_t kind;
    int32_t id = -1;
    bool runtimeAttached = false;
    const char* name = nullptr;  // never owned: game data text or the owning layer's name
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;

    explicit CLayerElement(int32_t elementKind) : kind(elementKind) {}
};
using LayerElementList = LayerChain<CLayerElement>;

struct LayerBackgroundData {
    bool visible = true;
    bool foreground = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1;
    float yscale = 1;
    bool stretch = false;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float imageIndex = 0;
    float imageSpeed = 1;
    int32_t speedType = 0;  // 1: image speed in frames per step, otherwise frames per second
};

struct CLayerBackgroundElement : CLayerElement {
    LayerBackgroundData* data = nullptr;  // owned
    CLayerBackgroundElement() : CLayerElement(LAYER_ELEMENT_BACKGROUND) {}
};

struct CLayerInstanceElement : CLayerElement {
    int32_t instanceId = -1;
    CInstance* instance = nullptr;
    CLayerInstanceElement() : CLayerElement(LAYER_ELEMENT_INSTANCE) {}
};

// The drawing values of one old-style tile.
struct OldTile {
    float x = 0, y = 0;
    int32_t sprite = -1;
    int32_t left = 0, top = 0, width = 0, height = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
    bool visible = true;
};

// Room for 32 drawable tiles of an old-style tile map while its room runs.
struct OldTileBlock {
    static constexpr int32_t kEntries = 32;
    OldTile entries[kEntries];
    int32_t count = 0;
    OldTileBlock* next = nullptr;
    OldTileBlock* prev = nullptr;
};

struct OldTileList {
    int32_t count = 0;
    OldTile** tiles = nullptr;  // count owned records
};

struct CLayerOldTilemapElement : CLayerElement {
    OldTileList* tiles = nullptr;  // owned
    int32_t tileCount = 0;
    LayerChain<OldTileBlock> blocks;
    CLayerOldTilemapElement() : CLayerElement(LAYER_ELEMENT_OLD_TILEMAP) {}
};

struct CLayerSpriteElement : CLayerElement {
    int32_t sprite = -1;
    float frameTrackPosition = 0;
    float frameTrackDirection = 1;
    float imageIndex = 0;
    float imageSpeed = 1;
    int32_t speedType = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
    CLayerSpriteElement() : CLayerElement(LAYER_ELEMENT_SPRITE) {}
};

struct CLayerTilemapElement : CLayerElement {
    int32_t tileSet = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;  // in cells
    float frame = 0;
    uint32_t* cells = nullptr;  // owned unless it lies in the game data
    uint32_t mask = 0x7FFFFFFF;
    CLayerTilemapElement() : CLayerElement(LAYER_ELEMENT_TILEMAP) {}
};

struct CLayerParticleElement : CLayerElement {
    int32_t system = -1;  // the particle system instance
    int32_t asset = -1;   // the particle system asset
    float xscale = 1, yscale = 1;
    float angle = 0;
    uint32_t blend = 0xFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
    CLayerParticleElement() : CLayerElement(LAYER_ELEMENT_PARTICLE_SYSTEM) {}
};

struct CLayerTileElement : CLayerElement {
    bool visible = false;
    int32_t sprite = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float xscale = 1, yscale = 1;
    float reserved = 0;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    int32_t left = 0, top = 0;
    CLayerTileElement() : CLayerElement(LAYER_ELEMENT_TILE) {}
};

// Bits of CLayerSequenceElement::changedFlags raised by the sequence element setters.
inline constexpr uint32_t SEQUENCE_ELEMENT_CHANGED_ANGLE = 0x100;
inline constexpr uint32_t SEQUENCE_ELEMENT_CHANGED_POSITION = 0x4000;
inline constexpr uint32_t SEQUENCE_ELEMENT_CHANGED_SCALE = 0x8000;
inline constexpr uint32_t SEQUENCE_ELEMENT_CHANGED_HEAD = 0x4000000;

struct CLayerSequenceElement : CLayerElement {
    int32_t sequence = -1;
    int32_t instance = -1;  // the sequence instance id
    float speedScale = 1;
    int32_t speedType = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
    uint32_t blend = 0xFFFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
    float headPosition = 0;
    uint32_t changedFlags = 0;
    CLayerSequenceElement() : CLayerElement(LAYER_ELEMENT_SEQUENCE) {}
};

// Value types of an effect parameter.
enum LayerEffectValueType : int32_t {
    LAYER_EFFECT_FLOAT = 1,
    LAYER_EFFECT_INT = 2,
    LAYER_EFFECT_BYTE = 3,
    LAYER_EFFECT_TEXT = 4,
};

struct LayerEffectParam {
    char* name = nullptr;  // owned
    int32_t type = LAYER_EFFECT_FLOAT;
    int32_t count = 0;
    // count x 4 bytes for floats and ints, count bytes for bytes, count owned texts for texts.
    void* values = nullptr;

    // Bytes of one value of the type.
    static int32_t ValueSize(int32_t type);
};

// The effect that the room data describes for a layer; owned by its layer.
struct LayerEffectInfo {
    char* typeName = nullptr;  // owned
    int32_t paramCount = 0;
    LayerEffectParam* params = nullptr;  // owned array
    // An effect on an ordinary layer affects that layer alone; an effect layer affects everything
    // drawn beneath it.
    bool affectsSingleLayer = true;

    LayerEffectInfo() = default;
    // A deep copy.
    explicit LayerEffectInfo(const LayerEffectInfo& source);
    LayerEffectInfo& operator=(const LayerEffectInfo&) = delete;
    ~LayerEffectInfo();

    // Appends a parameter with a copy of the name and no values; returns it.
    LayerEffectParam* AddParam(const char* name, int32_t type);
};

struct CLayer {
    int32_t id = -1;
    int32_t depth = 0;
    float x = 0, y = 0;
    float hspeed = 0, vspeed = 0;
    bool visible = true;
    bool destroying = false;
    bool dynamic = false;
    const char* name = nullptr;  // owned copy, or game data text (never freed)
    RValue beginScript;
    RValue endScript;
    bool effectApplied = true;
    bool effectEnabled = true;
    RValue effect;
    LayerEffectInfo* effectInfo = nullptr;  // owned
    int32_t shader = -1;
    LayerElementList elements;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
    Layer_GCProxy* gcProxy = nullptr;

    CLayer();
    // Releases the owned data: the name, the effect info and the values, and lets the proxy go.
    ~CLayer();
    CLayer(const CLayer&) = delete;
    CLayer& operator=(const CLayer&) = delete;

    // Store a script value: a script index number or a method; -1 for none. A value of another
    // kind is reported as an invalid script reference and stored anyway.
    void SetBeginScript(const RValue* value);
    void SetEndScript(const RValue* value);
    bool HasBeginScript() const;
    bool HasEndScript() const;

    // Back to the pooled defaults, releasing the owned data first.
    void Reset();
    // The layer's record in a saved game, with its background, tilemap, sprite and tile elements;
    // Layer_ReadFromBuffer reads it back.
    void WriteState(IBuffer* buffer) const;
};
using LayerList = LayerChain<CLayer>;
