// Tilemaps on layers and their cells: made, found and destroyed by layer, read and written by cell
// or by room pixel, and cell words taken apart and put together.
#include "layers/builtins/LayerBuiltins.h"

#include "core/instances/InstanceQueries.h"
#include "core/rooms/RoomTransitions.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/state/RenderStateManager.h"
#include "layers/Background.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "layers/Tilemap.h"
#include "layers/builtins/LayerArguments.h"
#include "layers/rendering/TilemapDraw.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <algorithm>
#include <cmath>

namespace {

// Taken as the complement of the index field rather than as a list of flags, so any bit outside
// the index survives when the index is replaced.
constexpr uint32_t kTileFlagsMask = ~TILE_INDEX_MASK;

// A word with its top bit set comes out negative here: 0xFFFFFFFF becomes -1.
void SetSigned(RValue& result, uint32_t word) { Value_SetReal(&result, double(int32_t(word))); }
// The same 0xFFFFFFFF becomes 4294967295 here. A double holds both forms exactly. The cell-word
// builtins answer in the signed form, while the cell readers and the mask getters use this one.
void SetUnsigned(RValue& result, uint32_t word) { Value_SetReal(&result, double(word)); }

// The cell-word builtins: no room is involved and the result is the word taken as signed.
struct CellWordBuiltin {
    // The exact number of arguments, counting the cell word itself.
    int required;
    const char* countMessage;
    // A plain function pointer, so the lambdas below cannot capture anything. The word arrives
    // already read from argument 0, and any further operand is at argument 1.
    uint32_t (*apply)(uint32_t data, const RValue* args);
};

// The flag is set only above one half: 1 sets it, while 0.5, 0 and -1 clear it. The other bits of
// the word are kept.
uint32_t SetFlag(uint32_t data, uint32_t flag, const RValue* args) {
    return Value_GetArgFloat(args, 1) > 0.5f ? data | flag : data & ~flag;
}

// The record is a template argument, so each builtin becomes its own function with the one
// signature the table accepts, and nothing has to be looked up at run time.
template <const CellWordBuiltin& kBuiltin>
void CellWord(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, kBuiltin.required, kBuiltin.countMessage)) return;
    SetSigned(result, kBuiltin.apply(uint32_t(Value_GetArgInt32(args, 0)), args));
}

// Only the index becomes 0. A mirrored tile with index 7 turns into an empty cell that still
// carries its mirror flag.
constexpr CellWordBuiltin kSetEmpty{1, "tile_set_empty() - wrong number of arguments",
                                    [](uint32_t data, const RValue*) { return data & kTileFlagsMask; }};
// The index is not masked: its bits above the index field reach the word.
constexpr CellWordBuiltin kSetIndex{2, "tile_set_index() - wrong number of arguments",
                                    [](uint32_t data, const RValue* args) {
                                        return (data & kTileFlagsMask) | uint32_t(Value_GetArgInt32(args, 1));
                                    }};
constexpr CellWordBuiltin kSetMirror{2, "tile_set_mirror() - wrong number of arguments",
                                     [](uint32_t data, const RValue* args) { return SetFlag(data, TILE_MIRROR, args); }};
constexpr CellWordBuiltin kSetFlip{2, "tile_set_flip() - wrong number of arguments",
                                   [](uint32_t data, const RValue* args) { return SetFlag(data, TILE_FLIP, args); }};
constexpr CellWordBuiltin kSetRotate{2, "tile_set_rotate() - wrong number of arguments",
                                     [](uint32_t data, const RValue* args) { return SetFlag(data, TILE_ROTATE, args); }};
// Index 0 is the empty cell. The flags are not looked at, so a word that has only flags set still
// counts as empty.
constexpr CellWordBuiltin kGetEmpty{1, "tilemap_tile_get_empty() - wrong number of arguments",
                                    [](uint32_t data, const RValue*) { return uint32_t(TileCell{data}.Index() == 0); }};
