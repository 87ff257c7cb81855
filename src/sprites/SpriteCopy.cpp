// Copies, merges and edits of bitmap sprites: frames read back from their texture pages, textures
// copied on the device, and sprites made from bitmaps.
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A new working bitmap of a 32-bit TBitmap: its own alpha kept, or each pixel made opaque.
CBitmap32* BitmapOf(TBitmap* source, bool removeBackground, bool smooth, bool keepAlpha) {
    // The caller owns the new bitmap; both users in this file hand it to the sprite's bitmaps
    // list.
    auto* bitmap = new CBitmap32();
    if (keepAlpha) {
        bitmap->InitFromTBitmap(source, removeBackground, smooth);
    } else {
        bitmap->InitFromTBitmapConverted(source, removeBackground, smooth);
    }
    return bitmap;
}

CBitmap32* CopyOf(const CBitmap32* source) {
    // A missing frame stays missing: null in gives null out, so lists built from copies keep their
    // frame positions.
    if (!source) return nullptr;
    auto* copy = new CBitmap32();
    copy->InitCopy(source);
    return copy;
}

// The device texture of a texture index that the sprite may read: none for a missing index, a
// borrowed fallback or a page that is not loaded.
DeviceTexture* ReadableTexture(int32_t index) {
    // Negative indices never reach the table, so an entry with page -1 simply has nothing to read.
    const Texture* record = index >= 0 ? GR_Texture_Get(index, false, true, true, false) : nullptr;
    return record && !record->borrowed ? record->device : nullptr;
}

// A new texture holding the pixels of another, in its format; -1 when it cannot be read.
int32_t CopyTexture(int32_t index) {
    DeviceTexture* device = ReadableTexture(index);
    if (!device || device->width <= 0 || device->height <= 0) return -1;
    uint8_t* pixels = GR_D3D_Read_Texture_Pixels(device, 0, 0, device->width, device->height);
    if (!pixels) return -1;
    // The size is worked out in 64 bits because a large texture can pass the 32-bit range: 32768
    // by 32768 at 4 bytes a pixel is 4,294,967,296 bytes. Such a texture gives -1 instead of a
    // wrapped size, and the pixel buffer is freed either way.
    const int64_t bytes = int64_t(device->width) * device->height * GR_Surface_Format_Size(device->format);
    const int32_t copy = bytes <= INT32_MAX ? GR_Texture_Create_From_Pixels(device->width, device->height, pixels,
                                                                            int32_t(bytes), device->format)
                                            : -1;
    MemoryManager_Free(pixels);
    return copy;
}

// A per-frame list made exactly count long before frames are appended: missing frames are null,
// and any beyond the count are freed.
template <typename T, typename Free>
void FitFrames(std::vector<T*>& frames, int32_t count, Free free) {
    const size_t wanted = size_t(std::max(count, 0));
    // Surplus frames are freed before the resize drops their pointers. With count 3, a list of 5
    // frees frames 3 and 4, while a list of 1 gains two nulls. A negative count empties the list.
    for (size_t i = wanted; i < frames.size(); ++i) free(frames[i]);
    frames.resize(wanted, nullptr);
}

// The two free functions match how the items are allocated: bitmaps with plain new, page-entry
// records with the array new in NewEntry, so they must not be swapped.
void FreeBitmap(CBitmap32* bitmap) { delete bitmap; }
void FreeEntry(uint8_t* record) { delete[] record; }

// Records are held as raw byte arrays, so the struct is copied in with memcpy. The caller owns the
// array and must release it with delete[].
uint8_t* NewEntry(const TexturePageEntry& entry) {
    auto* record = new uint8_t[TEXTURE_PAGE_ENTRY_BYTES];
    std::memcpy(record, &entry, sizeof entry);
    return record;
}

int16_t Scaled(int16_t value, float factor) {
    // Cuts toward zero, so -7 at 0.5 gives -3. The clamp comes before the cast because converting
    // an out-of-range float to an integer is undefined: 20000 at 2 gives 32767.
    const float scaled = std::trunc(float(value) * factor);
    return int16_t(std::clamp(scaled, float(INT16_MIN), float(INT16_MAX)));
}

