/*
 * Keeps the tile sets of the game data in an indexed table and answers lookups, tile geometry,
 * animation frames and drawing for them. Background_Load walks the chunk's offset table and has
 * each record check its ranges before reading them. A loaded set holds pointers into the data for
 * its page entry and frame table, so the data must outlive its use, while objects and names belong
 * to the table and are freed through FreeSlot.
 */
#include "layers/Background.h"

#include "core/datafile/GameData.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <vector>

namespace {

// Fields of a tile-set record.
constexpr uint32_t kName = 0, kTransparent = 4, kSmooth = 8, kPreload = 12, kPageEntry = 16, kVersion = 20;
constexpr uint32_t kTileWidth = 24, kTileHeight = 28, kHSeparator = 32, kVSeparator = 36, kColumns = 40;
// The frame length takes the eight bytes from 56 to 63, right up to the frame table.
constexpr uint32_t kFrameCount = 44, kTileCount = 48, kFrameLength = 56, kFrameTable = 64;
// The six 4-byte fields from the name at 0 to the version at 20.
constexpr uint32_t kBaseRecordBytes = 24;
// Of a texture page entry: its full, uncropped size, and the whole entry.
constexpr uint32_t kEntryFullWidth = 16, kEntryFullHeight = 18, kPageEntryBytes = 22;

// The slot owns both pointers but has no destructor, and a copy shares them. Exactly one copy may
// be passed to FreeSlot.
struct TileSetSlot {
    CBackground* background = nullptr;
    char* name = nullptr;  // memory-manager block
};
std::vector<TileSetSlot> s_tileSets;

void FreeSlot(TileSetSlot& slot) {
    delete slot.background;
    MemoryManager_Free(slot.name);
    slot = TileSetSlot();
}

// Marks the view as failed, which also ends the loop in Background_Load, and returns false so that
// a caller can return the result directly.
bool Refuse(GameDataView& file, const char* why) {
    g_DebugConsole->Output("Tile set record: %s\n", why);
    file.Fail();
    return false;
}

}  // namespace

bool CBackground::LoadFromChunk(GameDataChunk& chunk, uint32_t at) {
    GameDataView& file = *chunk.file;
    Clear();
    if (!file.Require(at, kBaseRecordBytes)) return Refuse(file, "outside the data");
    transparent = file.U32(at + kTransparent) != 0;
    smooth = file.U32(at + kSmooth) != 0;
    preload = file.U32(at + kPreload) != 0;
    // An offset of 0 means no page entry: the pointer stays null and the size stays 0.
    if (const uint32_t entry = file.U32(at + kPageEntry)) {
        if (!file.Require(entry, kPageEntryBytes)) return Refuse(file, "page entry outside the data");
        pageEntry = file.Image() + entry;
        width = file.I16(uint64_t(entry) + kEntryFullWidth);
        height = file.I16(uint64_t(entry) + kEntryFullHeight);
    }
    // The base record is complete here; older records end without the tile fields, whose cleared
    // values then describe a set with no tiles.
    if (!g_GameData.version2 || file.I32(at + kVersion) < 2) return true;
    if (!file.Require(at, kFrameTable)) return Refuse(file, "tile fields outside the data");
    const int32_t count = file.I32(at + kTileCount);
    const int32_t columns = file.I32(at + kColumns);
    const int32_t frameWords = file.I32(at + kFrameCount);
    const int32_t tw = file.I32(at + kTileWidth), th = file.I32(at + kTileHeight);
    if (count < 0) return Refuse(file, "negative tile count");
    // An empty set may have zeros in these fields, but with tiles they serve as divisors, sizes
    // and table strides.
    if (count > 0 && (columns <= 0 || tw <= 0 || th <= 0 || frameWords <= 0))
        return Refuse(file, "tiles without columns, size or frames");
    // Computed in 64 bits, where the largest two counts times 4 still fit. 100000 tiles of 50000
    // frames need 20000000000 bytes, too many for 32 bits.
    const uint64_t tableBytes = uint64_t(count) * uint64_t(frameWords > 0 ? frameWords : 0) * 4;
    if (!file.Require(uint64_t(at) + kFrameTable, tableBytes)) return Refuse(file, "frame table outside the data");
    // Assigned only after the table's range is checked, so a refused record leaves the tile fields
    // cleared.
    tileWidth = tw;
    tileHeight = th;
    tileHSeparator = file.I32(at + kHSeparator);
    tileVSeparator = file.I32(at + kVSeparator);
    tileColumns = columns;
    frameCount = frameWords;
    tileCount = count;
    // The low word comes first: a low word of 5 and a high word of 1 give 4294967301.
    frameLength = int64_t(uint64_t(file.U32(at + kFrameLength)) | uint64_t(file.U32(at + kFrameLength + 4)) << 32);
    frames = tableBytes ? reinterpret_cast<const uint32_t*>(file.Image() + at + kFrameTable) : nullptr;
    return true;
}