constexpr CellWordBuiltin kGetIndex{1, "tilemap_tile_get_index() - wrong number of arguments",
                                    [](uint32_t data, const RValue*) { return TileCell{data}.Index(); }};
constexpr CellWordBuiltin kGetMirror{1, "tilemap_tile_get_mirror() - wrong number of arguments",
                                     [](uint32_t data, const RValue*) { return uint32_t(TileCell{data}.Mirrored()); }};
constexpr CellWordBuiltin kGetFlip{1, "tilemap_tile_get_flip() - wrong number of arguments",
                                   [](uint32_t data, const RValue*) { return uint32_t(TileCell{data}.Flipped()); }};
constexpr CellWordBuiltin kGetRotate{1, "tilemap_tile_get_rotate() - wrong number of arguments",
                                     [](uint32_t data, const RValue*) { return uint32_t(TileCell{data}.Rotated()); }};

// A tile index that the map's mask and the global mask let through must name a tile of the set.
bool IndexInSet(const CLayerTilemapElement* tilemap, const CBackground* set, uint32_t data) {
    // With 10 tiles in the set, index 12 is refused when the masks let every bit through, but
    // passes when a mask drops the bit worth 8, because 4 is what remains. The maximum with 0
    // keeps a negative count from turning into a huge unsigned one. A set with no tiles refuses
    // every word, index 0 included.
    return (tilemap->mask & Tilemap_GlobalMask & data & TILE_INDEX_MASK) < uint32_t(std::max(set->tileCount, 0));
}

// Makes a tilemap of a given size in cells and answers with what Layer_AddElement returns, or with
// -1 when the count, the layer or the size is refused.
void LayerTilemapCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 6, "layer_tilemap_create() - wrong number of arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!room || !layer) {
        Error_ReportText("layer_tilemap_create() - could not find specified layer in current room\n");
        return;
    }
    // The arguments are all read, and the size tested, before the pool is asked for an element, so
    // a refused size leaves nothing to release.
    const float x = Value_GetArgFloat(args, 1);
    const float y = Value_GetArgFloat(args, 2);
    const int32_t tileSet = Value_GetArgInt32(args, 3);
    const int32_t width = Value_GetArgInt32(args, 4);
    const int32_t height = Value_GetArgInt32(args, 5);
    // The cell block must hold every cell that can be written: a negative size, or one whose cell
    // count a 32-bit multiply would wrap, makes no tilemap.
    if (!Tilemap_CellCountFits(width, height)) {
        g_DebugConsole->Output("layer_tilemap_create() - invalid tilemap size %d x %d\n", width, height);
        return;
    }
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
    tilemap->tileSet = tileSet;
    tilemap->x = x;
    tilemap->y = y;
    tilemap->width = width;
    tilemap->height = height;
    // One side is widened before multiplying. In 32 bits, 65536 by 65536 would wrap to 0. The size
    // test above has already ruled out negative sides, so the cast to size_t is sound.
    const size_t cellCount = size_t(int64_t(width) * height);
    // A map with a side of 0 gets no block. HasCells and TilemapSet both test for a null cells
    // pointer before a cell is touched.
    if (cellCount > 0)
        tilemap->cells = static_cast<uint32_t*>(
            MemoryManager_Alloc(cellCount * sizeof(uint32_t), __FILE__, __LINE__, true));
    // The last argument tells the callee whether the target room is the one now running, since
    // scripts can also aim these builtins at another room.
    Value_SetReal(&result, Layer_AddElement(room, layer, tilemap, room == Run_Room));
}

// The first element of the layer with that id decides, whatever its kind.
void LayerTilemapExists(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 2, "layer_tilemap_exists() - wrong number of arguments")) return;
    // The default changes once the count is right: -1 now stands only for a wrong count, and 0 for
    // a missing layer, a missing id or an element of another kind.
    Value_SetReal(&result, 0);
    CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_tilemap_exists() - specified tilemap not found\n");
        return;
    }
    const int32_t id = Value_GetArgInt32(args, 1);
    const CLayerElement* element = layer->elements.head;
    while (element && element->id != id) element = element->next;
    Value_SetReal(&result, element && element->kind == LAYER_ELEMENT_TILEMAP ? 1 : 0);
}

