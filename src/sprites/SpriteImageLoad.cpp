/*
 * Loads a sprite's image in the background and builds the finished CSprite from it.
 * LoadFromFileAsync queues a request, Sprite_OnImageFileRead receives the bytes and starts a
 * decoder, Sprite_OnImageDecoded cuts the decoded strip into frames, and LoadFromImageRequest
 * moves the result into the sprite. The callbacks carry only the request's id, and a failure after
 * queuing is recorded in the request's state instead of being returned. Ownership moves along the
 * same path: the file bytes go from the request to the texture, the page entries from the request
 * to the sprite. Skeleton files leave this path early and load through CSkeletonSprite.
 */
#include "sprites/SpriteImageLoad.h"

#include "data/files/LoadSave.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/images/ImageDecodeJobs.h"
#include "graphics/textures/ImageLoadRequest.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// The user data is the request id itself, widened to pointer size by LoadFromFileAsync and
// narrowed back here; it must not be dereferenced.
void OnFileReadJob(char* block, int size, void* userData) {
    Sprite_OnImageFileRead(reinterpret_cast<uint8_t*>(block), size, int32_t(reinterpret_cast<intptr_t>(userData)));
}

void OnDecodedJob(uint8_t* pixels, int32_t width, int32_t height, uint64_t userValue) {
    Sprite_OnImageDecoded(pixels, width, height, int32_t(userValue));
}

// The decoders a request's bytes may start, with the line for one that cannot start.
struct AsyncDecoder {
    ImageKind kind;
    // One signature for all decoders, so that Sprite_DecodeImageRequest can call them through the
    // table. False means that the decode did not start.
    bool (*start)(const uint8_t*, int32_t, ImageDecodeCallback, uint64_t, int32_t, uint8_t);
    const char* refused;
};
constexpr AsyncDecoder kDecoders[] = {
    {ImageKind::Png, PNG_DecodeAsync, "sprite_add_ext() - couldn't decompress PNG\n"},
    {ImageKind::Qoi, QOI_DecodeAsync, "sprite_add_ext() - couldn't decompress QIOF\n"},
    {ImageKind::Gif, GIF_DecodeAsync, "sprite_add_ext() - couldn't decompress GIF\n"},
    {ImageKind::Jpeg, JPEG_DecodeAsync, "sprite_add_ext() - couldn't decompress JPEG\n"},
};

// One frame's page entry and opaque rectangle within a decoded strip.
struct FrameScan {
    // A block from new[] that the scan does not free: it passes to the request and then to the
    // sprite, or is released by FreeEntries.
    uint8_t* entry;
    // False when no pixel in the frame has alpha; the rectangle is then all zeros and must be kept
    // out of the sprite's bounds.
    bool opaque;
    int32_t left, top, right, bottom;  // relative to the frame
};

FrameScan ScanFrame(const uint32_t* pixels, int32_t imageWidth, int32_t imageHeight, int32_t frame, int32_t frameWidth) {
    // The limits start inside out, so the first visible pixel replaces all four. A right edge
    // still at -1 after the loop means that none was found.
    FrameScan scan{new uint8_t[TEXTURE_PAGE_ENTRY_BYTES], false, INT32_MAX, INT32_MAX, -1, -1};
    const int32_t x0 = frame * frameWidth;
    for (int32_t y = 0; y < imageHeight; ++y) {
        // Widened before multiplying, so that a large image does not overflow 32 bits.
        const uint32_t* row = pixels + size_t(y) * size_t(imageWidth);
        for (int32_t x = 0; x < frameWidth; ++x) {
            // The top byte is alpha; any value above 0 counts as visible, even 1.
            if ((row[x0 + x] >> 24) == 0) continue;
            scan.left = std::min(scan.left, x), scan.right = std::max(scan.right, x);
            scan.top = std::min(scan.top, y), scan.bottom = std::max(scan.bottom, y);
        }
    }
    scan.opaque = scan.right >= 0;
    // A frame without a visible pixel still gets an entry to draw from: one pixel at its corner.
    if (!scan.opaque) scan.left = scan.top = scan.right = scan.bottom = 0;
    // Both edges are inclusive, hence the + 1. For frame 2 of 16-pixel frames, x0 is 32; visible
    // pixels from x 3 to 10 and y 5 to 12 give an entry at 35, 5 in the strip, 8 by 8 in size,
    // offset by 3, 5 within the frame. The page stays -1 until LoadFromImageRequest knows the
    // texture.
    const auto w = int16_t(scan.right - scan.left + 1), h = int16_t(scan.bottom - scan.top + 1);
    const TexturePageEntry entry{int16_t(x0 + scan.left), int16_t(scan.top), w, h, int16_t(scan.left), int16_t(scan.top),
                                 w, h, int16_t(frameWidth), int16_t(imageHeight), -1};
    std::memcpy(scan.entry, &entry, sizeof entry);
    return scan;
}

