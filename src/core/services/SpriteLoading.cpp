/*
 * Creates, refills, copies and extends sprites from files, bitmaps, other sprites or downloads. A
 * new sprite takes an empty slot first, and a local load that fails gives it back. A URL load
 * returns before the image arrives: plain downloads carry a SpriteHttpRequest to
 * Sprite_ImageLoadedProcess, while those of Sprite_AddExt go through a request in the texture load
 * manager. After a refill the slot's index and name are written back, and instance bounds are
 * refreshed where instances may already use the sprite.
 */
#include "core/services/SpriteLoading.h"

#include "core/instances/InstanceSprite.h"
#include "graphics/bitmaps/TBitmap.h"
#include "data/files/LoadSave.h"
#include "graphics/textures/TextureLoadManager.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/SpriteImageLoad.h"
#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"
#include "network/http/HttpRequest.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <strings.h>
#include <string>

namespace {

// The async event subtype of a finished image load.
constexpr int32_t kImageLoadedEvent = 60;
// Both go out as "status" in the image-loaded event: this one when neither the save area nor the
// game has the file, the next when a load could not begin.
constexpr int32_t kStatusNotFound = -3;
constexpr int32_t kStatusNotStarted = -4;
constexpr size_t kPathCapacity = 4096;

bool IsUrl(const char* name) { return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0; }

// Vector sprite files end in ".tvs", in any case.
bool IsVectorFile(const char* name) {
    const size_t length = std::strlen(name);
    // The length test keeps the pointer from stepping before the start of a name shorter than four
    // characters.
    return length >= 4 && strcasecmp(name + length - 4, ".tvs") == 0;
}

// What travels with a sprite's download.
struct SpriteHttpRequest {
    // The sprite is carried by index, not by pointer, and looked up again when the response comes,
    // as it may be gone by then.
    int32_t index, frames, originX, originY;
    uint32_t flags;
};
// Separate bits, so they add up: precise with smooth is 1 + 4 = 5. Sprite_CreateForExtension takes
// the same bits as a plain number.
constexpr uint32_t kFlagPrecise = 1, kFlagRemoveBackground = 2, kFlagSmooth = 4, kFlagPreload = 8;

uint32_t Flags(bool precise, bool removeBackground, bool smooth, bool preload) {
    return (precise ? kFlagPrecise : 0) | (removeBackground ? kFlagRemoveBackground : 0) | (smooth ? kFlagSmooth : 0) |
           (preload ? kFlagPreload : 0);
}

// The slot's own index and name, which a load that refills the sprite clears.
void RestoreIdentity(int32_t index) {
    // The slot must hold a sprite, since the pointer is used unchecked.
    CSprite* sprite = Sprite_Get(index);
    sprite->index = index;
    sprite->name = Sprite_GetName(index);
}

// The path a name is read from: the save area's copy first, then the game's; empty when neither has it.
std::string ResolveName(const char* name) {
    char path[kPathCapacity];
    // A save-area copy whose path fails to resolve, or resolves to nothing, falls through to the
    // game's copy.
    if (LoadSave_SaveFileExists(name) && LoadSave_ResolveSavePath(path, sizeof path, name) == 0 && *path) return path;
    if (LoadSave_BundleFileExists(name) && LoadSave_ResolveBundlePath(path, sizeof path, name) == 0 && *path) return path;
    return {};
}

void StartDownload(const char* url, int32_t index, int32_t frames, int32_t originX, int32_t originY, uint32_t flags) {
    auto* record = new SpriteHttpRequest{index, frames, originX, originY, flags};
    // Once the download starts, the cleanup callback frees the record. A negative answer means it
    // did not start, so the record is freed here.
    if (HTTP_StartGet(url, 5, Sprite_ImageLoadedProcess, Sprite_ImageLoadedCleanup, record) < 0) delete record;
}

// The image-loaded event of a load that could not start.
void PostFailure(const char* name, int32_t status) {
    // The id is -1 because the caller gives the slot back, and http_status is 0 because no
    // response was received.
    Async_PostMapEvent(DS_CreateMapFromPairs(4, "filename", 0.0, name, "id", -1.0, nullptr, "http_status", 0.0, nullptr,
                                             "status", double(status), nullptr),
                       kImageLoadedEvent);
}

// A download for a background load: the bytes go to its request, which the texture load manager
// reports on; the HTTP layer posts nothing.
int32_t OnHttpImage(HTTP_REQ_CONTEXT* response, void* record, int32_t* mapId) {
    *mapId = -1;
    // Taken before the lookup and held until the return, so the request is found and filled under
    // the manager's mutex.
    MutexLock lock(g_TextureLoadManager ? g_TextureLoadManager->GetMutex() : nullptr);
    ImageLoadRequest* request = g_TextureLoadManager ? g_TextureLoadManager->FindImageRequest(*static_cast<int32_t*>(record)) : nullptr;
    // The record holds an id, so a request that has gone in the meantime is just not found and the
    // bytes are dropped.
    if (!request) return -1;
    // The sprite may have been deleted during the download; that counts as a failed read, like an
    // empty body or a status other than 200.
    if (response->httpStatus == 200 && response->bytesReceived > 0 && Sprite_Exists(request->sprite)) {
        // The bytes are copied so that the request has a buffer of its own, apart from the
        // response's.
        request->data = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(response->bytesReceived), __FILE__, __LINE__, false));
        std::memcpy(request->data, response->buffer, size_t(response->bytesReceived));
        request->size = response->bytesReceived;
        Sprite_DecodeImageRequest(request);
    } else {
        request->httpStatus = response->httpStatus;
        request->state = IMAGE_REQUEST_READ_FAILED;
    }
    return -1;
}

