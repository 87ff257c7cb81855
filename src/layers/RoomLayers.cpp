// Rooms meet the layer system here: the template's layers are built from the room data once, the
// running room copies them at room start and attaches their runtime data, and room end detaches.
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "layers/LayerMaps.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/StringParse.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Fields of a layer record of the room data.
constexpr uint32_t kName = 0, kId = 4, kType = 8, kDepth = 12, kX = 16, kY = 20, kHSpeed = 24, kVSpeed = 28;
constexpr uint32_t kVisible = 32, kEffectEnabled = 36, kEffectType = 40, kPropertyCount = 44, kProperties = 48;
// The properties follow the 48 fixed bytes, and the block of the layer's type follows them: with 3
// properties it begins at byte 48 + 3 * 12 = 84 of the record.
constexpr uint32_t kPropertyBytes = 12;

enum LayerType : int32_t {
    LAYER_TYPE_BACKGROUND = 1,
    LAYER_TYPE_INSTANCES = 2,
    LAYER_TYPE_ASSETS = 3,
    LAYER_TYPE_TILES = 4,
    LAYER_TYPE_EFFECT = 6,
};
enum PropertyType : int32_t { PROPERTY_NUMBER = 0, PROPERTY_COLOUR = 1, PROPERTY_TEXT = 2 };

// Record sizes of the asset lists of an assets layer.
constexpr uint32_t kOldTileBytes = 48, kSpriteBytes = 44, kSequenceBytes = 44, kParticleBytes = 32;
constexpr uint32_t kBackgroundBlockBytes = 52;

// The low 24 bits are the blend colour and the top byte is the alpha: 0x80FF0000 gives blend
// 0xFF0000 and alpha 128 / 255, about 0.5.
void SplitColour(uint32_t colour, uint32_t* blend, float* alpha) {
    *blend = colour & 0xFFFFFF;
    *alpha = float(colour >> 24) / 255.0f;
}

// "#AARRGGBB"-style text read as one hexadecimal number; the four floats are its bytes from the
// lowest up, divided by 255. A text that is empty or lacks the "#" gives four zeros.
void ParseColour(const char* text, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!text || text[0] != '#') return;
    char hex[16];
    // The buffer takes "0x" and at most 13 more characters; a longer text is cut there and does
    // not overrun it.
    std::snprintf(hex, sizeof hex, "0x%s", text + 1);
    // Reading stops at the first character that is not a hexadecimal digit, and a text with no
    // digit after the "#" gives 0.
    const unsigned long long parsed = std::strtoull(hex, nullptr, 16);
    // Saturates as a 32-bit conversion would.
    const uint32_t n = parsed > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(parsed);
    // "#FF8000FF" gives 1, 0, about 0.5 and 1, as its bytes from the lowest up are FF, 00, 80 and
    // FF.
    for (int i = 0; i < 4; ++i) out[i] = float((n >> (8 * i)) & 0xFF) / 255.0f;
}

// Adds to the values already there: a second colour on a float parameter grows the array from 16
// to 32 bytes and is copied in at byte 16. For text the pointers are copied, not the characters,
// so the parameter takes over the strings.
void AppendValues(LayerEffectParam* param, const void* values, int32_t count) {
    const int32_t size = LayerEffectParam::ValueSize(param->type);
    param->values = MemoryManager_Realloc(param->values, size_t(param->count + count) * size_t(size), __FILE__, __LINE__);
    std::memcpy(static_cast<uint8_t*>(param->values) + size_t(param->count) * size_t(size), values,
                size_t(count) * size_t(size));
    param->count += count;
}

// The match is case-sensitive and may be anywhere in the text, not just at its end.
bool IsImageFile(const char* text) { return std::strstr(text, ".png") || std::strstr(text, ".jpg"); }