// Copies of a source's textures and of its page entries, each entry pointing at the copy of the
// texture it named, its crop and offset scaled; an entry whose texture is not the source's gets
// page -1 with the caller's console line.
void CopyTexturesAndEntries(const CSprite& source, float fx, float fy, const char* failure,
                            std::vector<int32_t>* textures, std::vector<uint8_t*>* entries) {
    // Taken as a copy because source and destination may be the same sprite, and appending to a
    // vector while looping over it would invalidate the loop.
    const std::vector<int32_t> sourceTextures = source.textures;
    // The destination may already hold textures, so the copies are addressed from this offset.
    // With two textures present, the copy of the source's second texture sits at index 2 + 1 = 3.
    const size_t firstCopy = textures->size();
    // An unreadable texture still adds a -1, which keeps the copies in step with the source's
    // positions.
    for (int32_t texture : sourceTextures) textures->push_back(CopyTexture(texture));
    const std::vector<uint8_t*> sourceEntries = source.pageEntries;
    for (const uint8_t* record : sourceEntries) {
        if (!record) {
            // The gap is kept, so that entry i still belongs to source frame i.
            entries->push_back(nullptr);
            continue;
        }
        TexturePageEntry entry = TexturePageEntry_Read(record);
        // The rectangle on the page is left alone. The scale lives in the ratio of crop size to
        // source size, which GenerateBitmapDataForFrame reads back.
        entry.cropWidth = Scaled(entry.cropWidth, fx);
        entry.xOffset = Scaled(entry.xOffset, fx);
        entry.cropHeight = Scaled(entry.cropHeight, fy);
        entry.yOffset = Scaled(entry.yOffset, fy);
        const auto found = std::find(sourceTextures.begin(), sourceTextures.end(), int32_t(entry.texturePage));
        // The sign test matters when the source has a -1 among its textures: an entry with page -1
        // would otherwise match that slot.
        if (found == sourceTextures.end() || entry.texturePage < 0) {
            g_DebugConsole->Output(failure, source.index);
            entry.texturePage = -1;
        } else {
            entry.texturePage = int16_t((*textures)[firstCopy + size_t(found - sourceTextures.begin())]);
        }
        entries->push_back(NewEntry(entry));
    }
}

}  // namespace

// Swaps each shared record for a private copy in place, leaving nulls alone. The old records are
// not freed, since they were not the sprite's own. The flag makes a second call do nothing;
// copying again would leak the first copies.
void CSprite::OwnPageEntries() {
    if (pageEntriesOwned) return;
    for (uint8_t*& record : pageEntries) {
        if (record) record = NewEntry(TexturePageEntry_Read(record));
    }
    pageEntriesOwned = true;
}

void CSprite::SetFromBitmap(TBitmap* bitmap, bool precise, bool isTransparent, bool isSmooth, bool isPreload,
                            int32_t xOrigin, int32_t yOrigin, bool keepAlpha) {
    // Name and index are saved ahead of Clear and put back after it, so the sprite keeps both
    // while the rest is rebuilt from the bitmap, which must not be null.
    const char* keptName = name;
    const int32_t keptIndex = index;
    Clear();
    name = keptName;
    index = keptIndex;
    frameCount = 1;
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    transparent = isTransparent;
    smooth = isSmooth;
    preload = isPreload;
    collisionKind = precise ? SPRITE_COLLISION_PRECISE : SPRITE_COLLISION_BOX;
    originX = xOrigin;
    originY = yOrigin;
    bitmaps.push_back(BitmapOf(bitmap, transparent, smooth, keepAlpha));
    // The bitmap is in the list before this rebuild starts. AddFromBitmap and the bitmap branch of
    // AddFromSprite follow the same order of textures, entries, box and masks.
    CreateTextures();
    BuildPageEntries();
    ComputeBBox();
    BuildMasks();
}

