/*
 * Keeps the table of texture records and decides what a caller gets for a texture index. The
 * creating functions take a slot from GR_Texture_Alloc_Slot and fill it through Adopt.
 * GR_Texture_Request_Load passes textures that are not loaded to the load manager, and
 * GR_Texture_Get lends such a texture the device record of a fallback, marked as borrowed. A
 * borrowed record belongs to another texture, so code that frees or writes a device record must
 * check that mark first.
 */
#include "graphics/textures/TextureTable.h"

#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>

TextureTable g_Textures = {nullptr, 0, 0};

namespace {

void SetTexelSizes(Texture* texture) {
    texture->texelWidth = texture->textureWidth ? 1.0f / float(texture->textureWidth) : 1.0f;
    texture->texelHeight = texture->textureHeight ? 1.0f / float(texture->textureHeight) : 1.0f;
}

// The size fields hold 16 bits, so higher bits are dropped: 65537 becomes 1.
int16_t Low16(int32_t value) { return int16_t(uint16_t(value & 0xffff)); }

// Fills a fresh slot around its new device record (or none) with the image and texture sizes.
Texture* Adopt(int32_t index, DeviceTexture* device, int32_t width, int32_t height, int32_t textureWidth,
               int32_t textureHeight) {
    // The slot must come fresh from GR_Texture_Alloc_Slot, which has set pageIndex and group to
    // -1; neither is touched here. Setting inUse is what finally claims the slot.
    Texture* texture = g_Textures.slots[index];
    texture->device = device;
    if (device) device->textureId = index;
    texture->width = Low16(width);
    texture->height = Low16(height);
    texture->textureWidth = Low16(textureWidth);
    texture->textureHeight = Low16(textureHeight);
    SetTexelSizes(texture);
    texture->inUse = 1;
    texture->borrowed = 0;
    return texture;
}

bool InRangeAndInUse(int32_t index) {
    return index >= 0 && index < g_Textures.count && g_Textures.slots[index] && g_Textures.slots[index]->inUse;
}

bool Ready(const Texture* texture) { return texture->device && !texture->borrowed; }

// The texture that a fallback image's page entry draws from, when it can be drawn now.
Texture* FallbackTexture() {
    const EmbeddedImage* fallback = GR_Texture_Get_Fallback_Image();
    if (!fallback) return nullptr;
    const int32_t page = TexturePageEntry_Read(fallback->entry).texturePage;
    // Forced, so the fallback loads in explicit mode too, but in the background: early calls get
    // null until it is ready. A true answer also proves that the index is in range, which the slot
    // access below relies on.
    if (!GR_Texture_Request_Load(page, false, true, false, false)) return nullptr;
    Texture* texture = g_Textures.slots[page];
    return Ready(texture) ? texture : nullptr;
}

// The texture of the fallback sprite's first frame, when the loader names one that exists.
int32_t FallbackSpriteTexture() {
    const CSprite* sprite = g_TextureLoadManager ? Sprite_Get(g_TextureLoadManager->fallbackSprite) : nullptr;
    if (!sprite) return -1;
    // The first page entry has precedence over the sprite's own texture list; -1 results when the
    // sprite has neither.
    if (!sprite->pageEntries.empty() && sprite->pageEntries[0])
        return TexturePageEntry_Read(sprite->pageEntries[0]).texturePage;
    return sprite->textures.empty() ? -1 : sprite->textures[0];
}

// Borrows the device record of another texture: the borrower keeps its own sizes, so the
// stand-in is drawn over the area the real texture would cover.
Texture* Borrow(Texture* texture, const Texture* from) {
    // Only called for a texture without a device record of its own, so the overwritten pointer is
    // null or an earlier loan and nothing is lost.
    texture->device = from->device;
    texture->borrowed = 1;
    return texture;
}

}  // namespace

int32_t GR_Texture_Alloc_Slot() {
    // Takes the lowest free slot. The slot stays free until Adopt marks it, so a second call
    // before that would return the same index.
    int32_t index = 0;
    while (index < g_Textures.count && g_Textures.slots[index]->inUse) ++index;
    if (index == g_Textures.count) {
        // One slot at a time: tables stay small and slots are reused first.
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&g_Textures.slots), sizeof(Texture*) * size_t(index + 1),
                                 __FILE__, __LINE__);
        // Each record is a block of its own and only the pointer array is resized. A Texture
        // pointer therefore survives growth, while a saved copy of the slots pointer may not.
        g_Textures.slots[index] = static_cast<Texture*>(MemoryManager_Alloc(sizeof(Texture), __FILE__, __LINE__, true));
        g_Textures.count = g_Textures.capacity = index + 1;
    }
    Texture* texture = g_Textures.slots[index];
    std::memset(texture, 0, sizeof(Texture));
    texture->pageIndex = -1;
    texture->group = -1;
    return index;
}