// The tilemap named like its layer; the first element of that name decides, whatever its kind.
void LayerTilemapGetId(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_tilemap_get_id() - wrong number of arguments")) return;
    CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) {
        g_DebugConsole->Output("layer_tilemap_get_id() - specified tilemap not found\n");
        return;
    }
    // An unnamed layer has nothing to compare with. Leaving here keeps a null name out of the
    // comparison, just as the loop below passes over elements that have no name.
    if (!layer->name) return;
    const CLayerElement* element = layer->elements.head;
    while (element && !(element->name && Layer_NameEquals(element->name, layer->name))) element = element->next;
    if (element && element->kind == LAYER_ELEMENT_TILEMAP) Value_SetReal(&result, element->id);
}

// Deletes the element of the id whatever its kind.
void LayerTilemapDestroy(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "layer_tilemap_destroy() - wrong number of arguments")) return;
    // Nothing is written to the result afterwards, so the script gets -1 whether or not an element
    // was deleted.
    Layer_DeleteElement(Layer_GetTargetRoom(), Value_GetArgInt32(args, 0), true, false);
}

// The silent tilemap properties: a missing tilemap leaves the default -1.
struct TilemapProperty {
    int required;
    const char* countMessage;
    // Runs only with a tilemap that was found, and with -1 already in the result. The setters
    // below do not write to the result, so they answer -1 on success too.
    void (*apply)(RValue& result, CLayerTilemapElement* tilemap, const RValue* args);
};

// The order is default, count test, search, then apply, so an apply function needs neither a null
// test nor a count test of its own.
template <const TilemapProperty& kProperty>
void TilemapPropertyBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, kProperty.required, kProperty.countMessage)) return;
    if (CLayerTilemapElement* tilemap = LayerArgs_FindTilemap(args, 0)) kProperty.apply(result, tilemap, args);
}

// Reports the caller's complete message and returns null when the map's tile set does not exist.
// The caller then just returns, which leaves the -1 in place.
const CBackground* TileSetOrReport(const CLayerTilemapElement* tilemap, const char* message) {
    const CBackground* set = Background_Get(tilemap->tileSet);
    if (!set) Error_ReportText(message);
    return set;
}

// Stores the index without asking whether such a tile set exists. Code that needs the set looks it
// up at the time of use and handles a missing one there.
constexpr TilemapProperty kTileset{2, "tilemap_tileset() - wrong number of arguments",
                                   [](RValue&, CLayerTilemapElement* t, const RValue* a) { t->tileSet = Value_GetArgInt32(a, 1); }};
// This is the map's own position. The pixel lookups add the layer's offset to it.
constexpr TilemapProperty kX{2, "tilemap_x() - wrong number of arguments",
                             [](RValue&, CLayerTilemapElement* t, const RValue* a) { t->x = Value_GetArgFloat(a, 1); }};
constexpr TilemapProperty kY{2, "tilemap_y() - wrong number of arguments",
                             [](RValue&, CLayerTilemapElement* t, const RValue* a) { t->y = Value_GetArgFloat(a, 1); }};
// The width is also the row stride of the cell block, so it cannot simply be overwritten: column 2
// of row 3 is cell 32 in a map 10 wide, but cell 38 in a map 12 wide. The current height is passed
// along so that only one side changes.
constexpr TilemapProperty kSetWidth{2, "tilemap_set_width() - wrong number of arguments",
                                    [](RValue&, CLayerTilemapElement* t, const RValue* a) {
                                        Layer_ResizeTilemap(t, Value_GetArgInt32(a, 1), t->height);
                                    }};