void CSprite::AddFromBitmap(TBitmap* bitmap, bool removeBackground, bool smoothEdges, bool keepAlpha) {
    // The first frame sets the sprite's size; later ones are stretched to it.
    if (frameCount <= 0) {
        width = bitmap->GetWidth();
        height = bitmap->GetHeight();
    }
    // Padding to the old count puts the new bitmap at the index of its frame: with 3 frames but 1
    // bitmap, two nulls are added and the new one becomes number 3.
    FitFrames(bitmaps, frameCount, FreeBitmap);
    ++frameCount;
    CBitmap32* added = BitmapOf(bitmap, removeBackground, smoothEdges, keepAlpha);
    bitmaps.push_back(added);
    FreePageEntries();
    // A 64 by 16 bitmap added to a 32 by 32 sprite becomes 32 by 32 here, before its texture is
    // made.
    added->Stretch(width, height);
    CreateTextures();
    BuildPageEntries();
    ComputeBBox();
    BuildMasks();
}

void CSprite::AddFromSprite(const CSprite& source) {
    // A source without size has no frame to stretch.
    if (source.width <= 0 || source.height <= 0 || source.frameCount <= 0) return;
    if (fromDataFile) {
        Error_Report("sprite_merge() requires the destination sprite to have been either duplicated or loaded "
                     "dynamically");
        return;
    }
    // An empty destination takes the source's size, which makes both scale factors below 1.
    if (frameCount <= 0) {
        width = source.width;
        height = source.height;
    }
    const int32_t added = source.frameCount;
    // A sprite that keeps bitmaps gains bitmaps and has its textures rebuilt from them. One
    // without them gains device copies of the source's textures, with entries pointing at those,
    // and needs no bitmaps at all.
    if (!bitmaps.empty()) {
        // Made first, so that a sprite merged into itself reads only its old frames.
        std::vector<CBitmap32*> frames;
        for (int32_t j = 0; j < added; ++j) {
            const CBitmap32* kept = size_t(j) < source.bitmaps.size() ? source.bitmaps[size_t(j)] : nullptr;
            // A frame without a kept bitmap is read back from its texture page. If that fails too,
            // the null still goes into the list, so the frame count stays true.
            CBitmap32* frame = kept ? CopyOf(kept) : source.GenerateBitmapDataForFrame(j);
            if (frame && (frame->GetWidth() != width || frame->GetHeight() != height)) frame->Stretch(width, height);
            frames.push_back(frame);
        }
        FitFrames(bitmaps, frameCount, FreeBitmap);
        bitmaps.insert(bitmaps.end(), frames.begin(), frames.end());
        frameCount += added;
        CreateTextures();
        BuildPageEntries();
        ComputeBBox();
    } else {
        // Source pixels to destination pixels: a 64-wide source merged into a 32-wide sprite gives
        // fx 0.5, and a right edge of 60 becomes 30.
        const float fx = float(width) / float(source.width), fy = float(height) / float(source.height);
        const SpriteBox box{source.bboxLeft * fx, source.bboxTop * fy, source.bboxRight * fx, source.bboxBottom * fy};
        // Entries shared with the data file become the sprite's own before owned ones join them.
        OwnPageEntries();
        // With one entry per existing frame, the first merged entry lands at the old frameCount.
        FitFrames(pageEntries, frameCount, FreeEntry);
        std::vector<uint8_t*> entries;
        CopyTexturesAndEntries(source, fx, fy, "CSprite::AddFromSprite() Error duplicating TPE data for sprite %d\n",
                               &textures, &entries);
        // The entries were gathered in a list of their own so that they can be cut or padded to
        // the number of added frames before joining.
        FitFrames(entries, added, FreeEntry);
        pageEntries.insert(pageEntries.end(), entries.begin(), entries.end());
        frameCount += added;
        bboxLeft = std::min(bboxLeft, box.left), bboxTop = std::min(bboxTop, box.top);
        bboxRight = std::max(bboxRight, box.right), bboxBottom = std::max(bboxBottom, box.bottom);
    }
    BuildMasks();
}

