/*
 * Loads the textures of on-demand groups and the images of sprite load requests step by step,
 * through request objects that carry a state. Update moves the queued requests on, deletes the
 * finished ones and posts the events gathered from image requests; worker callbacks deliver file
 * bytes and decoded pixels by request id. A group request starts one request per texture, then
 * waits for the group's flags, which ending texture requests recompute. Synchronous texture and
 * group requests run through the same state machine in a loop and never enter the lists. One mutex
 * guards the lists and must allow the same thread to take it again.
 */
#include "graphics/textures/TextureLoadManager.h"

#include "data/files/LoadSave.h"
#include "data/structures/DSMapServices.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/images/ImageDecodeJobs.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureTable.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/SkeletonLoadAsync.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

TextureLoadManager* g_TextureLoadManager = nullptr;

namespace {

// The async event subtype of a finished image load, and the statuses it reports.
constexpr int32_t kImageLoadedEvent = 60;
constexpr int32_t kStatusBuilt = 0;
constexpr int32_t kStatusCancelled = -2;
constexpr int32_t kStatusNothingToBuild = -3;
constexpr int32_t kStatusReadFailed = -4;
constexpr int32_t kStatusDecodeFailed = -5;
constexpr int32_t kStatusBuildFailed = -6;
// External page names are made into a buffer of this size; a longer name is a failed read.
constexpr size_t kFileNameCapacity = 260;

// A borrowed device record does not count: such a texture still gets its own file read, and
// CreateDeviceRecord then clears the mark.
bool Ready(const Texture* texture) { return texture->device && !texture->borrowed; }

// The request owns its file name, file bytes and pixels, so a buffer handed on must be cleared
// from it first or it would be released twice.
void FreeTextureRequest(TextureRequest* request) {
    MemoryManager_Free(request->fileName);
    MemoryManager_Free(request->data);
    MemoryManager_Free(request->pixels);
    delete request;
}

void FreeData(TextureRequest* request) {
    MemoryManager_Free(request->data);
    request->data = nullptr;
    request->size = 0;
}

void FreePixels(TextureRequest* request) {
    MemoryManager_Free(request->pixels);
    request->pixels = nullptr;
}

// A request that cannot have its file: its texture is marked as failed.
void FailFile(TextureRequest* request) {
    // This mark is what lets TextureGroup_UpdateStatus flag the group as failed, on which a
    // waiting group request gives up.
    if (request->record) request->record->loadFailed = -1;
    request->state = TEXTURE_REQUEST_FILE_FAILED;
}

// The state after the texture turned out to be ready.
int32_t ReadyState(const TextureRequest* request) {
    return request->prefetch ? TEXTURE_REQUEST_TO_FETCH : TEXTURE_REQUEST_LOADED;
}

// Cancelled, gone or already ready: the shared head of the states that hold bytes. True when it
// moved the request on.
bool SettleEarly(TextureRequest* request) {
    // Cancellation is tested first so that a cancelled request does not go on to fetch. Without a
    // texture the buffers stay with the request and go when it is freed.
    if (request->cancelled) {
        FreeData(request);
        FreePixels(request);
        request->state = TEXTURE_REQUEST_CANCELLED;
    } else if (!request->record) {
        request->state = TEXTURE_REQUEST_NO_TEXTURE;
    } else if (Ready(request->record)) {
        FreeData(request);
        FreePixels(request);
        request->state = ReadyState(request);
    } else {
        return false;
    }
    return true;
}

// The request's id, not its address, travels in the pointer-sized user data, so a read that ends
// after its request was deleted finds nothing and only frees the bytes.
void OnBundleFileRead(char* block, int size, void* userData) {
    Texture_OnFileRead(reinterpret_cast<uint8_t*>(block), size, int32_t(reinterpret_cast<intptr_t>(userData)));
}

void OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t userValue) {
    Texture_OnImageDecoded(pixels, width, height, int32_t(userValue));
}

using DecodeStarter = bool (*)(const uint8_t*, int32_t, ImageDecodeCallback, uint64_t, int32_t, uint8_t);

DecodeStarter StarterOf(ImageKind kind) {
    switch (kind) {
    case ImageKind::Png: return PNG_DecodeAsync;
    case ImageKind::Qoi: return QOI_DecodeAsync;
    case ImageKind::Gif: return GIF_DecodeAsync;
    case ImageKind::Jpeg: return JPEG_DecodeAsync;
    case ImageKind::Unknown: break;
    }
    return nullptr;
}

