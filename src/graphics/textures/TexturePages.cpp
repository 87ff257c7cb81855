/*
 * Reads the page entry, texture page and embedded image tables of the data file and answers
 * lookups into them. It stores offsets and addresses into the loaded file instead of copies, so
 * the file must stay in place until TexturePages_Reset. The entry table has to be read before the
 * page table: Texture_LoadChunk creates the textures and then overwrites the page number in each
 * remembered entry with a texture index. From then on a draw gets from an entry to its texture
 * without knowing about pages.
 */
#include "graphics/textures/TexturePages.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/particles/ParticleShapes.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// The last field read, the image offset at byte 24, is four bytes long, which gives the 28 that
// must lie in the file.
constexpr uint32_t kPageRecordBytes = 28;
constexpr uint32_t kPageImageSize = 8;
constexpr uint32_t kPageWidth = 12;
constexpr uint32_t kPageHeight = 16;
constexpr uint32_t kPageFileIndex = 20;
constexpr uint32_t kPageImage = 24;
constexpr uint32_t kEntryTexturePage = 20;
constexpr uint32_t kEmbeddedVersion = 1;

struct TexturePageState {
    const uint8_t* file = nullptr;  // the data file the records below live in
    uint32_t fileSize = 0;
    std::vector<uint32_t> entries;    // offsets of the "TPAG" entry records, in table order
    // Entries are kept twice because the rewrite works with file offsets, while the handle check
    // needs sorted addresses for its binary search.
    std::vector<const uint8_t*> entryAddresses;  // the same as addresses, sorted, for handle checks
    std::vector<int32_t> pageTextures;  // texture of each "TXTR" page; kept for the run
    std::vector<EmbeddedImage> embedded;
    // Points into the embedded vector, so it has to be looked up again whenever that list is
    // refilled.
    const EmbeddedImage* fallback = nullptr;
};
TexturePageState s_pages;

// Each of the three chunk loaders calls this, so TexturePages_InDataFile works whichever chunk is
// read first.
void RememberFile(GameDataChunk& chunk) {
    s_pages.file = chunk.file->Image();
    s_pages.fileSize = chunk.file->Size();
}

// Every remembered entry names the texture of its page from now on, so that a draw goes from entry
// to texture without a lookup.
void PointEntriesAtTextures(GameDataView& file) {
    // The rewrite happens in the file image itself and must run once per load: a second run would
    // take the texture indices for page numbers. If page 2 became texture 7, an entry holding 2
    // holds 7 afterwards.
    const std::vector<int32_t>& textures = s_pages.pageTextures;
    for (uint32_t entry : s_pages.entries) {
        const int16_t page = file.I16(uint64_t(entry) + kEntryTexturePage);
        if (page < 0 || size_t(page) >= textures.size()) {
            g_DebugConsole->Output("what!!!!\n");
            continue;
        }
        file.WriteI16(uint64_t(entry) + kEntryTexturePage, int16_t(uint16_t(textures[size_t(page)] & 0xffff)));
    }
}

// A zero size gets a texel size of 1.0 instead of a division by zero; a width of 2048 gives
// 1/2048.
void SetSize(Texture* texture, int32_t width, int32_t height) {
    texture->width = texture->textureWidth = int16_t(uint16_t(width & 0xffff));
    texture->height = texture->textureHeight = int16_t(uint16_t(height & 0xffff));
    texture->texelWidth = texture->textureWidth ? 1.0f / float(texture->textureWidth) : 1.0f;
    texture->texelHeight = texture->textureHeight ? 1.0f / float(texture->textureHeight) : 1.0f;
}

}  // namespace

TexturePageEntry TexturePageEntry_Read(const uint8_t* record) {
    TexturePageEntry entry;
    static_assert(sizeof(TexturePageEntry) == TEXTURE_PAGE_ENTRY_BYTES);
    std::memcpy(&entry, record, sizeof entry);
    return entry;
}

// Needs entries that already hold texture indices. With x 256 and cropWidth 128 on a texture 1024
// wide, left is 0.25 and right 0.375. A texture that borrows a fallback keeps its own sizes, so
// the fractions stay those of the real page. The lookup may also start a load.
bool TexturePageEntry_PageUVs(const TexturePageEntry& entry, double uvs[4]) {
    const Texture* texture = GR_Texture_Get(entry.texturePage, false, false, false, true);
    if (!texture) return false;
    const float w = float(texture->textureWidth), h = float(texture->textureHeight);
    uvs[0] = double(float(entry.x) / w);
    uvs[1] = double(float(entry.y) / h);
    uvs[2] = double(float(entry.x + entry.cropWidth) / w);
    uvs[3] = double(float(entry.y + entry.cropHeight) / h);
    return true;
}