void CSprite::Assign(const CSprite& source) {
    // Returning on self-assignment must come before Clear, which would otherwise empty the source
    // as well. A source that is not a bitmap sprite leaves the destination untouched.
    if (source.type != SPRITE_TYPE_BITMAP || &source == this) return;
    Clear();
    width = source.width, height = source.height;
    bboxLeft = source.bboxLeft, bboxTop = source.bboxTop, bboxRight = source.bboxRight, bboxBottom = source.bboxBottom;
    transparent = source.transparent, smooth = source.smooth, preload = source.preload;
    bboxMode = source.bboxMode;
    collisionKind = source.collisionKind;
    originX = source.originX, originY = source.originY;
    frameCount = source.frameCount;
    maxRadius = source.maxRadius;
    // With its own entries and no bitmaps, the source's frames exist only in its textures, so
    // those are copied on the device. Factors of 1 leave crop and offset unchanged.
    if (source.pageEntriesOwned && source.bitmaps.empty()) {
        CopyTexturesAndEntries(source, 1, 1, "CSprite::Assign() Error duplicating TPE data for sprite %d\n",
                               &textures, &pageEntries);
        pageEntriesOwned = true;
    } else {
        // Only the pointers are copied: the records stay shared, so pageEntriesOwned is not set on
        // this path.
        if (!source.pageEntriesOwned) pageEntries = source.pageEntries;
        for (const CBitmap32* bitmap : source.bitmaps) bitmaps.push_back(CopyOf(bitmap));
        CreateTextures();
        // Shared entries already describe the frames; new ones are built when the source had none
        // or owned its own.
        if (!source.HasPageEntries() || source.pageEntriesOwned) BuildPageEntries();
    }
    BuildMasks();
    if (source.nineSlice) {
        // A separate object, so that later changes to one sprite's nine-slice do not reach the
        // other.
        auto* copy = new CNineSliceData();
        copy->left = source.nineSlice->left;
        copy->top = source.nineSlice->top;
        copy->right = source.nineSlice->right;
        copy->bottom = source.nineSlice->bottom;
        copy->enabled = source.nineSlice->enabled;
        std::copy(std::begin(source.nineSlice->tilemode), std::end(source.nineSlice->tilemode), copy->tilemode);
        copy->changed = true;
        SetNineSliceData(copy);
    }
}

// Reads the frame's rectangle from its page and resamples it by nearest pixel to the drawn size,
// placed inside an image of the scaled original size. The caller owns the result; null means the
// frame could not be read.
CBitmap32* CSprite::GenerateBitmapDataForFrame(int32_t frame) const {
    if (type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= frameCount) return nullptr;
    const uint8_t* record = FrameEntry(frame);
    if (!record) return nullptr;
    const TexturePageEntry entry = TexturePageEntry_Read(record);
    DeviceTexture* device = ReadableTexture(entry.texturePage);
    if (!device) return nullptr;
    if (device->format != SURFACE_RGBA8) {
        Error_Report("GenerateBitmapDataForFrame() - can't use texture with format %s, must be %s",
                     GR_Surface_Format_Name(device->format), GR_Surface_Format_Name(SURFACE_RGBA8));
        return nullptr;
    }
    // An entry without source or drawn pixels has nothing to read back and no scale.
    const int32_t w = entry.width, h = entry.height, cropW = entry.cropWidth, cropH = entry.cropHeight;
    if (w <= 0 || h <= 0 || cropW <= 0 || cropH <= 0) return nullptr;
    const float sx = float(cropW) / float(w), sy = float(cropH) / float(h);
    // With width 50 drawn at cropWidth 100, sx is 2 and an originalWidth of 64 gives W = 128.
    // Taking at least cropW keeps the upper limit of the clamps below from going negative.
    const int32_t W = std::max(int32_t(std::trunc(float(entry.originalWidth) * sx)), cropW);
    const int32_t H = std::max(int32_t(std::trunc(float(entry.originalHeight) * sy)), cropH);
    // Multiplied in 64 bits so the product cannot wrap, and tested before the read so there is
    // nothing to free.
    if (uint64_t(W) * uint64_t(H) > IMAGE_MAX_PIXELS) return nullptr;
    uint8_t* source = GR_D3D_Read_Texture_Pixels(device, entry.x, entry.y, w, h);
    if (!source) return nullptr;

    const float xStart = float(entry.xOffset) * sx, yStart = float(entry.yOffset) * sy;
    // Clamping the start keeps all cropW by cropH written pixels inside the image.
    const int32_t x0 = std::clamp(int32_t(std::trunc(xStart)), 0, W - cropW);
    const int32_t y0 = std::clamp(int32_t(std::trunc(yStart)), 0, H - cropH);
    const float fracX = xStart - std::trunc(xStart), fracY = yStart - std::trunc(yStart);
    const float stepX = 1 / sx, stepY = 1 / sy;
    const auto* pixels = reinterpret_cast<const uint32_t*>(source);
    TBitmap* image = TBitmap::Create();
    image->SetWidth(W);
    image->SetHeight(H);
    image->SetPixelKind(BITMAP_32BIT);
    for (int32_t i = 0; i < cropH; ++i) {
        uint8_t* target = nullptr;
        int32_t stride = 0;
        void* lock = image->LockPixels(y0 + i, &target, &stride);
        if (target) {
            auto* row = reinterpret_cast<uint32_t*>(target) + x0;
            const int32_t v = cropH == h ? i : std::min(int32_t(fracY + float(i) * stepY), h - 1);
            for (int32_t j = 0; j < cropW; ++j) {
                // Equal sizes map straight across. Otherwise, for w 2, cropW 4 and no fraction,
                // stepX is 0.5 and j = 0, 1, 2, 3 reads u = 0, 0, 1, 1; the minimum stops rounding
                // from passing the last column.
                const int32_t u = cropW == w ? j : std::min(int32_t(fracX + float(j) * stepX), w - 1);
                std::memcpy(&row[j], &pixels[size_t(v) * size_t(w) + size_t(u)], sizeof(uint32_t));
            }
        }
        image->UnlockPixels(lock);
    }
    MemoryManager_Free(source);
    auto* bitmap = new CBitmap32();
    bitmap->InitFromTBitmap(image, false, false);
    delete image;
    return bitmap;
}