// The effect of a layer record: properties with one name form one parameter, in the order their
// names first appear.
bool ReadEffect(GameDataView& file, uint32_t at, int32_t type, CLayer* layer) {
    const char* typeName = file.String(file.U32(at + kEffectType));
    const uint32_t count = file.U32(at + kPropertyCount);
    // The count comes from the data, so the whole property table is checked before the loop. The
    // sizes are computed in 64 bits, where a huge count cannot wrap round to a small one.
    if (file.Failed() || !file.Require(uint64_t(at) + kProperties, uint64_t(count) * kPropertyBytes)) return false;
    auto* info = new LayerEffectInfo();
    // Given to the layer at once, so that a return half-way leaves nothing behind: the layer's
    // destructor deletes it.
    layer->effectInfo = info;
    info->typeName = MemoryManager_StrDup(typeName ? typeName : "", __FILE__, __LINE__);
    // Runs parallel to info->params: entry i is the name offset of parameter i. Names are matched
    // by their offset in the data and not by their characters.
    std::vector<uint32_t> nameOffsets;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t property = uint64_t(at) + kProperties + uint64_t(i) * kPropertyBytes;
        const int32_t kind = file.I32(property);
        const uint32_t nameOffset = file.U32(property + 4);
        const char* name = file.String(nameOffset);
        const char* value = file.String(file.U32(property + 8));
        if (file.Failed()) return false;
        if (!value) value = "";
        // Skipped before the name is looked up, so a name whose values are all image files makes
        // no parameter. The index must not depend on i for this reason.
        if (IsImageFile(value)) continue;
        const int32_t valueType = kind == PROPERTY_TEXT ? LAYER_EFFECT_TEXT : LAYER_EFFECT_FLOAT;
        size_t index = 0;
        while (index < nameOffsets.size() && nameOffsets[index] != nameOffset) ++index;
        if (index == nameOffsets.size()) {
            nameOffsets.push_back(nameOffset);
            info->AddParam(name ? name : "", valueType);
        }
        // Taken afresh for each property, since AddParam may have moved the array.
        LayerEffectParam* param = &info->params[index];
        if (param->type != valueType) continue;  // a name used for values of two kinds keeps the first
        if (kind == PROPERTY_TEXT) {
            // The copy belongs to the parameter from here on and is freed with its other values.
            char* copy = MemoryManager_StrDup(value, __FILE__, __LINE__);
            AppendValues(param, &copy, 1);
        } else if (kind == PROPERTY_COLOUR) {
            float rgba[4];
            ParseColour(value, rgba);
            // One colour counts as four values, so two colours under one name give a count of 8.
            AppendValues(param, rgba, 4);
        } else {
            bool failed = false;
            const float number = float(String_ToReal(value, false, &failed));
            AppendValues(param, &number, 1);
        }
    }
    info->affectsSingleLayer = type != LAYER_TYPE_EFFECT;
    return true;
}

// Gives the element the next element id and links it at the head of its run.
void AddDataElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    // The counter is shared with elements made at run time, so ids do not clash between the two.
    // With no instance bound yet, each element goes to the front of the list, and the records A,
    // B, C end up as C, B, A.
    element->id = Layer_NextElementID++;
    Layer_LinkElement(room, layer, element, false);
}

template <typename T>
T* NewElement(int32_t kind) {
    return static_cast<T*>(LayerElementPool_Alloc(kind));
}

// Sprite, sequence and particle records open alike: name, asset index, position, scale and colour.
template <typename T>
T* NewPlacedElement(GameDataView& file, uint32_t r, int32_t kind, int32_t T::*asset) {
    // The member pointer says which field takes the asset index, as that field differs by type.
    // Only the first 28 bytes are read here; the caller reads the rest.
    auto* element = NewElement<T>(kind);
    element->name = file.String(file.U32(r));
    element->*asset = file.I32(r + 4);
    element->x = float(file.I32(r + 8));
    element->y = float(file.I32(r + 12));
    element->xscale = file.F32(r + 16);
    element->yscale = file.F32(r + 20);
    SplitColour(file.U32(r + 24), &element->blend, &element->alpha);
    return element;
}