// Goes through the same resize, because width times height must keep matching the cells that can
// be reached in the block.
constexpr TilemapProperty kSetHeight{2, "tilemap_set_height() - wrong number of arguments",
                                     [](RValue&, CLayerTilemapElement* t, const RValue* a) {
                                         Layer_ResizeTilemap(t, t->width, Value_GetArgInt32(a, 1));
                                     }};
// Answers with the stored index even if no such tile set exists. The two getters after it need the
// set itself and so report an error when it is missing.
constexpr TilemapProperty kGetTileset{1, "tilemap_get_tileset() - wrong number of arguments",
                                      [](RValue& r, CLayerTilemapElement* t, const RValue*) { Value_SetReal(&r, t->tileSet); }};
constexpr TilemapProperty kGetTileWidth{
    1, "tilemap_get_tile_width() - wrong number of arguments", [](RValue& r, CLayerTilemapElement* t, const RValue*) {
        if (const CBackground* set = TileSetOrReport(t, "tilemap_get_tile_width() - could not find tileset for this map"))
            Value_SetReal(&r, set->tileWidth);
    }};
constexpr TilemapProperty kGetTileHeight{
    1, "tilemap_get_tile_height() - wrong number of arguments", [](RValue& r, CLayerTilemapElement* t, const RValue*) {
        if (const CBackground* set = TileSetOrReport(t, "tilemap_get_tile_height() - could not find tileset for this map"))
            Value_SetReal(&r, set->tileHeight);
    }};
// Counted in cells, not pixels. The width in pixels is this number times the tile width of the
// set.
constexpr TilemapProperty kGetWidth{1, "tilemap_get_width() - wrong number of arguments",
                                    [](RValue& r, CLayerTilemapElement* t, const RValue*) { Value_SetReal(&r, t->width); }};
constexpr TilemapProperty kGetHeight{1, "tilemap_get_height() - wrong number of arguments",
                                     [](RValue& r, CLayerTilemapElement* t, const RValue*) { Value_SetReal(&r, t->height); }};
// Leaves the layer's offset out, so on a shifted layer this is not the room position of the map's
// left edge.
constexpr TilemapProperty kGetX{1, "tilemap_get_x() - wrong number of arguments",
                                [](RValue& r, CLayerTilemapElement* t, const RValue*) { Value_SetReal(&r, t->x); }};
constexpr TilemapProperty kGetY{1, "tilemap_get_y() - wrong number of arguments",
                                [](RValue& r, CLayerTilemapElement* t, const RValue*) { Value_SetReal(&r, t->y); }};

// The tilemap of the first argument, said to be missing on the console when it is not found.
CLayerTilemapElement* FindReportedTilemap(const RValue* args, const char* name, bool onLayer = false) {
    // The pixel lookups pass onLayer as true and then read tilemap->layer, so a new caller that
    // uses the layer should pass it too.
    CLayerTilemapElement* tilemap = LayerArgs_FindTilemap(args, 0, onLayer);
    if (!tilemap) g_DebugConsole->Output("%s() - couldn't find specified tilemap\n", name);
    return tilemap;
}

// A tilemap without cells is a script error for the builtins that read them; lineEnd follows the
// text where the builtin's error ends its line.
bool HasCells(const CLayerTilemapElement* tilemap, const char* name, const char* lineEnd = "") {
    // TilemapSet does not use this test. It takes missing cells as an empty map and says so on the
    // console instead of raising a script error.
    if (tilemap->cells) return true;
    Error_Report("%s() - tilemap element corrupted%s", name, lineEnd);
    return false;
}

// The tilemap properties that say on the console when the tilemap is missing.
struct ReportedTilemapProperty {
    // Just the builtin's name, used both for the argument-count message and for the line about a
    // missing tilemap, so it has to match the name in the table.
    const char* name;
    int required;
    void (*apply)(RValue& result, CLayerTilemapElement* tilemap, const RValue* args);
};