void CSprite::KeepFramesAsBitmaps() {
    if (!bitmaps.empty() || !GenerateAllBitmaps()) return;
    std::vector<TexturePageEntry> kept;
    if (HasPageEntries() && frameCount > 0) {
        for (const uint8_t* record : pageEntries) kept.push_back(record ? TexturePageEntry_Read(record) : TexturePageEntry{});
    }
    // Shared records are dropped from the list without being freed, because they belong elsewhere.
    if (!pageEntriesOwned) pageEntries.clear();
    CreateTextures();
    BuildPageEntries();
    // Each new entry keeps the scale of the entry it replaces.
    for (size_t f = 0; f < kept.size() && f < pageEntries.size(); ++f) {
        if (!pageEntries[f] || kept[f].width <= 0) continue;
        const int32_t k = kept[f].cropWidth / kept[f].width;
        // The record is edited in a local struct and written back whole, as it is stored as plain
        // bytes.
        TexturePageEntry entry = TexturePageEntry_Read(pageEntries[f]);
        entry.cropWidth = entry.originalWidth = int16_t(std::clamp(entry.cropWidth * k, 0, int32_t(INT16_MAX)));
        entry.cropHeight = entry.originalHeight = int16_t(std::clamp(entry.cropHeight * k, 0, int32_t(INT16_MAX)));
        std::memcpy(pageEntries[f], &entry, sizeof entry);
    }
}

bool CSprite::GenerateAllBitmaps() {
    if (type != SPRITE_TYPE_BITMAP) return false;
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        CBitmap32* bitmap = GenerateBitmapDataForFrame(frame);
        if (!bitmap) return false;
        // Frames are appended in order, so bitmap and frame numbers agree only if the list was
        // empty at the call, which KeepFramesAsBitmaps checks first.
        bitmaps.push_back(bitmap);
    }
    return true;
}

void CSprite::SetAlphaFromSprite(const CSprite& source) {
    // This also keeps the modulo below from dividing by zero.
    if (source.frameCount <= 0) return;
    // Only kept bitmaps can change: a sprite drawn from pages it does not keep (the data file's,
    // or a background load's) would lose its frames.
    if (bitmaps.empty()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
        return;
    }
    if (source.bitmaps.empty()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
        return;
    }
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        // The source's frames repeat when it has fewer: with 3 source frames, frame 4 takes its
        // alpha from frame 1. A bitmap missing on either side leaves that frame's alpha as it was.
        const size_t from = i % size_t(source.frameCount);
        if (bitmaps[i] && from < source.bitmaps.size() && source.bitmaps[from])
            bitmaps[i]->SetAlphaFrom(source.bitmaps[from]);
    }
    CreateTextures();
    BuildPageEntries();
}