// A list {count; count record offsets} of the assets block; every record checked to hold `bytes`.
bool ReadAssetList(GameDataView& file, uint32_t listOffset, uint32_t bytes, std::vector<uint32_t>* records) {
    records->clear();
    // An offset of 0 means that there is no list, which is no error. The vector is cleared first
    // because ReadAssets reuses it for its four lists.
    if (listOffset == 0) return true;
    const uint32_t count = file.U32(listOffset);
    // The table of offsets is checked whole before any is read, and then each record, so callers
    // can read all fields of a record they are given.
    if (!file.Require(uint64_t(listOffset) + 4, uint64_t(count) * 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = file.U32(uint64_t(listOffset) + 4 + uint64_t(i) * 4);
        if (!file.Require(record, bytes)) return false;
        records->push_back(record);
    }
    return true;
}

bool ReadAssets(GameDataView& file, uint32_t block, CRoom* room, CLayer* layer) {
    // The block opens with four list offsets, in the order old tiles, sprites, sequences and
    // particle systems. If a later list is refused, the elements already made stay on the layer
    // and are released with it.
    if (!file.Require(block, 16)) return false;
    std::vector<uint32_t> records;
    if (!ReadAssetList(file, file.U32(block), kOldTileBytes, &records)) return false;
    for (uint32_t r : records) {
        auto* tile = NewElement<CLayerTileElement>(LAYER_ELEMENT_TILE);
        tile->visible = true;
        tile->x = float(file.I32(r));
        tile->y = float(file.I32(r + 4));
        tile->sprite = file.I32(r + 8);
        tile->left = file.I32(r + 12);
        tile->top = file.I32(r + 16);
        tile->width = file.I32(r + 20);
        tile->height = file.I32(r + 24);
        // The scale begins at byte 36; the 8 bytes before it are not read.
        tile->xscale = file.F32(r + 36);
        tile->yscale = file.F32(r + 40);
        SplitColour(file.U32(r + 44), &tile->blend, &tile->alpha);
        AddDataElement(room, layer, tile);
    }
    if (!ReadAssetList(file, file.U32(block + 4), kSpriteBytes, &records)) return false;
    for (uint32_t r : records) {
        auto* sprite = NewPlacedElement(file, r, LAYER_ELEMENT_SPRITE, &CLayerSpriteElement::sprite);
        sprite->imageSpeed = file.F32(r + 28);
        sprite->speedType = file.I32(r + 32);
        // The frame track starts at the stored frame, in step with the image index.
        sprite->imageIndex = sprite->frameTrackPosition = file.F32(r + 36);
        sprite->angle = file.F32(r + 40);
        AddDataElement(room, layer, sprite);
    }
    if (!ReadAssetList(file, file.U32(block + 8), kSequenceBytes, &records)) return false;
    for (uint32_t r : records) {
        auto* sequence = NewPlacedElement(file, r, LAYER_ELEMENT_SEQUENCE, &CLayerSequenceElement::sequence);
        sequence->speedScale = file.F32(r + 28);
        sequence->speedType = file.I32(r + 32);
        sequence->headPosition = file.F32(r + 36);
        sequence->angle = file.F32(r + 40);
        AddDataElement(room, layer, sequence);
    }
    if (!ReadAssetList(file, file.U32(block + 12), kParticleBytes, &records)) return false;
    for (uint32_t r : records) {
        auto* particle = NewPlacedElement(file, r, LAYER_ELEMENT_PARTICLE_SYSTEM, &CLayerParticleElement::asset);
        particle->angle = file.F32(r + 28);
        AddDataElement(room, layer, particle);
    }
    return !file.Failed();
}

bool ReadTiles(GameDataView& file, uint32_t block, CRoom* room, CLayer* layer) {
    if (!file.Require(block, 12)) return false;
    const int32_t tileSet = file.I32(block);
    // A negative tile set means a layer without a tilemap: no element is made and the record still
    // counts as read.
    if (tileSet < 0) return true;
    const int32_t width = file.I32(block + 4), height = file.I32(block + 8);
    const uint64_t cellsAt = uint64_t(block) + 12;
    // A negative side gives the largest count there is, which the next test refuses. Two
    // non-negative 32-bit sides cannot overflow the 64-bit product.
    const uint64_t cellCount = width >= 0 && height >= 0 ? uint64_t(width) * uint64_t(height) : UINT64_MAX;
    // The first test must come first: it limits the cells to 536870911, so that the multiplication
    // by 4 in the second cannot wrap.
    if (cellCount > uint64_t(INT32_MAX) / 4 || !file.Require(cellsAt, cellCount * 4)) {
        file.Fail();
        return false;
    }
    auto* tilemap = NewElement<CLayerTilemapElement>(LAYER_ELEMENT_TILEMAP);
    tilemap->name = layer->name;
    tilemap->tileSet = tileSet;
    tilemap->width = width;
    tilemap->height = height;
    uint8_t* cells = file.Image() + cellsAt;
    if (cellCount == 0) {
        tilemap->cells = nullptr;
    } else if (reinterpret_cast<uintptr_t>(cells) % alignof(uint32_t) == 0) {
        // Aligned cells are used where they lie in the data. They are not the element's to free,
        // which is why Layer_ReleaseElement asks GameData_Contains.
        tilemap->cells = reinterpret_cast<uint32_t*>(cells);
    } else {
        // Cells are read as 32-bit words: words that the data does not align get a copy of their own.
        tilemap->cells = static_cast<uint32_t*>(MemoryManager_Alloc(size_t(cellCount) * 4, __FILE__, __LINE__, false));
        std::memcpy(tilemap->cells, cells, size_t(cellCount) * 4);
    }
    AddDataElement(room, layer, tilemap);
    return true;
}

bool ReadLayerBlock(GameDataView& file, uint32_t block, int32_t type, CRoom* room, CLayer* layer) {
    switch (type) {
        case LAYER_TYPE_BACKGROUND: {
            // All 52 bytes must be present, though the fields read below end at byte 40.
            if (!file.Require(block, kBackgroundBlockBytes)) return false;
            auto* element = NewElement<CLayerBackgroundElement>(LAYER_ELEMENT_BACKGROUND);
            auto* data = new LayerBackgroundData();
            // The element owns this record from here on, and Layer_ReleaseElement deletes it.
            element->data = data;
            element->name = layer->name;
            data->visible = file.U32(block) != 0;
            data->foreground = file.U32(block + 4) != 0;
            data->sprite = file.I32(block + 8);
            data->htiled = file.U32(block + 12) != 0;
            data->vtiled = file.U32(block + 16) != 0;
            data->stretch = file.U32(block + 20) != 0;
            SplitColour(file.U32(block + 24), &data->blend, &data->alpha);
            data->imageIndex = file.F32(block + 28);
            data->imageSpeed = file.F32(block + 32);
            data->speedType = file.I32(block + 36);
            AddDataElement(room, layer, element);
            return true;
        }
        case LAYER_TYPE_INSTANCES: {
            const uint32_t count = file.U32(block);
            if (!file.Require(uint64_t(block) + 4, uint64_t(count) * 4)) return false;
            for (uint32_t i = 0; i < count; ++i) {
                auto* element = NewElement<CLayerInstanceElement>(LAYER_ELEMENT_INSTANCE);
                // Only the id is known at this point; the instances themselves are added in
                // Layer_PrepareRoom.
                element->instanceId = file.I32(uint64_t(block) + 4 + uint64_t(i) * 4);
                AddDataElement(room, layer, element);
            }
            return !file.Failed();
        }
        case LAYER_TYPE_ASSETS:
            return ReadAssets(file, block, room, layer);
        case LAYER_TYPE_TILES:
            return ReadTiles(file, block, room, layer);
        // A type without a case, effect layers among them, has no block to read and is accepted as
        // it is.
        default:
            return true;
    }
}

bool ReadLayerRecord(GameDataView& file, uint32_t at, CRoom* room) {
    // One check covers the fixed part, so the field reads up to the property count stay within the
    // data.
    if (!file.Require(at, kProperties)) return false;
    CLayer* layer = LayerPool_Alloc();
    // The name points into the room data and is not copied; the destructor of the layer recognises
    // that and does not free it.
    layer->name = file.String(file.U32(at + kName));
    layer->id = file.I32(at + kId);
    layer->depth = file.I32(at + kDepth);
    layer->x = file.F32(at + kX);
    layer->y = file.F32(at + kY);
    layer->hspeed = file.F32(at + kHSpeed);
    layer->vspeed = file.F32(at + kVSpeed);
    layer->visible = file.U32(at + kVisible) != 0;
    layer->effectEnabled = layer->effectApplied = file.U32(at + kEffectEnabled) != 0;
    // Linked first, so that a record refused half-way is released with the room.
    Layer_LinkLayer(room, layer);
    // Keeps ids made at run time above those of the data, since TakeNewLayerId starts from this
    // maximum.
    if (layer->id > Layer_HighestDataLayerID) Layer_HighestDataLayerID = layer->id;
    const int32_t type = file.I32(at + kType);
    if (file.U32(at + kEffectType) != 0 && !ReadEffect(file, at, type, layer)) return false;
    // Worked out in 64 bits because ReadEffect, which checks the count, is skipped for a layer
    // without an effect. A result beyond 32 bits could not be passed on as an offset and is
    // refused.
    const uint64_t block = uint64_t(at) + kProperties + uint64_t(file.U32(at + kPropertyCount)) * kPropertyBytes;
    if (file.Failed() || block > UINT32_MAX) return false;
    return ReadLayerBlock(file, uint32_t(block), type, room, layer) && !file.Failed();
}

// Gives an element from the pool that is in no list and no map yet, or null when the source has
// nothing worth copying. The arrays and records an element owns are duplicated, because each
// element frees its own.
CLayerElement* CopyElement(const CLayerElement* source) {
    CLayerElement* copy = nullptr;
    switch (source->kind) {
        case LAYER_ELEMENT_BACKGROUND: {
            const auto* from = static_cast<const CLayerBackgroundElement*>(source);
            if (!from->data) return nullptr;
            auto* to = NewElement<CLayerBackgroundElement>(LAYER_ELEMENT_BACKGROUND);
            to->data = new LayerBackgroundData(*from->data);
            copy = to;
            break;
        }
        case LAYER_ELEMENT_INSTANCE: {
            auto* to = NewElement<CLayerInstanceElement>(LAYER_ELEMENT_INSTANCE);
            // The instance pointer is left out: it belongs to the source's room, and the copy is
            // matched to an instance by id.
            to->instanceId = static_cast<const CLayerInstanceElement*>(source)->instanceId;
            copy = to;
            break;
        }
        case LAYER_ELEMENT_OLD_TILEMAP: {
            const auto* from = static_cast<const CLayerOldTilemapElement*>(source);
            // Null only when there are neither tiles nor blocks; either one alone is enough for a
            // copy.
            if (!from->tiles && from->blocks.count == 0) return nullptr;
            auto* to = NewElement<CLayerOldTilemapElement>(LAYER_ELEMENT_OLD_TILEMAP);
            if (from->tiles) {
                to->tiles = new OldTileList();
                to->tiles->count = from->tiles->count;
                to->tiles->tiles = new OldTile*[size_t(from->tiles->count)];
                for (int32_t i = 0; i < from->tiles->count; ++i) to->tiles->tiles[i] = new OldTile(*from->tiles->tiles[i]);
            }
            to->tileCount = from->tileCount;
            // The blocks are copied in order into pooled blocks of the new element, and only the
            // entries in use are carried over.
            for (const OldTileBlock* block = from->blocks.head; block; block = block->next) {
                OldTileBlock* made = OldTileBlockPool_Alloc();
                std::copy(block->entries, block->entries + block->count, made->entries);
                made->count = block->count;
                to->blocks.PushBack(made);
            }
            // The blocks are this kind's runtime form, so a copy that received some is already
            // attached. That is why the reset of the flag further down leaves this kind out.
            to->runtimeAttached = from->blocks.count > 0;
            copy = to;
            break;
        }
        case LAYER_ELEMENT_SPRITE: {
            auto* to = NewElement<CLayerSpriteElement>(LAYER_ELEMENT_SPRITE);
            *to = *static_cast<const CLayerSpriteElement*>(source);
            // The whole record was copied, playback state included, so the track is set back to
            // the current image and runs forwards.
            to->frameTrackPosition = to->imageIndex;
            to->frameTrackDirection = 1;
            copy = to;
            break;
        }
        case LAYER_ELEMENT_TILEMAP: {
            const auto* from = static_cast<const CLayerTilemapElement*>(source);
            auto* to = NewElement<CLayerTilemapElement>(LAYER_ELEMENT_TILEMAP);
            to->tileSet = from->tileSet;
            to->x = from->x;
            to->y = from->y;
            to->frame = from->frame;
            // Without cells the size counts as 0 and nothing is allocated, though width and height
            // are still copied. A copy has an array of its own, so changes to its cells do not
            // reach the source or the room data.
            const size_t cells = from->cells ? size_t(from->width) * size_t(from->height) : 0;
            if (cells) {
                to->cells = static_cast<uint32_t*>(MemoryManager_Alloc(cells * 4, __FILE__, __LINE__, false));
                std::memcpy(to->cells, from->cells, cells * 4);
            }
            to->width = from->width;
            to->height = from->height;
            copy = to;
            break;
        }
        case LAYER_ELEMENT_PARTICLE_SYSTEM: {
            auto* to = NewElement<CLayerParticleElement>(LAYER_ELEMENT_PARTICLE_SYSTEM);
            *to = *static_cast<const CLayerParticleElement*>(source);
            copy = to;
            break;
        }
        case LAYER_ELEMENT_TILE: {
            auto* to = NewElement<CLayerTileElement>(LAYER_ELEMENT_TILE);
            *to = *static_cast<const CLayerTileElement*>(source);
            copy = to;
            break;
        }
        case LAYER_ELEMENT_SEQUENCE: {
            auto* to = NewElement<CLayerSequenceElement>(LAYER_ELEMENT_SEQUENCE);
            *to = *static_cast<const CLayerSequenceElement*>(source);
            // Changes still noted on the source are not carried over to the copy.
            to->changedFlags = 0;
            copy = to;
            break;
        }
        default:
            return nullptr;
    }
    // The header of a whole-record copy is the source's: keep only its id and name.
    copy->id = source->id;
    copy->name = source->name;
    // Whatever the source's flag said, no runtime data was made for the copy, so it must read as
    // unattached.
    if (copy->kind != LAYER_ELEMENT_OLD_TILEMAP) copy->runtimeAttached = false;
    copy->layer = nullptr;
    // The assignments of whole records brought the source's neighbours along; left in place, they
    // would tie the copy into the other room's list.
    copy->next = copy->prev = nullptr;
    return copy;
}

}  // namespace