int32_t GR_Texture_Create_From_Page(const uint8_t* image, uint32_t size, bool applyScale) {
    // A missing or undecodable image still yields a valid index: a 1 by 1 record without a device,
    // which Texture_LoadChunk then gives the page's real size.
    const int32_t index = GR_Texture_Alloc_Slot();
    TextureInfo info{};
    DeviceTexture* device = image ? GR_D3D_Create_Texture_From_Image(image, int32_t(size), &info, applyScale) : nullptr;
    if (device)
        Adopt(index, device, info.width, info.height, info.width, info.height);
    else
        Adopt(index, nullptr, 1, 1, 1, 1);
    return index;
}

int32_t GR_Texture_Create_From_Pixels(int32_t width, int32_t height, const uint8_t* pixels, int32_t byteCount, int32_t format) {
    const int32_t index = GR_Texture_Alloc_Slot();
    TextureInfo info{};
    // The byte count decides how the data is read. 64 by 64 pixels of 4 bytes make 16384, so
    // exactly that many bytes are raw pixels, and any other count is handed to the image decoder.
    // The product is computed in 64 bits so that large sizes do not overflow.
    const int64_t rawBytes = int64_t(width) * height * GR_Surface_Format_Size(format);
    DeviceTexture* device = rawBytes == byteCount
                                ? GR_D3D_Create_Texture_From_Pixels(pixels, byteCount, width, height, &info, format)
                                : GR_D3D_Create_Texture_From_Image(pixels, byteCount, &info, false);
    // The image size is what was asked for, while the texture size is what the device reports; the
    // UV functions below depend on the difference.
    Adopt(index, device, width, height, info.width, info.height);
    return index;
}

int32_t GR_Texture_Create_From_Bitmap(const CBitmap32* bitmap) {
    if (!bitmap) return -1;
    int32_t bytes = 0;
    const uint32_t* pixels = bitmap->GetBits(&bytes);
    return GR_Texture_Create_From_Pixels(bitmap->GetWidth(), bitmap->GetHeight(), reinterpret_cast<const uint8_t*>(pixels),
                                         bitmap->GetWidth() * bitmap->GetHeight() * 4, SURFACE_RGBA8);
}

// Depth buffers for surfaces are on until a later surface switch turns them off.
int32_t GR_Texture_Create_Empty(int32_t width, int32_t height, bool renderTarget, bool, int32_t format) {
    const int32_t index = GR_Texture_Alloc_Slot();
    const uint32_t flags = renderTarget ? TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH : 0;
    DeviceTexture* device = GR_D3D_Create_Empty_Texture(width, height, 0, flags, format);
    Adopt(index, device, width, height, device->width, device->height);
    return index;
}

int32_t GR_Texture_Create_From_Image(const uint8_t* image, int32_t size) {
    // The slot is taken even if decoding gives no device record, so a returned index does not
    // prove that the image was loaded.
    const int32_t index = GR_Texture_Alloc_Slot();
    TextureInfo info{};
    DeviceTexture* device = GR_D3D_Create_Texture_From_Image(image, size, &info, false);
    Adopt(index, device, info.width, info.height, info.width, info.height);
    return index;
}

