// A saved game's layer record, read back into the running room. The record is outside input:
// it is read whole and checked before anything of the room changes.
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/buffers/IBuffer.h"
#include "data/buffers/SaveStream.h"
#include "layers/LayerMaps.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Conversions.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads little-endian values from the bytes left in the buffer; any read past them fails the
// whole record.
class SavedRecordReader {
public:
    // Keeps only a pointer to the bytes, so they must stay in place while the reader is used.
    SavedRecordReader(const uint8_t* data, int64_t size) : data_(data), size_(size) {}

    // Failure is sticky: after it, numbers read as 0 and texts as empty, so a caller may read many
    // fields and test once.
    bool Failed() const { return failed_; }
    int64_t Position() const { return at_; }
    int64_t Remaining() const { return size_ - at_; }
    int32_t S32() {
        uint32_t word = 0;
        Take(&word, 4);
        return int32_t(word);
    }
    uint32_t U32() { return uint32_t(S32()); }
    float F32() {
        float value = 0;
        Take(&value, 4);
        return value;
    }
    std::string String() {
        if (failed_) return {};
        // The search stops at the end of the bytes left, so a text without a terminator fails the
        // record instead of running on past the buffer.
        const void* end = std::memchr(data_ + at_, 0, size_t(size_ - at_));
        if (!end) {
            failed_ = true;
            return {};
        }
        std::string text(reinterpret_cast<const char*>(data_ + at_));
        // Steps over the terminator too: "abc" moves the position by 4.
        at_ += int64_t(text.size()) + 1;
        return text;
    }
    // A count of records of at least minBytes each that the bytes left can hold.
    int32_t Count(int64_t minBytes) {
        const int32_t count = S32();
        // The product is taken in 64 bits so that a huge count cannot overflow. A count of 3 with
        // 52 bytes each needs 156 bytes left; with 155 the record fails and the count becomes 0.
        if (count < 0 || int64_t(count) * minBytes > size_ - at_) failed_ = true;
        return failed_ ? 0 : count;
    }

private:
    void Take(void* out, int64_t bytes) {
        // On failure neither the output nor the position changes, which is why the number readers
        // start from a zero value.
        if (failed_ || bytes > size_ - at_) {
            failed_ = true;
            return;
        }
        std::memcpy(out, data_ + at_, size_t(bytes));
        at_ += bytes;
    }

    const uint8_t* data_;
    int64_t size_;
    int64_t at_ = 0;
    bool failed_ = false;
};

// One tile map as read, with width times height cells held by the vector until they are copied for
// the element.
struct SavedTilemap {
    int32_t tileSet;
    std::string name;
    float x, y;
    int32_t width, height;
    float frame;
    std::vector<uint32_t> cells;
    uint32_t mask;
};

// The whole record in ordinary values, so a failed read is dropped without a pool record or a room
// link to undo. Sprites and tiles are held as element records with default headers, ready to be
// assigned to pooled ones.
struct SavedLayer {
    int32_t id;
    std::string name;
    int32_t depth;
    float x, y, hspeed, vspeed;
    bool visible, dynamic;
    int32_t beginScript, endScript, effect, shader;
    std::vector<LayerBackgroundData> backgrounds;
    std::vector<SavedTilemap> tilemaps;
    std::vector<CLayerSpriteElement> sprites;
    std::vector<CLayerTileElement> tiles;
};

// The fewest bytes one saved record of each kind takes.
constexpr int64_t kBackgroundBytes = 52, kTilemapBytes = 29, kSpriteBytes = 40, kTileBytes = 52;