bool Layer_BuildRoomFromData(CRoom* room, GameDataView& file, uint32_t listOffset) {
    // A room without a layer list is accepted and simply gets no layers.
    if (!room || listOffset == 0) return true;
    const uint32_t count = file.U32(listOffset);
    if (!file.Require(uint64_t(listOffset) + 4, uint64_t(count) * 4)) return false;
    // Must come before the first record, which takes its layer and elements from the pools.
    Layer_InitPools();
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadLayerRecord(file, file.U32(uint64_t(listOffset) + 4 + uint64_t(i) * 4), room)) {
            // Marks the data as failed too, so that the view and the result agree. The layers read
            // so far stay in the room, linked.
            file.Fail();
            return false;
        }
    }
    return !file.Failed();
}

void Layer_CopyRoom(CRoom* destination, const CRoom* source) {
    if (!destination || !source) return;
    // The destination is emptied first, so nothing of its earlier layers mixes with the copies.
    Layer_ClearRoom(destination);
    // Layer_ClearRoom freed the entries of the maps, so they get new ones at the capacity they had
    // before anything is inserted.
    destination->layerIdMap.AllocElements(destination->layerIdMap.capacity);
    destination->elementIdMap.AllocElements(destination->elementIdMap.capacity);
    destination->instanceIdMap.AllocElements(destination->instanceIdMap.capacity);
    destination->ClearEffectLayers();
    for (const CLayer* from = source->layers.head; from; from = from->next) {
        CLayer* layer = LayerPool_Alloc();
        // Copies keep their source's id and draw none from the counter, so an id of the template
        // finds the matching layer in the running room.
        layer->id = from->id;
        layer->depth = from->depth;
        layer->x = from->x;
        layer->y = from->y;
        layer->hspeed = from->hspeed;
        layer->vspeed = from->vspeed;
        layer->visible = from->visible;
        // The setters are used in place of plain copies because they make the proxy that keeps a
        // method alive. The default of -1 is a number and passes their check.
        layer->SetBeginScript(&from->beginScript);
        layer->SetEndScript(&from->endScript);
        layer->effectEnabled = from->effectEnabled;
        layer->effectApplied = from->effectApplied;
        Layer_SetEffect(layer, &from->effect);
        layer->shader = from->shader;
        // The room keeps a separate record of the layers that hold an effect instance, so the
        // value just stored has to be entered there as well.
        if (Value_Kind(&layer->effect) == VALUE_OBJECT && layer->effect.object &&
            layer->effect.object->objectKind == OBJECT_KIND_EFFECT_INSTANCE) {
            destination->AddEffectLayer(layer->id);
        }
        if (from->effectInfo) layer->effectInfo = new LayerEffectInfo(*from->effectInfo);
        if (layer->HasBeginScript() || layer->HasEndScript()) Layer_CreateScriptInstance();
        // A name in the room data can be shared by both layers. Any other is duplicated, since
        // each layer frees its own and a shared one would be freed twice.
        layer->name = !from->name || GameData_Contains(from->name)
                          ? from->name
                          : MemoryManager_StrDup(from->name, __FILE__, __LINE__);
        for (const CLayerElement* element = from->elements.head; element; element = element->next) {
            // Each copy goes to the front, as no instance is bound yet, so the order turns round:
            // a template list C, B, A, read from records A, B, C, becomes A, B, C again.
            if (CLayerElement* copy = CopyElement(element)) Layer_LinkElement(destination, layer, copy, false);
        }
        // The source list is already in depth order, so appending keeps it, ties included, without
        // the search of Layer_LinkLayer. The map entry made there has to be added by hand here.
        destination->layers.PushBack(layer);
        LayerMap_Insert(destination->layerIdMap, layer->id, layer);
    }
}