// Frees nothing, because the pointers held here refer to data the set does not own.
void CBackground::Clear() {
    width = height = 0;
    transparent = smooth = preload = false;
    pageEntry = nullptr;
    texture = -1;
    tileWidth = tileHeight = tileHSeparator = tileVSeparator = tileColumns = 0;
    // The frame table lies in the data the set was read from, which may be gone once it is cleared.
    tileCount = frameCount = 0;
    frameLength = 0;
    frames = nullptr;
}

bool CBackground::TileRect(int32_t tile, int32_t* left, int32_t* top, int32_t* w, int32_t* h) const {
    // The column test keeps the division below away from zero.
    if (tile < 0 || tile >= tileCount || tileColumns <= 0) return false;
    // Tiles run row by row, with a separator on both sides of each. Tile 5 of 4 columns is column
    // 1, row 1; at width 16 and separator 2 its left edge is 1 * 20 + 2 = 22.
    const int64_t column = tile % tileColumns, row = tile / tileColumns;
    *left = int32_t(column * (int64_t(tileWidth) + 2 * int64_t(tileHSeparator)) + tileHSeparator);
    *top = int32_t(row * (int64_t(tileHeight) + 2 * int64_t(tileVSeparator)) + tileVSeparator);
    *w = tileWidth;
    *h = tileHeight;
    return true;
}

uint32_t CBackground::FrameTile(uint32_t tile, double frame) const {
    // Written as a negated comparison so that a NaN frame is refused too.
    if (!frames || tile >= uint32_t(tileCount) || !(frame >= 0) || frame >= frameCount) return 0;
    // The frame table is read in place from the data, which need not be aligned.
    uint32_t shown;
    // The frames of one tile lie together and the fraction of the frame is dropped: tile 3 at
    // frame 2.7 with 4 frames per tile reads entry 3 * 4 + 2 = 14.
    std::memcpy(&shown, frames + uint64_t(tile) * uint64_t(frameCount) + uint64_t(frame), sizeof shown);
    return shown;
}

void CBackground::DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                              float angle, int32_t colour1, int32_t colour2, int32_t colour3, int32_t colour4,
                              float alpha) const {
    const float radians = angle * 3.1415927f / 180.0f;
    // A page entry takes precedence; the texture is drawn only for a set without one.
    if (pageEntry) {
        const TexturePageEntry entry = TexturePageEntry_Read(pageEntry);
        GR_PageEntry_Draw_General(&entry, left, top, w, h, x, y, xscale, yscale, radians, colour1, colour2, colour3,
                                  colour4, alpha);
        return;
    }
    GR_Texture_Draw_General(texture, left, top, w, h, x, y, xscale, yscale, radians, colour1, colour2, colour3, colour4,
                            alpha);
}

// An index in range can still give null, because a record offset of 0 leaves its slot empty.
CBackground* Background_Get(int32_t index) {
    if (index < 0 || size_t(index) >= s_tileSets.size()) return nullptr;
    return s_tileSets[size_t(index)].background;
}

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

int32_t Background_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_tileSets.size(); ++i) {
        const TileSetSlot& slot = s_tileSets[i];
        // The comparison is case-sensitive and the first match wins when names repeat.
        if (slot.background && slot.name && std::strcmp(slot.name, name) == 0) return int32_t(i);
    }
    return -1;
}

const char* Background_GetName(int32_t index) {
    if (!Background_Exists(index)) return "<undefined>";
    // The returned name belongs to the slot and is valid until that slot is freed.
    const char* name = s_tileSets[size_t(index)].name;
    return name ? name : "<undefined>";
}

// Counts slots, the empty ones included, so it is a bound for indices.
int32_t Background_Count() { return int32_t(s_tileSets.size()); }

void Background_Clear() {
    // Clearing the vector alone would lose the objects and names, as slots do not free themselves.
    for (TileSetSlot& slot : s_tileSets) FreeSlot(slot);
    s_tileSets.clear();
}

bool Background_Load(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    s_tileSets.resize(count);
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        // Built aside and stored only after it has loaded, so a refused record never enters the
        // table.
        TileSetSlot loaded;
        // The offsets follow the 4-byte count. An offset of 0 still uses up its index, so later
        // sets keep theirs.
        if (const uint32_t record = chunk.U32(4 + uint64_t(i) * 4)) {
            loaded.background = new CBackground();
            const char* name = file.Contains(record, 4) ? file.String(file.U32(record + kName)) : nullptr;
            // The name is copied, so lookups by name do not depend on the data staying in memory.
            if (name) loaded.name = MemoryManager_StrDup(name, __FILE__, __LINE__);
            if (!loaded.background->LoadFromChunk(chunk, record) || file.Failed()) {
                FreeSlot(loaded);
                break;
            }
        }
        // Whatever an earlier load left in this slot is freed before its pointers are overwritten.
        FreeSlot(s_tileSets[i]);
        s_tileSets[i] = loaded;
    }
    // After a failure the sets stored before the bad record remain until Background_Clear.
    return !file.Failed();
}

void Background_Free() { Background_Clear(); }