// Differs from TilemapPropertyBuiltin only in how it speaks: messages are built from the name, and
// a missing tilemap gives a console line as well as -1.
template <const ReportedTilemapProperty& kProperty>
void ReportedTilemapBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, kProperty.required, kProperty.name)) return;
    CLayerTilemapElement* tilemap = FindReportedTilemap(args, kProperty.name);
    if (!tilemap) return;
    kProperty.apply(result, tilemap, args);
}

constexpr ReportedTilemapProperty kGetFrame{
    "tilemap_get_frame", 1, [](RValue& r, CLayerTilemapElement* t, const RValue*) { Value_SetReal(&r, t->frame); }};
// Read as an unsigned 32-bit value so that a mask may use the top bit. The getter below answers
// unsigned too, so such a mask reads back as a positive number.
constexpr ReportedTilemapProperty kSetMask{
    "tilemap_set_mask", 2, [](RValue&, CLayerTilemapElement* t, const RValue* a) { t->mask = Value_GetArgUInt32(a, 1); }};
constexpr ReportedTilemapProperty kGetMask{
    "tilemap_get_mask", 1, [](RValue& r, CLayerTilemapElement* t, const RValue*) { SetUnsigned(r, t->mask); }};

void TilemapSetGlobalMask(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 1, "tilemap_set_global_mask() - wrong number of arguments")) return;
    // One word shared by all tilemaps. IndexInSet combines it with the map's own mask, so a bit
    // has to be set in both to count.
    Tilemap_GlobalMask = Value_GetArgUInt32(args, 0);
}

// Takes no arguments and does not test the count, so it needs no -1 default.
void TilemapGetGlobalMask(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    SetUnsigned(result, Tilemap_GlobalMask);
}

// Every cell takes the word as it is: no mask or tile-count test.
void TilemapClear(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 2, "tilemap_clear() - wrong number of arguments")) return;
    // This search prints nothing, so clearing a missing tilemap only leaves -1. A successful clear
    // leaves -1 as well.
    CLayerTilemapElement* tilemap = LayerArgs_FindTilemap(args, 0, true);
    if (!tilemap || !HasCells(tilemap, "tilemap_clear")) return;
    const uint32_t data = uint32_t(Value_GetArgInt32(args, 1));
    // The product is formed in 64 bits. The cells lie row after row without gaps, so one run
    // covers the map: 3 by 2 writes six words.
    std::fill_n(tilemap->cells, int64_t(tilemap->width) * tilemap->height, data);
}

// Reads one cell by column and row. Cell words come back unsigned and so are never negative, which
// means -1 cannot be mistaken for the contents of a cell.
void TilemapGet(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIs(argc, 3, "tilemap_get() - wrong number of arguments")) return;
    const CLayerTilemapElement* tilemap = FindReportedTilemap(args, "tilemap_get");
    if (!tilemap || !HasCells(tilemap, "tilemap_get")) return;
    const int32_t column = Value_GetArgInt32(args, 1);
    const int32_t row = Value_GetArgInt32(args, 2);
    if (column < 0 || column >= tilemap->width || row < 0 || row >= tilemap->height) return;
    // Row 3, column 2 in a map 10 wide is cell 3 * 10 + 2 = 32. The row is widened first so that
    // the product is formed in 64 bits.
    SetUnsigned(result, tilemap->cells[int64_t(row) * tilemap->width + column]);
}