// Field order and widths have to match CLayer::WriteState, as the record carries no field tags. On
// false the output may be partly filled and must not be used.
bool ReadSavedLayer(SavedRecordReader& in, SavedLayer* out) {
    out->id = in.S32();
    out->name = in.String();
    out->depth = in.S32();
    out->x = in.F32();
    out->y = in.F32();
    out->hspeed = in.F32();
    out->vspeed = in.F32();
    out->visible = in.S32() != 0;
    out->dynamic = in.S32() != 0;
    out->beginScript = in.S32();
    out->endScript = in.S32();
    out->effect = in.S32();
    out->shader = in.S32();
    // A background is 13 values of 4 bytes, 52 in all, flags included. The Failed test stops the
    // loop as soon as the bytes run out.
    for (int32_t n = in.Count(kBackgroundBytes); n > 0 && !in.Failed(); --n) {
        LayerBackgroundData b;
        b.visible = in.S32() != 0;
        b.foreground = in.S32() != 0;
        b.sprite = in.S32();
        b.htiled = in.S32() != 0;
        b.vtiled = in.S32() != 0;
        b.xscale = in.F32();
        b.yscale = in.F32();
        b.stretch = in.S32() != 0;
        b.blend = in.U32();
        b.alpha = in.F32();
        b.imageIndex = in.F32();
        b.imageSpeed = in.F32();
        b.speedType = in.S32();
        out->backgrounds.push_back(b);
    }
    // The smallest tile map has seven 4-byte values and an empty name's terminator: 28 + 1 = 29
    // bytes.
    for (int32_t n = in.Count(kTilemapBytes); n > 0 && !in.Failed(); --n) {
        SavedTilemap t;
        t.tileSet = in.S32();
        t.name = in.String();
        t.x = in.F32();
        t.y = in.F32();
        t.width = in.S32();
        t.height = in.S32();
        t.frame = in.F32();
        // A 100 by 50 map gives 5000 cells and needs 20000 bytes. A negative side gives -1, so two
        // negative sides cannot multiply into a plausible size.
        const int64_t cells = t.width >= 0 && t.height >= 0 ? int64_t(t.width) * int64_t(t.height) : -1;
        // Each cell takes four bytes of what is left: a size past the buffer is refused before
        // anything is allocated for it.
        if (cells < 0 || cells > INT32_MAX / 4 || cells * 4 > in.Remaining()) return false;
        t.cells.resize(size_t(cells));
        for (uint32_t& cell : t.cells) cell = in.U32();
        t.mask = in.U32();
        out->tilemaps.push_back(std::move(t));
    }
    for (int32_t n = in.Count(kSpriteBytes); n > 0 && !in.Failed(); --n) {
        CLayerSpriteElement s;
        s.sprite = in.S32();
        s.imageSpeed = in.F32();
        s.speedType = in.S32();
        s.xscale = in.F32();
        s.yscale = in.F32();
        s.angle = in.F32();
        s.blend = in.U32();
        s.alpha = in.F32();
        s.x = in.F32();
        s.y = in.F32();
        out->sprites.push_back(s);
    }
    for (int32_t n = in.Count(kTileBytes); n > 0 && !in.Failed(); --n) {
        CLayerTileElement t;
        t.visible = in.S32() != 0;
        t.sprite = in.S32();
        t.x = in.F32();
        t.y = in.F32();
        t.width = in.S32();
        t.height = in.S32();
        t.xscale = in.F32();
        t.yscale = in.F32();
        t.reserved = in.F32();
        t.blend = in.U32();
        t.alpha = in.F32();
        t.left = in.S32();
        t.top = in.S32();
        out->tiles.push_back(t);
    }
    // Catches a failure in the plain fields or in the loops above, which end early without
    // returning.
    return !in.Failed();
}

// Takes over the element in either case: it is freed here or handed on to the layer.
void AddSavedElement(CRoom* room, CLayer* layer, CLayerElement* element, bool attach) {
    if (!room) {
        // Without a room the element has nowhere to live.
        LayerElementPool_Free(element);
        return;
    }
    Layer_AddElement(room, layer, element, attach);
}

// A script, effect or shader value as the record keeps it: a number, -1 for none or for a value
// that is no index (a method, a struct).
int32_t SavedIndex(const RValue& value) {
    const uint32_t kind = Value_Kind(&value);
    if (kind == VALUE_OBJECT || kind == VALUE_UNDEFINED || kind == VALUE_UNSET) return -1;
    return Value_ToInt32(&value);
}