// Depends on the numeric order of the states: those from TEXTURE_REQUEST_NO_TEXTURE up count as
// ends.
bool TextureStepHandlesEnd(int32_t state) {
    return state == TEXTURE_REQUEST_LOADED || state == TEXTURE_REQUEST_CANCELLED || state >= TEXTURE_REQUEST_NO_TEXTURE;
}

template <typename T>
T* FindById(const std::vector<T*>& list, int32_t id) {
    for (T* request : list)
        if (request->id == id) return request;
    return nullptr;
}

}  // namespace

// Frees what the lists still own without locking, so no worker may be delivering a result by then.
// The mutex goes last, and only if Init created it.
TextureLoadManager::~TextureLoadManager() {
    for (TextureRequest* request : textureRequests_) FreeTextureRequest(request);
    for (ImageLoadRequest* request : imageRequests_) {
        ImageLoadRequest_Free(request);
        delete request;
    }
    for (GroupRequest* request : groupRequests_) delete request;
    if (initialised_) Mutex_Destroy(&mutex_);
}

void TextureLoadManager::Init() {
    if (initialised_ || mutex_.section) return;
    Mutex_Create(&mutex_, "TextureLoadMutex");
    initialised_ = true;
}

// Hands out the counter's value and advances it. After 2147483647 it goes back to 0 instead of
// overflowing, which keeps ids clear of the -1 that FindGroupRequest returns for none.
int32_t TextureLoadManager::NextId(int32_t* counter) {
    const int32_t id = *counter;
    *counter = id == INT32_MAX ? 0 : id + 1;
    return id;
}

// Texture requests go before group requests, so a texture request that ends here updates its
// group's flags in time for the group's step in the same call. The lock is dropped between the
// passes.
void TextureLoadManager::Update() {
    MutexLock textures(&mutex_);
    // Indexes, not iterators: a step may append to its own list, and what it appends waits for the
    // next frame.
    for (size_t i = 0, n = textureRequests_.size(); i < n; ++i) StepTexture(textureRequests_[i], true);
    std::erase_if(textureRequests_, [](TextureRequest* request) {
        if (request->state != TEXTURE_REQUEST_FINISHED) return false;
        FreeTextureRequest(request);
        return true;
    });
    textures.MutexLock_Release();

    MutexLock images(&mutex_);
    for (size_t i = 0, n = imageRequests_.size(); i < n; ++i) ProcessImageRequest(imageRequests_[i], true);
    std::erase_if(imageRequests_, [](ImageLoadRequest* request) {
        if (request->state != IMAGE_REQUEST_FINISHED) return false;
        ImageLoadRequest_Free(request);
        delete request;
        return true;
    });
    images.MutexLock_Release();
    // The async list and the data structures have locks of their own, which their users may hold
    // while they take this one: events are posted only once this one is free.
    PostPendingEvents();

    MutexLock groups(&mutex_);
    for (size_t i = 0, n = groupRequests_.size(); i < n; ++i) StepGroup(groupRequests_[i], true);
    std::erase_if(groupRequests_, [](GroupRequest* request) {
        if (request->state != GROUP_REQUEST_FINISHED) return false;
        delete request;
        return true;
    });
}