// The word comes before the cell here: tilemap, word, column, row. The answer is true only when
// the cell was written, so each refusal below simply returns.
void TilemapSet(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetBool(&result, false);
    if (!LayerArgs_CountIs(argc, 4, "tilemap_set() - wrong number of arguments\n")) return;
    CLayerTilemapElement* tilemap = FindReportedTilemap(args, "tilemap_set");
    if (!tilemap) return;
    if (!tilemap->cells) {
        g_DebugConsole->Output("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
        return;
    }
    const int32_t column = Value_GetArgInt32(args, 2);
    const int32_t row = Value_GetArgInt32(args, 3);
    if (column < 0 || column >= tilemap->width || row < 0 || row >= tilemap->height) return;
    // A missing tile set does not stop the write; there is just no tile count to test the index
    // against. The pixel version cannot go on without the set, because it needs the tile size.
    const CBackground* set = Background_Get(tilemap->tileSet);
    const uint32_t data = uint32_t(Value_GetArgInt32(args, 1));
    if (set && !IndexInSet(tilemap, set, data)) {
        g_DebugConsole->Output("tilemap_set() - tile index outside tile set size\n");
        return;
    }
    // The whole word is stored, flags included. The masks took part only in the test above and do
    // not change what is written.
    tilemap->cells[int64_t(row) * tilemap->width + column] = data;
    Value_SetBool(&result, true);
}

// The four pixel lookups share the finding, the faults and the cell arithmetic; they differ in
// what they do with the cell found.
struct PixelLookup {
    const char* name;
    int required;
    // It is 2 for tilemap_set_at_pixel, whose cell word sits at argument 1, and 1 for the other
    // lookups.
    int xArgument;           // y follows it
    const char* lineEnd;     // after the script-error texts
    bool boolResult;         // the default is false rather than -1
    // The column or row may be one past the last because of rounding, so a function that touches
    // the cells must go through ClampedCell.
    void (*apply)(RValue& result, CLayerTilemapElement* tilemap, const CBackground* set, int32_t column, int32_t row,
                  const RValue* args);
};

template <const PixelLookup& kLookup>
void PixelLookupBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The default has to be in place before the first test, since every early return below relies
    // on it.
    if (kLookup.boolResult)
        Value_SetBool(&result, false);
    else
        Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, kLookup.required, kLookup.name)) return;
    CLayerTilemapElement* tilemap = FindReportedTilemap(args, kLookup.name, true);
    if (!tilemap || !HasCells(tilemap, kLookup.name, kLookup.lineEnd)) return;
    // The set is needed even by lookups that ignore it, because its tile size turns pixels into
    // cells.
    const CBackground* set = Background_Get(tilemap->tileSet);
    if (!set) {
        Error_Report("%s() - could not find tileset for this map%s", kLookup.name, kLookup.lineEnd);
        return;
    }
    // Single precision throughout, as the cells are laid out: a point just inside the map's right
    // edge may compute to the column past it, which the cell readers clamp.
    const float originX = tilemap->x + tilemap->layer->x;
    const float originY = tilemap->y + tilemap->layer->y;
    // Multiplied as unsigned because signed overflow is undefined, while unsigned arithmetic just
    // wraps. The result is then taken as signed again.
    const float extentW = float(int32_t(uint32_t(set->tileWidth) * uint32_t(tilemap->width)));
    const float extentH = float(int32_t(uint32_t(set->tileHeight) * uint32_t(tilemap->height)));
    const float dx = Value_GetArgFloat(args, kLookup.xArgument) - originX;
    const float dy = Value_GetArgFloat(args, kLookup.xArgument + 1) - originY;
    // The left and top edges belong to the map, and the right and bottom edges do not. This test
    // must stay ahead of the divisions below: a tile size of 0 makes the extent 0, so a point is
    // turned away before 1 is divided by 0.
    if (dx < 0 || dx >= extentW || dy < 0 || dy >= extentH) return;
    const float columnReal = std::floor((1.0f / float(set->tileWidth)) * dx);
    const float rowReal = std::floor((1.0f / float(set->tileHeight)) * dy);
    kLookup.apply(result, tilemap, set, Double_TruncToInt32(columnReal), Double_TruncToInt32(rowReal), args);
}

// Returns a reference, so one function serves both reading and writing. In a map 10 wide, column
// 10 becomes 9. The map must have cells and both sides at least 1, because std::clamp needs its
// lower bound not to exceed its upper one; the lookup's cell and extent tests come first for that
// reason.
uint32_t& ClampedCell(CLayerTilemapElement* tilemap, int32_t column, int32_t row) {
    column = std::clamp(column, 0, tilemap->width - 1);
    row = std::clamp(row, 0, tilemap->height - 1);
    return tilemap->cells[int64_t(row) * tilemap->width + column];
}