// Walks the list twice because the count has to stand before the records. Element must be the
// record type that belongs to kind, as the cast is unchecked.
template <typename Element, typename Write>
void WriteElementsOfKind(const CLayer* layer, int32_t kind, Write&& write, IBuffer* buffer) {
    int32_t count = 0;
    for (const CLayerElement* e = layer->elements.head; e; e = e->next) count += e->kind == kind;
    SaveWrite::S32(buffer, count);
    for (const CLayerElement* e = layer->elements.head; e; e = e->next) {
        if (e->kind == kind) write(*static_cast<const Element*>(e));
    }
}

}  // namespace

// Writes the layer's fields, then its elements grouped by kind: backgrounds, tile maps, sprites,
// tiles. The order between elements of different kinds is therefore not kept. Any change to the
// fields here needs the same change in ReadSavedLayer and in the minimum record sizes.
void CLayer::WriteState(IBuffer* buffer) const {
    using namespace SaveWrite;
    S32(buffer, id);
    String(buffer, name);
    S32(buffer, depth);
    for (float field : {x, y, hspeed, vspeed}) F32(buffer, field);
    Bool(buffer, visible);
    Bool(buffer, dynamic);
    // A method is written as -1, so it comes back as no script.
    S32(buffer, SavedIndex(beginScript));
    S32(buffer, SavedIndex(endScript));
    S32(buffer, SavedIndex(effect));
    S32(buffer, shader);
    WriteElementsOfKind<CLayerBackgroundElement>(this, LAYER_ELEMENT_BACKGROUND, [&](const CLayerBackgroundElement& e) {
        // A background without data is written with the defaults, so the number of records still
        // matches the count before them.
        const LayerBackgroundData b = e.data ? *e.data : LayerBackgroundData();
        Bool(buffer, b.visible);
        Bool(buffer, b.foreground);
        S32(buffer, b.sprite);
        Bool(buffer, b.htiled);
        Bool(buffer, b.vtiled);
        F32(buffer, b.xscale);
        F32(buffer, b.yscale);
        Bool(buffer, b.stretch);
        U32(buffer, b.blend);
        for (float field : {b.alpha, b.imageIndex, b.imageSpeed}) F32(buffer, field);
        S32(buffer, b.speedType);
    }, buffer);
    WriteElementsOfKind<CLayerTilemapElement>(this, LAYER_ELEMENT_TILEMAP, [&](const CLayerTilemapElement& t) {
        S32(buffer, t.tileSet);
        String(buffer, t.name);
        F32(buffer, t.x);
        F32(buffer, t.y);
        // A map without cells is written as 0 by 0 whatever its stored size, because the reader
        // expects exactly width times height cells to follow the frame.
        const bool hasCells = t.cells && t.width > 0 && t.height > 0;
        S32(buffer, hasCells ? t.width : 0);
        S32(buffer, hasCells ? t.height : 0);
        F32(buffer, t.frame);
        for (int64_t i = 0; hasCells && i < int64_t(t.width) * t.height; ++i) U32(buffer, t.cells[i]);
        U32(buffer, t.mask);
    }, buffer);
    // The image index and the position in a frame track are not written, so a restored sprite
    // starts with both at their default of 0.
    WriteElementsOfKind<CLayerSpriteElement>(this, LAYER_ELEMENT_SPRITE, [&](const CLayerSpriteElement& e) {
        S32(buffer, e.sprite);
        F32(buffer, e.imageSpeed);
        S32(buffer, e.speedType);
        for (float field : {e.xscale, e.yscale, e.angle}) F32(buffer, field);
        U32(buffer, e.blend);
        for (float field : {e.alpha, e.x, e.y}) F32(buffer, field);
    }, buffer);
    WriteElementsOfKind<CLayerTileElement>(this, LAYER_ELEMENT_TILE, [&](const CLayerTileElement& e) {
        Bool(buffer, e.visible);
        S32(buffer, e.sprite);
        F32(buffer, e.x);
        F32(buffer, e.y);
        S32(buffer, e.width);
        S32(buffer, e.height);
        for (float field : {e.xscale, e.yscale, e.reserved}) F32(buffer, field);
        U32(buffer, e.blend);
        F32(buffer, e.alpha);
        S32(buffer, e.left);
        S32(buffer, e.top);
    }, buffer);
}