// Returns true only when a synchronous load has left the group loaded, and fetched if asked. A
// group that was ready beforehand, one already queued and an asynchronous start all give false.
bool TextureLoadManager::LoadGroup(int32_t index, bool prefetch, bool asynchronous) {
    const TextureGroup* group = TextureGroup_Get(index);
    if (!group) {
        g_DebugConsole->Output("TextureLoadManager::LoadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loaded && (!prefetch || group->fetched)) return false;
    if (FindGroupRequest(index, prefetch) >= 0) return false;
    auto* request = new GroupRequest;
    request->id = NextGroupId();
    request->group = index;
    request->prefetch = prefetch;
    ProcessGroupRequest(request, asynchronous);
    if (asynchronous) return false;
    delete request;
    return group->loaded && (!prefetch || group->fetched);
}

bool TextureLoadManager::UnloadGroup(int32_t index) {
    TextureGroup* group = TextureGroup_Get(index);
    if (!group) {
        g_DebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group with index %d not found\n", index);
        return false;
    }
    if (group->loadType == TEXTURE_GROUP_IN_FILE) {
        g_DebugConsole->Output("TextureLoadManager::UnloadGroup(): Texture group %s is in WAD and can't be unloaded\n",
                               group->name ? group->name : "");
        return false;
    }
    // Comes before the textures are freed, so that a queued texture request does not load them
    // again afterwards.
    CancelGroupRequests(index, true);
    // The batch may still hold vertices that draw from these textures.
    GR_VertexBuilder_Flush();
    for (int32_t texture : group->textures)
        if (GR_Texture_Get_If_Exists(texture)) GR_Texture_Free(texture);
    TextureGroup_UpdateStatus(index);
    return true;
}

// Asynchronously this runs a single step and leaves the rest to Update. Synchronously it loops
// until an end state has been handled or the request would have to wait for a worker; the caller
// still owns the request then and frees it.
bool TextureLoadManager::ProcessTextureRequest(TextureRequest* request, bool asynchronous) {
    if (asynchronous) {
        const int32_t before = request->state;
        StepTexture(request, true);
        return (before == TEXTURE_REQUEST_LOADED || before == TEXTURE_REQUEST_CANCELLED) && request->record;
    }
    bool loaded = false;
    while (request->state != TEXTURE_REQUEST_FINISHED) {
        const int32_t before = request->state;
        // Nothing moves a synchronous request out of the states that wait for a worker.
        if (before == TEXTURE_REQUEST_READING || before == TEXTURE_REQUEST_DECODING) break;
        StepTexture(request, false);
        // The step has just overwritten the end state with TEXTURE_REQUEST_FINISHED, so the
        // outcome is read from the state before it.
        if (TextureStepHandlesEnd(before)) {
            loaded = (before == TEXTURE_REQUEST_LOADED || before == TEXTURE_REQUEST_CANCELLED) && request->record;
            break;
        }
    }
    return loaded;
}

// An asynchronous prefetch of a bundled file normally goes through new, to read, reading, to
// decode, decoding, decoded, loaded and finished. Without prefetch the read leads to the create
// state instead, and a synchronous prefetch goes from create to fetch to loaded.
void TextureLoadManager::StepTexture(TextureRequest* request, bool asynchronous) {
    switch (request->state) {
    case TEXTURE_REQUEST_NEW: {
        request->record = request->texture >= 0 && request->texture < g_Textures.count
                              ? g_Textures.slots[request->texture]
                              : nullptr;
        request->state = request->record ? TEXTURE_REQUEST_TO_READ : TEXTURE_REQUEST_NO_TEXTURE;
        // From here the list owns an asynchronous request, even one without a texture: Update runs
        // it to its end and frees it.
        if (asynchronous) {
            MutexLock lock(&mutex_);
            textureRequests_.push_back(request);
        }
        return;
    }
    case TEXTURE_REQUEST_TO_READ:
        if (request->cancelled) {
            request->state = TEXTURE_REQUEST_CANCELLED;
        } else if (!request->record) {
            request->state = TEXTURE_REQUEST_NO_TEXTURE;
        } else if (Ready(request->record)) {
            request->state = ReadyState(request);
        } else {
            ReadTextureFile(request, asynchronous);
        }
        return;
    case TEXTURE_REQUEST_TO_DECODE:
        if (SettleEarly(request)) return;
        if (!request->data || !request->size) {
            FailFile(request);
            return;
        }
        StartTextureDecode(request);
        return;
    case TEXTURE_REQUEST_TO_CREATE:
    case TEXTURE_REQUEST_DECODED:
        // Another request may have made the device record during the decode. This one then ends as
        // loaded, while SettleEarly would send a prefetch on to the fetch state.
        if (request->state == TEXTURE_REQUEST_DECODED && !request->cancelled && request->record &&
            Ready(request->record)) {
            FreeData(request);
            FreePixels(request);
            request->state = TEXTURE_REQUEST_LOADED;
            return;
        }
        if (SettleEarly(request)) return;
        // Decoded pixels alone are not enough: the device record is made from the encoded bytes,
        // and the pixels are only uploaded into it.
        if (!request->data || !request->size) {
            FreePixels(request);
            FailFile(request);
            return;
        }
        CreateDeviceRecord(request);
        return;
    case TEXTURE_REQUEST_TO_FETCH:
        // Checked again because the texture may have lost its device record since the step that
        // chose this state.
        if (!request->cancelled && request->record && Ready(request->record))
            GR_D3D_Prefetch_Texture(request->record->device);
        request->state = request->cancelled ? TEXTURE_REQUEST_CANCELLED : TEXTURE_REQUEST_LOADED;
        return;
    case TEXTURE_REQUEST_LOADED:
    case TEXTURE_REQUEST_CANCELLED:
    case TEXTURE_REQUEST_NO_TEXTURE:
    case TEXTURE_REQUEST_FILE_FAILED:
    case TEXTURE_REQUEST_DECODE_FAILED:
        // Good and bad endings alike recompute the group's flags; this is how a waiting group
        // request learns of them.
        if (request->record) TextureGroup_UpdateStatus(request->record->group);
        request->state = TEXTURE_REQUEST_FINISHED;
        return;
    default:  // reading, decoding: a worker moves it on; finished: Update deletes it
        return;
    }
}

void TextureLoadManager::ReadTextureFile(TextureRequest* request, bool asynchronous) {
    char name[kFileNameCapacity];
    if (!TextureGroup_PageFileName(request->record, name, sizeof name)) {
        FailFile(request);
        return;
    }
    MemoryManager_Free(request->fileName);
    request->fileName = MemoryManager_StrDup(name, __FILE__, __LINE__);
    int size = 0;
    char* bytes = nullptr;
    // A file in the save area wins over the bundled one and is read at once, even for an
    // asynchronous request; only the bundle read can be left to a callback.
    if (LoadSave_SaveFileExists(name)) {
        bytes = LoadSave_ReadSaveFile(name, &size);
    } else if (asynchronous) {
        // The state goes first: the read may finish before the job call returns.
        request->state = TEXTURE_REQUEST_READING;
        if (!LoadSave_ReadBundleFileAsync(name, OnBundleFileRead, reinterpret_cast<void*>(intptr_t(request->id))))
            FailFile(request);
        return;
    } else {
        bytes = LoadSave_ReadBundleFile(name, &size);
    }
    if (!bytes) {
        FailFile(request);
        return;
    }
    request->data = reinterpret_cast<uint8_t*>(bytes);
    request->size = size;
    request->state = asynchronous && request->prefetch ? TEXTURE_REQUEST_TO_DECODE : TEXTURE_REQUEST_TO_CREATE;
}

// The request keeps its bytes throughout: while it is decoding, StepTexture leaves it alone even
// if cancelled, and CreateDeviceRecord needs them afterwards. An image kind without a decoder goes
// straight to the create state.
void TextureLoadManager::StartTextureDecode(TextureRequest* request) {
    uint32_t magic = 0;
    if (request->size >= 4) std::memcpy(&magic, request->data, 4);
    const DecodeStarter start = StarterOf(Image_KindOf(magic));
    // The state goes first: the decode may finish before the job call returns.
    request->state = TEXTURE_REQUEST_DECODING;
    if (!start || !start(request->data, request->size, OnPageDecoded, uint64_t(uint32_t(request->id)), -1, 1))
        request->state = TEXTURE_REQUEST_TO_CREATE;
}

void TextureLoadManager::CreateDeviceRecord(TextureRequest* request) {
    g_DebugConsole->Output("Loaded texture - %s - %d(%08x)\n", request->fileName ? request->fileName : "", request->size,
                           uint32_t(request->size));
    TextureInfo info{};
    DeviceTexture* device = GR_D3D_Create_Texture_From_Image(request->data, request->size, &info, false);
    if (!device) {
        // Bytes that are no known image: the texture cannot be loaded from this file.
        FreeData(request);
        FreePixels(request);
        FailFile(request);
        return;
    }
    request->data = nullptr;  // the device record keeps the image
    request->size = 0;
    Texture* record = request->record;
    device->textureId = request->texture;
    record->device = device;
    record->borrowed = 0;
    record->width = record->textureWidth = int16_t(uint16_t(info.width & 0xffff));
    record->height = record->textureHeight = int16_t(uint16_t(info.height & 0xffff));
    // The size of one texel in texture coordinates: a width of 2048 gives 1/2048, about 0.000488.
    // A zero size gives 1 instead of a division by zero.
    record->texelWidth = info.width ? 1.0f / float(info.width) : 1.0f;
    record->texelHeight = info.height ? 1.0f / float(info.height) : 1.0f;
    // The state still tells which way the request came: pixels decoded by a worker are uploaded
    // now, so the fetch state is skipped.
    if (request->state == TEXTURE_REQUEST_DECODED) {
        if (request->pixels) GR_D3D_Upload_Texture(device, request->pixels, request->pixelWidth, request->pixelHeight);
        FreePixels(request);
        request->state = TEXTURE_REQUEST_LOADED;
        return;
    }
    request->state = ReadyState(request);
}

// Synchronously the request runs to its end here, normally through new, waiting, done and
// finished. Bad endings turn into finished as well, so a failure or a missing group has to be
// caught on the way.
bool TextureLoadManager::ProcessGroupRequest(GroupRequest* request, bool asynchronous) {
    if (asynchronous) {
        StepGroup(request, true);
        return request->state != GROUP_REQUEST_NO_GROUP && request->state != GROUP_REQUEST_FAILED;
    }
    bool ended = true;
    while (request->state != GROUP_REQUEST_FINISHED) {
        const int32_t before = request->state;
        StepGroup(request, false);
        // Every texture request has run to its end: a group still neither loaded nor failed
        // never will be.
        if (before == GROUP_REQUEST_WAITING && request->state == GROUP_REQUEST_WAITING)
            request->state = GROUP_REQUEST_FAILED;
        if (request->state == GROUP_REQUEST_NO_GROUP || request->state == GROUP_REQUEST_FAILED) ended = false;
    }
    return ended;
}

void TextureLoadManager::StepGroup(GroupRequest* request, bool asynchronous) {
    const TextureGroup* group = TextureGroup_Get(request->group);
    switch (request->state) {
    case GROUP_REQUEST_NEW:
        if (group) {
            // A copy: a texture request's end may change nothing in the list, but the list is
            // the group table's.
            const std::vector<int32_t> textures = group->textures;
            for (int32_t texture : textures) {
                if (texture < 0 || texture >= g_Textures.count) continue;
                auto* textureRequest = new TextureRequest;
                textureRequest->id = NextTextureId();
                textureRequest->texture = texture;
                textureRequest->prefetch = request->prefetch;
                ProcessTextureRequest(textureRequest, asynchronous);
                // In asynchronous mode textureRequests_ owns the request; otherwise no list knows
                // it and it is freed here.
                if (!asynchronous) FreeTextureRequest(textureRequest);
            }
            request->state = GROUP_REQUEST_WAITING;
        } else {
            request->state = GROUP_REQUEST_NO_GROUP;
        }
        // Even a request without a group is queued, so that Update can finish and delete it.
        if (asynchronous) {
            MutexLock lock(&mutex_);
            groupRequests_.push_back(request);
        }
        return;
    case GROUP_REQUEST_WAITING:
        // Cancellation comes first, and a failure ends the wait even if other textures of the
        // group are still loading; their requests carry on by themselves.
        if (request->cancelled)
            request->state = GROUP_REQUEST_CANCELLED;
        else if (!group)
            request->state = GROUP_REQUEST_NO_GROUP;
        else if (group->failed)
            request->state = GROUP_REQUEST_FAILED;
        else if (group->loaded && (!request->prefetch || group->fetched))
            request->state = GROUP_REQUEST_DONE;
        return;
    case GROUP_REQUEST_DONE:
    case GROUP_REQUEST_CANCELLED:
    case GROUP_REQUEST_NO_GROUP:
    case GROUP_REQUEST_FAILED:
        request->state = GROUP_REQUEST_FINISHED;
        return;
    default:
        return;
    }
}

// Runs one step of an image request, whose first step queues it for Update. The result is true
// only in the step that reports the image as built or cancelled.
bool TextureLoadManager::ProcessImageRequest(ImageLoadRequest* request, bool) {
    const auto report = [&](int32_t status, int32_t next) {
        PostImageEvent(request, status);
        request->state = next;
    };
    switch (request->state.load()) {
    case IMAGE_REQUEST_NEW: {
        // Set before the request is queued, so that Update cannot meet it in the new state and
        // queue it again.
        request->state = IMAGE_REQUEST_LOADING;
        MutexLock lock(&mutex_);
        imageRequests_.push_back(request);
        return false;
    }
    case IMAGE_REQUEST_READ_PAGES:
    case IMAGE_REQUEST_DECODE_PAGES: {
        // Only skeletons have pages to read and decode.
        MutexLock lock(&mutex_);
        if (request->cancelled)
            request->state = IMAGE_REQUEST_CANCELLED;
        else if (request->state == IMAGE_REQUEST_READ_PAGES)
            Skeleton_ReadRequestPages(request);
        else
            Skeleton_DecodeRequestPages(request);
        return false;
    }
    case IMAGE_REQUEST_BUILD: {
        if (request->cancelled) {
            request->state = IMAGE_REQUEST_CANCELLED;
            return false;
        }
        // Looked up only now, because the sprite may have been deleted while the image loaded.
        CSprite* sprite = Sprite_Get(request->sprite);
        if (!sprite)
            request->state = IMAGE_REQUEST_NOTHING_TO_BUILD;
        else
            request->state = sprite->LoadFromImageRequest(request) ? IMAGE_REQUEST_BUILT : IMAGE_REQUEST_BUILD_FAILED;
        return false;
    }
    case IMAGE_REQUEST_BUILT:
        report(kStatusBuilt, IMAGE_REQUEST_FINISHED);
        request->handedOver = true;
        return true;
    case IMAGE_REQUEST_CANCELLED:
        report(kStatusCancelled, IMAGE_REQUEST_FINISHED);
        return true;
    // These failures pass through a reported state and finish one step later, while built and
    // cancelled requests finish in the step that reports them.
    case IMAGE_REQUEST_NOTHING_TO_BUILD: report(kStatusNothingToBuild, IMAGE_REQUEST_REPORTED); return false;
    case IMAGE_REQUEST_READ_FAILED: report(kStatusReadFailed, IMAGE_REQUEST_REPORTED); return false;
    case IMAGE_REQUEST_DECODE_FAILED: report(kStatusDecodeFailed, IMAGE_REQUEST_REPORTED); return false;
    case IMAGE_REQUEST_BUILD_FAILED: report(kStatusBuildFailed, IMAGE_REQUEST_REPORTED); return false;
    case IMAGE_REQUEST_REPORTED:
        request->state = IMAGE_REQUEST_FINISHED;
        return false;
    default:  // loading and the page waits: callbacks move it on; finished: Update deletes it
        return false;
    }
}

// The values are copied because Update may delete the request before PostPendingEvents runs. A
// missing file name becomes an empty text.
void TextureLoadManager::PostImageEvent(const ImageLoadRequest* request, int32_t status) {
    pendingEvents_.push_back({request->fileName ? request->fileName : "", request->sprite, request->httpStatus, status});
}

void TextureLoadManager::PostPendingEvents() {
    // The queue is swapped for an empty one first, so an event added while posting goes to the
    // next round and does not disturb this loop.
    for (const ImageEvent& event : std::exchange(pendingEvents_, {})) {
        const int32_t map = DS_CreateMapFromPairs(4, "filename", 0.0, event.fileName.c_str(), "id", double(event.sprite),
                                                  nullptr, "http_status", double(event.httpStatus), nullptr, "status",
                                                  double(event.status), nullptr);
        Async_PostMapEvent(map, kImageLoadedEvent);
    }
}

void TextureLoadManager::RequestTexture(int32_t texture, bool synchronous) {
    {
        MutexLock lock(&mutex_);
        // A queued prefetch for the same texture is enough, so no second one is made. A request
        // without prefetch does not count, since it would not fetch.
        for (const TextureRequest* request : textureRequests_)
            if (request->texture == texture && request->prefetch && request->id >= 0) return;
    }
    auto* request = new TextureRequest;
    request->id = NextTextureId();
    request->texture = texture;
    request->prefetch = true;
    const bool asynchronous = !synchronous && async;
    ProcessTextureRequest(request, asynchronous);
    if (!asynchronous) FreeTextureRequest(request);
}

// Unlike LoadGroup, this does not look at the group's flags: textures that are already ready skip
// the file read one by one, when their own requests reach that state.
void TextureLoadManager::RequestGroup(int32_t group, bool synchronous) {
    {
        MutexLock lock(&mutex_);
        for (const GroupRequest* request : groupRequests_)
            if (request->group == group && request->prefetch && request->id >= 0) return;
    }
    auto* request = new GroupRequest;
    request->id = NextGroupId();
    request->group = group;
    request->prefetch = true;
    const bool asynchronous = !synchronous && async;
    ProcessGroupRequest(request, asynchronous);
    if (!asynchronous) delete request;
}

// The lock covers only the search. A worker callback has to hold the mutex around both the call
// and its use of the result, or Update could free the request meanwhile.
TextureRequest* TextureLoadManager::FindTextureRequest(int32_t id) {
    MutexLock lock(&mutex_);
    return FindById(textureRequests_, id);
}

ImageLoadRequest* TextureLoadManager::FindImageRequest(int32_t id) {
    MutexLock lock(&mutex_);
    return FindById(imageRequests_, id);
}

// Gives the id of the first match, or -1. Cancelled and ending requests match too until Update
// removes them.
int32_t TextureLoadManager::FindGroupRequest(int32_t group, bool prefetch) {
    MutexLock lock(&mutex_);
    for (const GroupRequest* request : groupRequests_)
        if (request->group == group && (!prefetch || request->prefetch)) return request->id;
    return -1;
}

// Only sets marks, which the requests act on at a later step. Texture requests are matched by the
// group's texture list, so ones queued singly through RequestTexture are cancelled as well.
void TextureLoadManager::CancelGroupRequest(GroupRequest* request, bool withTextures) {
    MutexLock lock(&mutex_);
    request->cancelled = true;
    const TextureGroup* group = TextureGroup_Get(request->group);
    if (!withTextures || !group) return;
    for (TextureRequest* texture : textureRequests_) {
        if (std::find(group->textures.begin(), group->textures.end(), texture->texture) != group->textures.end())
            texture->cancelled = true;
    }
}

void TextureLoadManager::CancelGroupRequests(int32_t group, bool withTextures) {
    MutexLock lock(&mutex_);
    for (GroupRequest* request : groupRequests_)
        if (request->group == group) CancelGroupRequest(request, withTextures);
}

void TextureLoadManager::CancelTextureRequests(int32_t texture, bool withGroup) {
    MutexLock lock(&mutex_);
    for (TextureRequest* request : textureRequests_) {
        if (request->texture != texture) continue;
        request->cancelled = true;
        if (!withGroup || !request->record) continue;
        for (GroupRequest* group : groupRequests_)
            if (group->group == request->record->group) group->cancelled = true;
    }
}

// A request that is still loading is not stopped by this: the mark is acted on when the request
// reaches a page step or the build step, which then ends it as cancelled.
void TextureLoadManager::CancelSpriteRequests(int32_t sprite) {
    MutexLock lock(&mutex_);
    for (ImageLoadRequest* request : imageRequests_)
        if (request->sprite == sprite) request->cancelled = true;
}

// Takes over the bytes in all cases: they go to the request that is waiting for them, or are freed
// at the end when there is no manager, no such request, another state or an empty read.
void Texture_OnFileRead(uint8_t* data, int32_t size, int32_t id) {
    TextureLoadManager* manager = g_TextureLoadManager;
    TextureRequest* request = nullptr;
    if (manager) {
        MutexLock lock(manager->GetMutex());
        request = manager->FindTextureRequest(id);
        if (request && request->state == TEXTURE_REQUEST_READING) {
            if (data && size != 0) {
                request->data = data;
                request->size = size;
                request->state = request->prefetch ? TEXTURE_REQUEST_TO_DECODE : TEXTURE_REQUEST_TO_CREATE;
                return;
            }
            request->state = TEXTURE_REQUEST_FILE_FAILED;
        }
    }
    MemoryManager_Free(data);
}

// Takes over the pixels the way Texture_OnFileRead takes the bytes. The lock is held from the
// search until the new state is set, so Update cannot free the request or step it with only some
// fields filled in.
void Texture_OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id) {
    TextureLoadManager* manager = g_TextureLoadManager;
    if (manager) {
        MutexLock lock(manager->GetMutex());
        TextureRequest* request = manager->FindTextureRequest(id);
        if (request && request->state == TEXTURE_REQUEST_DECODING) {
            if (pixels) {
                request->pixels = pixels;
                request->pixelWidth = width;
                request->pixelHeight = height;
                request->state = TEXTURE_REQUEST_DECODED;
                return;
            }
            request->state = TEXTURE_REQUEST_DECODE_FAILED;
        }
    }
    MemoryManager_Free(pixels);
}