// Reads through ClampedCell and answers unsigned, as tilemap_get does, so -1 still means that no
// cell was found.
constexpr PixelLookup kGetAtPixel{"tilemap_get_at_pixel", 3, 1, "", false,
                                  [](RValue& r, CLayerTilemapElement* t, const CBackground*, int32_t c, int32_t w,
                                     const RValue*) { SetUnsigned(r, ClampedCell(t, c, w)); }};
// The index is tested before the cell is touched, and true is written only after the store, so a
// refused word leaves both the cell and the false answer alone.
constexpr PixelLookup kSetAtPixel{"tilemap_set_at_pixel", 4, 2, "\n", true,
                                  [](RValue& r, CLayerTilemapElement* t, const CBackground* set, int32_t c, int32_t w,
                                     const RValue* a) {
                                      const uint32_t data = uint32_t(Value_GetArgInt32(a, 1));
                                      if (!IndexInSet(t, set, data)) {
                                          g_DebugConsole->Output(
                                              "tilemap_set_at_pixel() - tile index outside tile set count\n");
                                          return;
                                      }
                                      ClampedCell(t, c, w) = data;
                                      Value_SetBool(&r, true);
                                  }};
// Answers with the column as computed and reads no cell, though the map must still have cells to
// get this far.
constexpr PixelLookup kCellXAtPixel{"tilemap_get_cell_x_at_pixel", 3, 1, "", false,
                                    [](RValue& r, CLayerTilemapElement*, const CBackground*, int32_t c, int32_t,
                                       const RValue*) { Value_SetReal(&r, c); }};
constexpr PixelLookup kCellYAtPixel{"tilemap_get_cell_y_at_pixel", 3, 1, "", false,
                                    [](RValue& r, CLayerTilemapElement*, const CBackground*, int32_t, int32_t w,
                                       const RValue*) { Value_SetReal(&r, w); }};

// The depth of an on-demand tile draw: the forced layer depth while forcing is on, else the
// caller's own depth, within the range the depth buffer holds.
float OnDemandDepth(const TVObjectBase* self) {
    return Graphics_ClampDepth(Layer_ForceDrawDepth ? Layer_ForcedDrawDepth : Instance_GetDepth(self));
}

// Draws the map's cells with their masks and animation frame at (x, y), ignoring the map's own
// position and its layer's offset.
void DrawTilemap(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 3, "draw_tilemap")) return;
    const CLayerTilemapElement* tilemap = FindReportedTilemap(args, "draw_tilemap");
    if (!tilemap || !HasCells(tilemap, "draw_tilemap")) return;
    // The result is not written after drawing, so the script receives -1 from a successful call
    // too.
    Draw_TilemapElement(g_VisibleBounds, nullptr, tilemap, Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2),
                        OnDemandDepth(self));
}

void DrawTileBuiltin(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 5, "draw_tile")) return;
    // Argument 0 is the index of a tile set here, not a tilemap as in draw_tilemap. No map is
    // involved, so the tile and its position come from the arguments alone.
    const CBackground* set = Background_Get(Value_GetArgInt32(args, 0));
    if (!set) {
        g_DebugConsole->Output("draw_tile() - couldn't find specified tilemap\n");
        return;
    }
    const uint32_t data = uint32_t(Value_GetArgInt32(args, 1));
    // Compares the bare index, without the map mask or the global mask that IndexInSet applies.
    // With 10 tiles, 0 to 9 pass. The flags are left out of the comparison but go on to the draw
    // call in the full word.
    if ((data & TILE_INDEX_MASK) >= uint32_t(std::max(set->tileCount, 0))) {
        g_DebugConsole->Output("draw_tile() - tile index outside tile set count\n");
        return;
    }
    Draw_Tile(g_VisibleBounds, set, data, Value_GetArgInt32(args, 2), Value_GetArgFloat(args, 3),
              Value_GetArgFloat(args, 4), OnDemandDepth(self));
}