void Layer_PrepareRoom(CRoom* room) {
    if (!g_GameData.version2 || !room) return;
    for (CLayer* layer = room->layers.head; layer; layer = layer->next) {
        for (CLayerElement* element = layer->elements.head; element;) {
            // Read before the call, so the walk goes on even if attaching changes the element's
            // links.
            CLayerElement* next = element->next;
            Layer_AttachElementRuntime(room, layer, element);
            element = next;
        }
    }
    // Deactivated instances get their layer as well; those already flagged as destroyed are left
    // out.
    for (const InstanceLinkList* list : {&room->activeList, &room->deactivatedList}) {
        for (CInstance* instance = list->head; instance; instance = instance->roomLink.next) {
            if (!(instance->instanceFlags & INSTANCE_FLAG_DESTROYED)) Layer_AddInstance(room, instance);
        }
    }
    // Deactivated instances end their lists.
    for (CLayer* layer = room->layers.head; layer; layer = layer->next) {
        LayerElementList& elements = layer->elements;
        CLayerElement* element = elements.tail;
        // Walking back from the tail for a fixed number of steps means that elements moved to the
        // end are not met again. With A and B active, the list A, d1, B, d2 becomes A, B, d2, d1:
        // active ones keep their order and deactivated ones are reversed.
        for (int32_t left = elements.count; left > 0 && element; --left) {
            // Taken before the move, which changes the element's links.
            CLayerElement* previous = element->prev;
            const CInstance* instance = element->kind == LAYER_ELEMENT_INSTANCE
                                            ? static_cast<CLayerInstanceElement*>(element)->instance
                                            : nullptr;
            if (instance && (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED)) {
                elements.Remove(element);
                elements.PushBack(element);
            }
            element = previous;
        }
    }
}