void FreeEntries(std::vector<uint8_t*>& entries) {
    for (uint8_t* entry : entries) delete[] entry;
    entries.clear();
}

}  // namespace

// True means only that the request was queued; a file that cannot be read or decoded shows up
// later in the request's state. False means that there was no loader or no name, and nothing was
// queued.
bool CSprite::LoadFromFileAsync(const char* name, int32_t frames, int32_t x, int32_t y, bool prefetch,
                                bool fromGameFolder) {
    TextureLoadManager* loader = g_TextureLoadManager;
    if (!loader || !name) return false;
    auto* request = new ImageLoadRequest;
    ImageLoadRequest_Init(request, name, index, frames, x, y, prefetch);
    // Read out before the request is handed to the loader; the file paths below then work with the
    // id alone.
    const int32_t id = request->id;
    loader->ProcessImageRequest(request, true);
    if (Sprite_IsSkeletonFile(name)) {
        request->skeleton = new CSkeletonSprite();
        request->skeleton->LoadFromFiles(name, id);
        return true;
    }
    if (fromGameFolder) {
        if (!LoadSave_ReadBundleFileAsync(name, OnFileReadJob, reinterpret_cast<void*>(intptr_t(id)))) {
            MutexLock lock(loader->GetMutex());
            // No read was started, so the failure is recorded here. The request is looked up again
            // under the mutex because the loader has had it since it was queued.
            if (ImageLoadRequest* queued = loader->FindImageRequest(id)) queued->state = IMAGE_REQUEST_READ_FAILED;
        }
    } else {
        int size = 0;
        // Read at once on this thread, then sent through the same callback as a background read.
        // That callback takes the mutex itself, so it is not held here.
        char* bytes = LoadSave_ReadSaveFile(name, &size);
        Sprite_OnImageFileRead(reinterpret_cast<uint8_t*>(bytes), size, id);
    }
    return true;
}

void Sprite_OnImageFileRead(uint8_t* data, int32_t size, int32_t id) {
    TextureLoadManager* loader = g_TextureLoadManager;
    ImageLoadRequest* request = nullptr;
    if (loader) {
        MutexLock lock(loader->GetMutex());
        request = loader->FindImageRequest(id);
        if (request) {
            if (data && size > 0) {
                request->data = data;
                request->size = size;
                // Started while the mutex is still held, as Sprite_DecodeImageRequest requires.
                Sprite_DecodeImageRequest(request);
            } else {
                MemoryManager_Free(data);
                request->state = IMAGE_REQUEST_READ_FAILED;
            }
            return;
        }
    }
    // Reached without a loader or when the request has gone: nobody else owns the bytes.
    MemoryManager_Free(data);
}

void Sprite_DecodeImageRequest(ImageLoadRequest* request) {
    uint32_t magic = 0;
    // With fewer than four bytes the magic stays 0 instead of being read past the end of the data.
    if (request->size >= 4) std::memcpy(&magic, request->data, 4);
    const ImageKind kind = Image_KindOf(magic);
    for (const AsyncDecoder& decoder : kDecoders) {
        if (decoder.kind != kind) continue;
        // The id goes through uint32_t so that it is not sign-extended into the 64-bit value;
        // OnDecodedJob narrows it back. The bytes stay in the request, because the texture is
        // created from them later.
        if (!decoder.start(request->data, request->size, OnDecodedJob, uint64_t(uint32_t(request->id)), -1, 1)) {
            g_DebugConsole->Output("%s", decoder.refused);
            request->state = IMAGE_REQUEST_DECODE_FAILED;
        }
        return;
    }
    request->state = IMAGE_REQUEST_DECODE_FAILED;
}