// Frees the id that Sprite_AddExt allocated for OnHttpImage.
void DeleteRequestId(HTTP_REQ_CONTEXT* response) { delete static_cast<int32_t*>(response->userData); }

}  // namespace

// For a URL the index comes back while the sprite is still empty, and Sprite_ImageLoadedProcess
// fills it later. A file is loaded before the return, and -1 means a null name or a failed load.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool removeBackground, bool smooth, int32_t xOrigin,
                   int32_t yOrigin) {
    if (!name) return -1;
    const int32_t index = Sprite_AddEmpty();
    if (IsUrl(name)) {
        StartDownload(name, index, frames, xOrigin, yOrigin, Flags(precise, removeBackground, smooth, false));
        return index;
    }
    const std::string path = ResolveName(name);
    CSprite* sprite = Sprite_Get(index);
    // The loader is chosen by the name as given, not by the resolved path.
    const bool loaded = !path.empty() && (IsVectorFile(name) ? sprite->LoadVectorFile(path.c_str(), xOrigin, yOrigin)
                                                             : sprite->LoadFromFile(path.c_str(), frames, precise,
                                                                                    removeBackground, smooth, xOrigin,
                                                                                    yOrigin, !removeBackground));
    if (!loaded) {
        // The slot was taken before the load was tried, so without this an empty sprite would stay
        // in the table.
        Sprite_GiveBackSlot(index);
        return -1;
    }
    RestoreIdentity(index);
    return index;
}

// Apart from a null name, each path that answers -1 also posts an image-loaded event with the
// reason.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch) {
    if (!name) return -1;
    const int32_t index = Sprite_AddEmpty();
    // Only 0 becomes 1; other counts pass through as given.
    const int32_t frameCount = frames == 0 ? 1 : frames;
    if (IsUrl(name) && g_TextureLoadManager) {
        auto* request = new ImageLoadRequest;
        ImageLoadRequest_Init(request, name, index, frameCount, xOrigin, yOrigin, prefetch);
        // Copied before the request is handed to the manager, after which this function no longer
        // touches it.
        const int32_t id = request->id;
        g_TextureLoadManager->ProcessImageRequest(request, true);
        auto* record = new int32_t(id);
        if (HTTP_StartGet(name, 5, OnHttpImage, DeleteRequestId, record) < 0) delete record;
        return index;
    }
    // Kept for the asynchronous load below, whose last argument tells whether the file comes from
    // outside the save area.
    const bool inSaveArea = LoadSave_SaveFileExists(name);
    if (!IsUrl(name) && !inSaveArea && !LoadSave_BundleFileExists(name)) {
        PostFailure(name, kStatusNotFound);
        Sprite_GiveBackSlot(index);
        return -1;
    }
    // Vector files are loaded before the return, and success posts no event here.
    if (IsVectorFile(name)) {
        const std::string path = ResolveName(name);
        if (path.empty() || !Sprite_Get(index)->LoadVectorFile(path.c_str(), xOrigin, yOrigin)) {
            PostFailure(name, kStatusNotStarted);
            Sprite_GiveBackSlot(index);
            return -1;
        }
        RestoreIdentity(index);
        return index;
    }
    // A URL gets this far only without a texture load manager, and is reported as not started
    // rather than not found.
    if (IsUrl(name) || !Sprite_Get(index)->LoadFromFileAsync(name, frameCount, xOrigin, yOrigin, prefetch, !inSaveArea)) {
        PostFailure(name, kStatusNotStarted);
        Sprite_GiveBackSlot(index);
        return -1;
    }
    return index;
}