int32_t GR_Texture_Create_From_Alpha(int32_t width, int32_t height, const uint8_t* alpha) {
    // The pixel limit keeps count * 4 within an int32: 32768 by 16384 is 536870912 pixels, one
    // more than allowed, and is refused.
    if (!alpha || width <= 0 || height <= 0 || int64_t(width) * height > INT32_MAX / 4) return -1;
    const size_t count = size_t(width) * size_t(height);
    auto* block = static_cast<uint32_t*>(MemoryManager_Alloc(count * 4, __FILE__, __LINE__, false));
    if (!block) return -1;
    // The pixel is white with the alpha in the top byte, so alpha 0x80 gives 0x80FFFFFF.
    for (size_t i = 0; i < count; ++i) block[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFF;
    const int32_t index = GR_Texture_Create_Empty(width, height, false, false, SURFACE_RGBA8);
    Texture* texture = GR_Texture_Get(index, false, true, true, true);
    // The borrowed check keeps these pixels from being copied into the fallback's device record.
    const bool filled = texture && !texture->borrowed &&
                        Graphics::CopySurface(texture->device, width, height, reinterpret_cast<const uint8_t*>(block),
                                              int32_t(count * 4), SURFACE_RGBA8);
    MemoryManager_Free(block);
    if (filled) return index;
    // The texture has no page, so freeing it releases the slot as well and a failed copy leaves
    // nothing behind.
    GR_Texture_Free(index);
    return -1;
}

// The new texture takes over the device record: GR_Texture_Free will delete it, so the caller must
// not.
int32_t GR_Texture_Create_From_Device_Texture(DeviceTexture* device, int32_t width, int32_t height) {
    const int32_t index = GR_Texture_Alloc_Slot();
    Adopt(index, device, width, height, width, height);
    return index;
}

void GR_Texture_Free(int32_t index) {
    if (index < 0 || index >= g_Textures.count) return;
    Texture* texture = g_Textures.slots[index];
    // A borrowed record is only detached, since its owner still uses it. With no device record
    // there is nothing to delete, so freeing twice does no harm.
    if (texture->device && !texture->borrowed) GR_D3D_Delete_Texture(texture->device);
    texture->device = nullptr;
    texture->borrowed = 0;
    // A group that still counted as loaded would make GR_Texture_Request_Load answer true and
    // never ask for this texture again.
    if (TextureGroup* group = TextureGroup_Get(texture->group)) group->loaded = group->fetched = false;
    // Textures of data file pages keep their slot, because page entries hold their index and they
    // can be loaded again.
    if (texture->pageIndex == -1) texture->inUse = 0;
}

void GR_Texture_Free_All() {
    // The order matters. Device records go first, while the records that own them and the range of
    // the data file are still known; GR_Texture_Free also looks up groups, so those are reset
    // last.
    for (int32_t index = 0; index < g_Textures.count; ++index) GR_Texture_Free(index);
    GR_Texture_Table_Clear();
    TexturePages_Reset();
    TextureGroup_Reset();
}

// Frees the records and the pointer array but no device records, which must have been deleted
// before.
void GR_Texture_Table_Clear() {
    for (int32_t index = 0; index < g_Textures.count; ++index) MemoryManager_Free(g_Textures.slots[index]);
    MemoryManager_Free(g_Textures.slots);
    g_Textures = {nullptr, 0, 0};
}

// True means that the caller may go on with the texture: it is ready, its on-demand group is
// loaded, or acceptUnloaded was given. An index out of range or not in use is false even with
// acceptUnloaded. The request itself may finish later unless it is synchronous.
bool GR_Texture_Request_Load(int32_t index, bool acceptUnloaded, bool force, bool synchronous, bool byGroup) {
    if (!InRangeAndInUse(index)) return false;
    const Texture* texture = g_Textures.slots[index];
    TextureLoadManager* loader = g_TextureLoadManager;
    // Evaluated at each return and not once at the top, because a synchronous request can make the
    // texture ready in between.
    const auto answer = [&] { return Ready(texture) || acceptUnloaded; };
    // In explicit mode only forced requests and the runner's own groups load on demand.
    if (!loader || (!force && !texture->builtinGroup && !loader->implicit)) return answer();
    const TextureGroup* group = TextureGroup_Get(texture->group);
    if (byGroup && group && group->loadType == TEXTURE_GROUP_ON_DEMAND) {
        // A loaded group answers for its textures without a look at this one.
        if (group->loaded) return true;
        loader->RequestGroup(texture->group, synchronous);
        return answer();
    }
    if (Ready(texture)) return true;
    loader->RequestTexture(index, synchronous);
    return answer();
}

// With acceptUnloaded the record comes back as it is, perhaps without a device record. Otherwise
// the result is the loaded texture, the same record with a borrowed device, or null if no fallback
// is ready. The fallback sprite is tried before the embedded fallback image.
Texture* GR_Texture_Get(int32_t index, bool acceptUnloaded, bool force, bool synchronous, bool byGroup) {
    if (!InRangeAndInUse(index)) return nullptr;
    Texture* texture = g_Textures.slots[index];
    if (GR_Texture_Request_Load(index, acceptUnloaded, force, synchronous, byGroup)) return texture;
    // A false answer means that the texture was not ready, so a device record of its own
    // contradicts it. It is reported and returned, not overwritten by a loan.
    if (texture->device && !texture->borrowed) {
        g_DebugConsole->Output("State error for texture %d\n", index);
        return texture;
    }
    const int32_t spriteTexture = FallbackSpriteTexture();
    // The index test keeps a texture from borrowing from itself. Since acceptUnloaded is set, a
    // true answer proves only that the slot is in use, so Ready is still checked.
    if (spriteTexture >= 0 && spriteTexture != index && GR_Texture_Request_Load(spriteTexture, true, true, false, false)) {
        const Texture* fallback = g_Textures.slots[spriteTexture];
        if (Ready(fallback)) return Borrow(texture, fallback);
    }
    if (Texture* fallback = FallbackTexture(); fallback && fallback != texture) return Borrow(texture, fallback);
    return nullptr;
}

Texture* GR_Texture_Get_If_Exists(int32_t index) { return InRangeAndInUse(index) ? g_Textures.slots[index] : nullptr; }

DeviceTexture* GR_Texture_Get_Device_Texture(int32_t index) {
    const Texture* texture = GR_Texture_Get(index, false, false, false, true);
    return texture && !texture->borrowed ? texture->device : nullptr;
}

void GR_Texture_Notify_Status(int32_t index) {
    if (InRangeAndInUse(index)) TextureGroup_UpdateStatus(g_Textures.slots[index]->group);
}

// Only starts the load and drops the answer. It is not forced, so in explicit mode it does nothing
// for textures outside the built-in groups.
void GR_Texture_Preload(int32_t index) { GR_Texture_Request_Load(index, false, false, false, true); }

// Works purely through the side effects of the lookup: it may queue a load and may lend the
// texture a fallback.
void GR_Texture_Set_Priority(int32_t index) { GR_Texture_Get(index, false, false, false, true); }

bool GR_Surface_Is_Format_Supported(int32_t format) { return GR_D3D_Is_Format_Supported(format); }

// Handles up to the table's capacity, negative ones included, are treated as indices; larger ones
// may be addresses of page entries.
bool GR_Texture_HandleIsIndex(int64_t handle) { return handle <= int64_t(g_Textures.capacity); }

namespace {

// The texture index behind a handle: an index as it is, a page entry through its texture page; -1
// when the handle names neither.
int32_t IndexOfHandle(int64_t handle) {
    if (handle == -1) return -1;
    // A handle outside the int32 range is replaced by -1, because cutting it down could hit a real
    // slot: 0x100000005 would become 5. With acceptUnloaded the answer is true for a slot in use,
    // and a load may be queued on the way.
    if (GR_Texture_Request_Load(handle >= INT32_MIN && handle <= INT32_MAX ? int32_t(handle) : -1, true, false, false, true))
        return int32_t(handle);
    // A small number that names no texture in use stops here and is not looked up as an address.
    if (GR_Texture_HandleIsIndex(handle)) return -1;
    const uint8_t* entry = TexturePageEntry_FromHandle(handle);
    return entry ? TexturePageEntry_Read(entry).texturePage : -1;
}

}  // namespace

float GR_Texture_Get_UV_Width(int64_t handle) {
    const Texture* texture = GR_Texture_Get(IndexOfHandle(handle), true, false, false, true);
    // The part of the texture that the image covers: an image 100 wide in a texture 128 wide gives
    // 0.78125. An unknown handle gives 1.0, the whole texture.
    return texture ? float(texture->width) * texture->texelWidth : 1.0f;
}

float GR_Texture_Get_UV_Height(int64_t handle) {
    const Texture* texture = GR_Texture_Get(IndexOfHandle(handle), true, false, false, true);
    return texture ? float(texture->height) * texture->texelHeight : 1.0f;
}

DeviceTexture* GR_D3D_Create_Builtin_Texture(int32_t n) {
    uint32_t size = 0;
    const uint8_t* image = EmbeddedImages_Get(n, &size);
    // An unknown number gets an empty 0 by 0 texture in place of null. Neither path takes a slot
    // in the table.
    if (!image) return GR_D3D_Create_Empty_Texture(0, 0, 0, 0, SURFACE_RGBA8);
    TextureInfo info{};
    return GR_D3D_Create_Texture_From_Image(image, int32_t(size), &info, true);
}