// Returns false with the buffer position and the room untouched when the record is bad. With a
// null room a good record is still consumed and true returned, but the layer built from it is
// discarded.
bool Layer_ReadFromBuffer(CRoom* room, IBuffer* buffer) {
    if (!buffer || !buffer->data || buffer->position < 0 || buffer->position > buffer->size) return false;
    SavedRecordReader in(buffer->data + buffer->position, int64_t(buffer->size) - buffer->position);
    SavedLayer saved;
    if (!ReadSavedLayer(in, &saved)) return false;
    // Moves on only after the whole record has been read, and by no more than the bytes that were
    // left.
    buffer->position += int32_t(in.Position());

    CLayer* layer = LayerPool_Alloc();
    layer->id = saved.id;
    // The layer needs its own copy, as the saved text goes away on return. An empty name leaves
    // the pooled default.
    if (!saved.name.empty()) layer->name = MemoryManager_StrDup(saved.name.c_str(), __FILE__, __LINE__);
    layer->depth = saved.depth;
    layer->x = saved.x;
    layer->y = saved.y;
    layer->hspeed = saved.hspeed;
    layer->vspeed = saved.vspeed;
    layer->visible = saved.visible;
    layer->dynamic = saved.dynamic;
    RValue value;
    Value_InitReal(&value, saved.beginScript);
    layer->SetBeginScript(&value);
    Value_SetReal(&value, saved.endScript);
    layer->SetEndScript(&value);
    Value_SetReal(&value, saved.effect);
    Layer_SetEffect(layer, &value);
    // Tested after both setters, so that a begin or an end script alone is enough.
    if (layer->HasBeginScript() || layer->HasEndScript()) Layer_CreateScriptInstance();
    layer->shader = saved.shader;
    // The layer joins the room before its elements are added to it.
    if (room) Layer_LinkLayer(room, layer);

    // Elements get their runtime side only when the layer is read into the room now running.
    const bool attach = room && room == Run_Room;
    for (const LayerBackgroundData& data : saved.backgrounds) {
        auto* element = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
        // Without a room the element is freed at once, so no data is made for it.
        element->data = room ? new LayerBackgroundData(data) : nullptr;
        AddSavedElement(room, layer, element, attach);
    }
    for (SavedTilemap& t : saved.tilemaps) {
        auto* element = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
        element->tileSet = t.tileSet;
        element->x = t.x;
        element->y = t.y;
        element->frame = t.frame;
        element->mask = t.mask;
        // The size is set only together with the cells; otherwise the element stays 0 by 0 and
        // does not claim cells it lacks.
        if (room && !t.cells.empty()) {
            element->cells = static_cast<uint32_t*>(MemoryManager_Alloc(t.cells.size() * 4, __FILE__, __LINE__, false));
            std::memcpy(element->cells, t.cells.data(), t.cells.size() * 4);
            element->width = t.width;
            element->height = t.height;
        }
        // Element names are never owned: a saved name can only be the layer's own.
        element->name = layer->name && t.name == layer->name ? layer->name : nullptr;
        AddSavedElement(room, layer, element, attach);
    }
    for (const CLayerSpriteElement& s : saved.sprites) {
        // The assignment below replaces the header as well, with id -1, no layer and null links,
        // so it has to come before the element is added.
        auto* element = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
        *element = s;
        AddSavedElement(room, layer, element, attach);
    }
    for (const CLayerTileElement& t : saved.tiles) {
        auto* element = static_cast<CLayerTileElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILE));
        *element = t;
        // Tiles are added without attaching even in the running room; Layer_AttachElementRuntime
        // builds nothing for this kind beyond setting its mark.
        AddSavedElement(room, layer, element, false);
    }
    // Without a room the layer was never linked and its elements were already freed one by one, so
    // only the layer itself goes back to the pool.
    if (!room) LayerPool_Free(layer);
    return true;
}