// Works on an existing slot, which is kept when the load fails. For a URL, false only means that
// the new image is not there yet; the image-loaded event tells the outcome.
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBackground, bool smooth,
                    int32_t xOrigin, int32_t yOrigin) {
    CSprite* sprite = Sprite_Get(index);
    if (!sprite || !name) return false;
    if (IsUrl(name)) {
        StartDownload(name, index, frames, xOrigin, yOrigin, Flags(precise, removeBackground, smooth, true));
        return false;
    }
    const std::string path = ResolveName(name);
    if (path.empty()) return false;
    const bool loaded =
        sprite->LoadFromFile(path.c_str(), frames, precise, removeBackground, smooth, xOrigin, yOrigin, !removeBackground);
    // Done whether or not the load succeeded, since the load may already have cleared the index
    // and name.
    RestoreIdentity(index);
    Instance_RefreshSpriteBounds(index);
    return loaded;
}

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (!source) return -1;
    const int32_t copyIndex = Sprite_AddEmpty();
    CSprite* copy = Sprite_Get(copyIndex);
    copy->Assign(*source);
    copy->KeepFramesAsBitmaps();
    // Assign works from the source sprite, so the copy's own index and name are put in afterwards.
    RestoreIdentity(copyIndex);
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    CSprite* target = Sprite_Get(destination);
    const CSprite* from = Sprite_Get(source);
    if (!target || !from) return false;
    target->Assign(*from);
    RestoreIdentity(destination);
    // Instances may already use the destination, unlike the new index that Sprite_Duplicate makes.
    Instance_RefreshSpriteBounds(destination);
    return true;
}

// Neither pointer may be null, and destination->index must be right because it picks the instances
// to refresh.
void Sprite_AddFromSprite(CSprite* destination, const CSprite* source) {
    destination->AddFromSprite(*source);
    Instance_RefreshSpriteBounds(destination->index);
}

void Sprite_AddBitmapFrame(CSprite* sprite, TBitmap* bitmap, bool removeBackground, bool smooth) {
    sprite->AddFromBitmap(bitmap, removeBackground, smooth, !removeBackground);
    Instance_RefreshSpriteBounds(sprite->index);
}

void Sprite_SetFromBitmap(CSprite* sprite, TBitmap* bitmap, bool removeBackground, bool smooth, int32_t xOrigin,
                          int32_t yOrigin) {
    sprite->SetFromBitmap(bitmap, true, removeBackground, smooth, true, xOrigin, yOrigin, !removeBackground);
    // Set after the bitmap is loaded, so that this value is the one that stays.
    sprite->collisionClip = true;
    Instance_RefreshSpriteBounds(sprite->index);
}

void Sprite_SetAlphaFromSprite(CSprite* destination, const CSprite* source) {
    destination->SetAlphaFromSprite(*source);
}

// Finishes a plain download. The event map is built before any check, so scripts hear of failures
// too. Its "status" goes by the byte count alone: a 404 answer with a 512-byte page gives status 0
// and http_status 404, and the sprite is left as it was.
int32_t Sprite_ImageLoadedProcess(HTTP_REQ_CONTEXT* response, void* record, int32_t* mapId) {
    const auto* request = static_cast<const SpriteHttpRequest*>(record);
    const int32_t status = response->httpStatus;
    const int32_t size = response->bytesReceived;
    *mapId = DS_CreateMapFromPairs(4, "filename", 0.0, response->url, "id", double(request->index), nullptr, "http_status",
                                   double(status), nullptr, "status", size > 0 ? 0.0 : -1.0, nullptr);
    CSprite* sprite = Sprite_Get(request->index);
    if (status != 200 || size <= 0 || !sprite) return kImageLoadedEvent;
    const uint32_t flags = request->flags;
    // A failed decode is logged, but the index, name and bounds are still brought up to date and
    // the event still goes out.
    if (!sprite->LoadFromEncoded(response->buffer, size, request->frames, flags & kFlagPrecise,
                                 flags & kFlagRemoveBackground, flags & kFlagSmooth, request->originX, request->originY,
                                 !(flags & kFlagRemoveBackground)))
        g_DebugConsole->Output("Failed to decode data in Sprite_Add %s\n", response->url);
    RestoreIdentity(request->index);
    Instance_RefreshSpriteBounds(request->index);
    return kImageLoadedEvent;
}

// Belongs with Sprite_ImageLoadedProcess: userData must be a SpriteHttpRequest, which is freed
// here.
void Sprite_ImageLoadedCleanup(HTTP_REQ_CONTEXT* response) { Sprite_DeleteHttpRequest(response->userData); }

// Takes a slot and returns the record that Sprite_ImageLoadedProcess expects, as an untyped
// pointer. The caller owns it until it is freed through Sprite_DeleteHttpRequest; index may be
// null.
void* Sprite_CreateForExtension(int32_t* index, int32_t xOrigin, int32_t yOrigin, int32_t frames, int32_t flags) {
    const int32_t added = Sprite_AddEmpty();
    if (index) *index = added;
    return new SpriteHttpRequest{added, frames, xOrigin, yOrigin, uint32_t(flags)};
}

// The record's type is known only in this file, so outside holders free it through here; null does
// nothing.
void Sprite_DeleteHttpRequest(void* record) { delete static_cast<SpriteHttpRequest*>(record); }