void Sprite_OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id) {
    TextureLoadManager* loader = g_TextureLoadManager;
    int32_t frames = 0;
    {
        MutexLock lock(loader ? loader->GetMutex() : nullptr);
        ImageLoadRequest* request = loader ? loader->FindImageRequest(id) : nullptr;
        if (!request || !pixels) {
            if (request) request->state = IMAGE_REQUEST_DECODE_FAILED;
            MemoryManager_Free(pixels);
            return;
        }
        // Copied out for the scan, which runs unlocked and must not touch the request. A count of
        // 0 or less means one frame.
        frames = request->frameCount > 0 ? request->frameCount : 1;
        // More frames than columns would make frames no pixel wide: such a strip does not load.
        if (frames > width || height < 1) {
            request->state = IMAGE_REQUEST_DECODE_FAILED;
            MemoryManager_Free(pixels);
            return;
        }
    }
    // The scan runs without the lock.
    const int32_t frameWidth = width / frames;
    std::vector<uint8_t*> entries;
    // Starts inside out, so the first visible frame sets the bounds and later ones widen them:
    // frames covering x 3 to 10 and 5 to 14 give 3 to 14.
    float left = float(frameWidth), top = float(height), right = 0, bottom = 0;
    bool any = false;
    for (int32_t k = 0; k < frames; ++k) {
        const FrameScan scan = ScanFrame(reinterpret_cast<const uint32_t*>(pixels), width, height, k, frameWidth);
        entries.push_back(scan.entry);
        if (!scan.opaque) continue;
        any = true;
        left = std::min(left, float(scan.left)), top = std::min(top, float(scan.top));
        right = std::max(right, float(scan.right)), bottom = std::max(bottom, float(scan.bottom));
    }
    if (!any) left = top = right = bottom = 0;
    MutexLock lock(loader->GetMutex());
    // Looked up afresh, since the request may have been removed while the mutex was free during
    // the scan.
    ImageLoadRequest* request = loader->FindImageRequest(id);
    if (!request) {
        FreeEntries(entries);
        MemoryManager_Free(pixels);
        return;
    }
    request->frames = std::move(entries);
    request->boundsLeft = left, request->boundsTop = top, request->boundsRight = right, request->boundsBottom = bottom;
    request->pixelWidth = width;
    request->pixelHeight = height;
    // Prefetched pixels wait in the request for upload when the sprite is built. Otherwise they
    // have served their purpose in the scan, and the texture is left with the file's bytes.
    if (request->prefetch) {
        request->pixels = pixels;
    } else {
        MemoryManager_Free(pixels);
    }
    // Set last and under the mutex, so that a request in this state has all its results in place.
    request->state = IMAGE_REQUEST_BUILD;
}

bool CSprite::LoadFromImageRequest(ImageLoadRequest* request) {
    if (request->skeleton) return TakeRequestSkeleton(request);
    // Only a decoded strip has frames to build from.
    if (request->frames.empty() || !request->data) return false;
    // Index and name are carried across Clear so that the rebuilt sprite keeps its place in the
    // table and its name.
    const int32_t keptIndex = index;
    const char* keptName = name;
    Clear();
    index = keptIndex;
    name = keptName;
    transparent = smooth = false;
    frameCount = request->frameCount > 0 ? request->frameCount : 1;
    width = request->pixelWidth / frameCount;
    height = request->pixelHeight;
    bboxMode = SPRITE_BBOX_AUTOMATIC;
    preload = true;
    collisionKind = SPRITE_COLLISION_BOX;
    originX = request->originX;
    originY = request->originY;
    // The texture keeps the file's bytes; pixels decoded in the background fill it at once.
    const int32_t texture = GR_Texture_Create_From_Image(request->data, request->size);
    // The texture holds the bytes now; a pointer left here would give them two owners.
    request->data = nullptr;
    request->size = 0;
    if (request->pixels) {
        GR_D3D_Upload_Texture(g_Textures.slots[texture]->device, request->pixels, request->pixelWidth,
                              request->pixelHeight);
        MemoryManager_Free(request->pixels);
        request->pixels = nullptr;
    }
    // All frames share one texture, so each entry gets the same page number in place of the -1
    // from ScanFrame. The entries are raw byte blocks, hence the read, change and copy back.
    textures = {texture};
    for (uint8_t* record : request->frames) {
        TexturePageEntry entry = TexturePageEntry_Read(record);
        entry.texturePage = int16_t(texture);
        std::memcpy(record, &entry, sizeof entry);
    }
    pageEntries = std::move(request->frames);
    request->frames.clear();
    // The sprite owns the entry blocks from here on; the request's list was emptied so that it no
    // longer refers to them.
    pageEntriesOwned = true;
    ComputeMaxRadius();
    bboxLeft = request->boundsLeft, bboxTop = request->boundsTop;
    bboxRight = request->boundsRight, bboxBottom = request->boundsBottom;
    // Comes after all fields are set, so that whatever it reaches finds the finished sprite.
    Sprite_NotifyChanged(index);
    return true;
}