void Layer_DetachRoomRuntime(CRoom* room) {
    if (!room) return;
    for (CLayer* layer = room->layers.head; layer; layer = layer->next) {
        // The walk reads next after the call, so detaching must leave the element in its list;
        // layers and elements stay and lose only their runtime data.
        for (CLayerElement* element = layer->elements.head; element; element = element->next)
            Layer_DetachElementRuntime(room, element);
    }
    // Layer_CopyRoom makes it again if a layer of the next room has a script.
    Layer_DestroyScriptInstance();
}

void Layer_ClearRoom(CRoom* room) {
    if (!room) return;
    // Elements are released without destroying their instances, so no Destroy event runs while the
    // room is taken apart; the instances only lose their layer.
    while (CLayer* layer = room->layers.head) {
        while (CLayerElement* element = layer->elements.head) Layer_ReleaseElement(room, layer, element, false);
        room->layers.Remove(layer);
        LayerPool_Free(layer);
    }
    room->elementCache = nullptr;
    // Freed last, because releasing an element still looks into the element and instance maps.
    // Layers are not deleted from their map one by one, as it is emptied here as a whole.
    LayerMap_FreeEntries(room->layerIdMap);
    LayerMap_FreeEntries(room->elementIdMap);
    LayerMap_FreeEntries(room->instanceIdMap);
}
