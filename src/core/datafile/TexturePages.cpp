/*
 * Makes textures from the page records, then redirects the texture-page entries to them.
 * TexturePage_Load fills g_GameData.textureIds by page index and PointEntriesAtTextures looks the
 * ids up there, so it must run after the loop. The entries are overwritten in place: a second run
 * would take texture ids for page indexes.
 */
#include "core/datafile/GameData.h"

#include "core/services/Graphics.h"
#include "runtime/diagnostics/Console.h"

namespace {

constexpr uint32_t kPageRecordBytes = 28;
constexpr uint32_t kPageCount = 8;
constexpr uint32_t kPageImage = 24;
constexpr uint32_t kEntryPageIndex = 20;

// Each texture-page entry names its page by index into "TXTR"; from now on it names the engine
// texture made for that page.
void PointEntriesAtTextures(GameDataView& file) {
    const uint32_t table = g_GameData.texturePageTableOffset;
    if (table == 0) return;
    const uint32_t count = file.U32(table);
    // Computed in 64 bits so that a huge count cannot wrap: 0x40000000 entries times 4 would give
    // 0 in 32 bits.
    if (!file.Require(uint64_t(table) + 4, uint64_t(count) * 4)) return;
    const std::vector<int32_t>& textures = g_GameData.textureIds;
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        const uint64_t entry = file.U32(uint64_t(table) + 4 + uint64_t(i) * 4);
        const int16_t page = file.I16(entry + kEntryPageIndex);
        if (page < 0 || size_t(page) >= textures.size()) {
            g_DebugConsole->Output("what!!!!\n");
            continue;
        }
        // The low 16 bits are stored, so a page still at -1 is written as 0xffff and reads back as
        // -1.
        file.WriteI16(entry + kEntryPageIndex, int16_t(uint16_t(textures[size_t(page)] & 0xffff)));
    }
}

}  // namespace

bool TexturePage_Load(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    // Pages left unread after a break keep -1.
    g_GameData.textureIds.assign(count, -1);
    for (uint32_t i = 0; i < count && !file.Failed(); ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (!file.Require(record, kPageRecordBytes)) break;
        const uint32_t imageOffset = file.U32(uint64_t(record) + kPageImage);
        const uint8_t* image = imageOffset ? file.Bytes(imageOffset, 1) : nullptr;
        const bool flag = file.U32(record) & 1;
        g_GameData.textureIds[i] = GR_Texture_Create_From_Page(image, file.U32(uint64_t(record) + kPageCount), flag);
    }
    PointEntriesAtTextures(file);
    return true;
}