// A new builtin of one of the shared shapes needs a record above and a row here. The row gives the
// name scripts call, while the record holds the text or name used in messages, so a rename touches
// both.
constexpr BuiltinFunctionRecord kTilemapBuiltins[] = {
    {"tile_set_empty", CellWord<kSetEmpty>, 1},
    {"tile_set_index", CellWord<kSetIndex>, 2},
    {"tile_set_mirror", CellWord<kSetMirror>, 2},
    {"tile_set_flip", CellWord<kSetFlip>, 2},
    {"tile_set_rotate", CellWord<kSetRotate>, 2},
    {"tile_get_empty", CellWord<kGetEmpty>, 1},
    {"tile_get_index", CellWord<kGetIndex>, 1},
    {"tile_get_mirror", CellWord<kGetMirror>, 1},
    {"tile_get_flip", CellWord<kGetFlip>, 1},
    {"tile_get_rotate", CellWord<kGetRotate>, 1},
    {"layer_tilemap_create", LayerTilemapCreate, 6},
    {"layer_tilemap_exists", LayerTilemapExists, 2},
    {"layer_tilemap_get_id", LayerTilemapGetId, 1},
    {"layer_tilemap_destroy", LayerTilemapDestroy, 1},
    {"tilemap_tileset", TilemapPropertyBuiltin<kTileset>, 2},
    {"tilemap_x", TilemapPropertyBuiltin<kX>, 2},
    {"tilemap_y", TilemapPropertyBuiltin<kY>, 2},
    {"tilemap_set_width", TilemapPropertyBuiltin<kSetWidth>, 1},
    {"tilemap_set_height", TilemapPropertyBuiltin<kSetHeight>, 1},
    {"tilemap_get_tileset", TilemapPropertyBuiltin<kGetTileset>, 1},
    {"tilemap_get_tile_width", TilemapPropertyBuiltin<kGetTileWidth>, 1},
    {"tilemap_get_tile_height", TilemapPropertyBuiltin<kGetTileHeight>, 1},
    {"tilemap_get_width", TilemapPropertyBuiltin<kGetWidth>, 1},
    {"tilemap_get_height", TilemapPropertyBuiltin<kGetHeight>, 1},
    {"tilemap_get_x", TilemapPropertyBuiltin<kGetX>, 1},
    {"tilemap_get_y", TilemapPropertyBuiltin<kGetY>, 1},
    {"tilemap_get_frame", ReportedTilemapBuiltin<kGetFrame>, 1},
    {"tilemap_set_mask", ReportedTilemapBuiltin<kSetMask>, 2},
    {"tilemap_get_mask", ReportedTilemapBuiltin<kGetMask>, 1},
    {"tilemap_set_global_mask", TilemapSetGlobalMask, 1},
    {"tilemap_get_global_mask", TilemapGetGlobalMask, 0},
    {"tilemap_clear", TilemapClear, 2},
    {"tilemap_get", TilemapGet, 3},
    {"tilemap_set", TilemapSet, 4},
    {"tilemap_get_at_pixel", PixelLookupBuiltin<kGetAtPixel>, 3},
    {"tilemap_set_at_pixel", PixelLookupBuiltin<kSetAtPixel>, 4},
    {"tilemap_get_cell_x_at_pixel", PixelLookupBuiltin<kCellXAtPixel>, 3},
    {"tilemap_get_cell_y_at_pixel", PixelLookupBuiltin<kCellYAtPixel>, 3},
    {"draw_tilemap", DrawTilemap, 3},
    {"draw_tile", DrawTileBuiltin, 5},
};

}  // namespace

// The view that Layer_RegisterBuiltins reads. It points at the static table above, so rows added
// there are picked up without a change here.
const std::span<const BuiltinFunctionRecord> Layer_TilemapBuiltins{kTilemapBuiltins};