bool TexturePageEntry_LoadChunk(GameDataChunk& chunk) {
    RememberFile(chunk);
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    s_pages.entries.clear();
    s_pages.entryAddresses.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // The table is a count followed by four-byte offsets, so offset i sits at 4 + 4 * i; the
        // 64-bit product cannot wrap.
        const uint32_t entry = chunk.U32(4 + uint64_t(i) * 4);
        if (!file.Require(entry, TEXTURE_PAGE_ENTRY_BYTES)) return false;
        s_pages.entries.push_back(entry);
        s_pages.entryAddresses.push_back(file.Image() + entry);
    }
    // TexturePageEntry_FromHandle searches this list by halves, which is valid only once it is
    // sorted with the same ordering.
    std::sort(s_pages.entryAddresses.begin(), s_pages.entryAddresses.end(), std::less<>());
    return true;
}

bool Texture_LoadChunk(GameDataChunk& chunk) {
    RememberFile(chunk);
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    // Starts at -1 so that a page not reached yet names no texture.
    s_pages.pageTextures.assign(count, -1);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (!file.Require(record, kPageRecordBytes)) return false;
        const uint32_t imageSize = file.U32(uint64_t(record) + kPageImageSize);
        // Offset 0 means that the page has no image in this file; its texture is then created
        // without a device record.
        const uint32_t imageOffset = file.U32(uint64_t(record) + kPageImage);
        // An embedded image must lie wholly inside the file.
        const uint8_t* image = imageOffset ? file.Bytes(imageOffset, imageSize) : nullptr;
        // Checked before a slot is taken, so a bad image range ends the load without leaving a
        // texture for that page.
        if (file.Failed()) return false;
        const int32_t index = GR_Texture_Create_From_Page(image, imageSize, file.U32(record) & 1);
        s_pages.pageTextures[i] = index;
        Texture* texture = g_Textures.slots[index];
        // A pageIndex other than -1 makes GR_Texture_Free keep the slot in use, so the indices
        // written into the entries stay valid after the texture is unloaded.
        texture->pageIndex = int32_t(i);
        texture->fileIndex = file.I32(uint64_t(record) + kPageFileIndex);
        texture->mipLevels = file.I32(uint64_t(record) + 4);
        // Without a device record the texture has the 1 by 1 size of a placeholder, so the real
        // size is taken from the page record. Draws can then compute fractions before the image
        // has been loaded.
        if (!texture->device) {
            SetSize(texture, file.I32(uint64_t(record) + kPageWidth), file.I32(uint64_t(record) + kPageHeight));
        } else if (texture->mipLevels != 0) {
            texture->device->flags |= DEVICE_TEXTURE_WANTS_MIPS;
            texture->device->mipLimit = texture->mipLevels;
        }
    }
    // Runs after the loop because entries can name pages in any order, and each page needs its
    // texture by then.
    PointEntriesAtTextures(file);
    TextureGroup_MapPages(s_pages.pageTextures);
    return !file.Failed();
}

bool EmbeddedImage_Load(GameDataChunk& chunk) {
    RememberFile(chunk);
    GameDataView& file = *chunk.file;
    s_pages.embedded.clear();
    if (chunk.U32(0) != kEmbeddedVersion) return false;
    const uint32_t count = chunk.U32(4);
    // The product is taken in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits
    // and pass the check.
    if (!chunk.Require(8, uint64_t(count) * 8)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t pair = 8 + uint64_t(i) * 8;
        const char* name = file.String(chunk.U32(pair));
        const uint32_t entry = chunk.U32(pair + 4);
        if (!name || !file.Require(entry, TEXTURE_PAGE_ENTRY_BYTES)) {
            // One bad pair rejects the whole table and marks the file as failed, whereas an
            // unknown version above returns false without marking it.
            file.Fail();
            s_pages.embedded.clear();
            return false;
        }
        // Keeps the address of the entry, not a copy, so a texture index written into that record
        // later is seen when it is read.
        s_pages.embedded.push_back({name, file.Image() + entry});
    }
    return true;
}

const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring) {
    if (!name) return nullptr;
    for (const EmbeddedImage& image : s_pages.embedded) {
        if (substring ? std::strstr(image.name, name) != nullptr : std::strcmp(image.name, name) == 0) return &image;
    }
    return nullptr;
}

void GR_Texture_Find_Fallback_Image() { s_pages.fallback = EmbeddedImage_Find("fallbacktexture", true); }

const EmbeddedImage* GR_Texture_Get_Fallback_Image() { return s_pages.fallback; }

const uint8_t* TexturePageEntry_FromHandle(int64_t handle) {
    // The handle is only compared with known addresses, never read through. An address in the
    // middle of an entry does not match either.
    const auto* address = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(handle));
    const auto& known = s_pages.entryAddresses;
    return std::binary_search(known.begin(), known.end(), address, std::less<>()) ? address : nullptr;
}

bool TexturePages_InDataFile(const void* pointer) {
    const auto* p = static_cast<const uint8_t*>(pointer);
    // The lower bound is tested first so that the difference is not negative when it is turned
    // into an unsigned value; the end of the file is exclusive.
    return s_pages.file && p >= s_pages.file && uint64_t(p - s_pages.file) < s_pages.fileSize;
}

void TexturePages_Reset() {
    // The state is emptied before the shapes search again, so that lookups made through
    // EmbeddedImage_Find find nothing of the old file.
    s_pages = TexturePageState{};
    // The shapes' replacement images lay in the file that goes.
    ParticleShapes_FindImages();
}
