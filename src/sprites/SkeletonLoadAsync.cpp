// Skeletons loaded from files in the background, through an image-load request: the atlas and
// JSON texts are read (workers), parsed (a worker job), the page images read (workers) and, when
// the request prefetches, decoded (workers); the main thread then gives the pages their textures.
// Every worker step finds its request by id under the manager's mutex and touches only the
// request and the skeleton it holds.
#include "sprites/SkeletonLoadAsync.h"

#include "data/files/LoadSave.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/images/ImageDecodeJobs.h"
#include "graphics/textures/ImageLoadRequest.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/JobManager.h"
#include "sprites/SkeletonSprite.h"

#include <cstring>

namespace {

// A page's read or decode carries its request and page in one word.
uint64_t PageTag(int32_t id, int32_t page) { return uint64_t(uint32_t(id)) << 32 | uint32_t(page); }
int32_t TagRequest(uint64_t tag) { return int32_t(uint32_t(tag >> 32)); }
int32_t TagPage(uint64_t tag) { return int32_t(uint32_t(tag)); }

void* IdData(int32_t id) { return reinterpret_cast<void*>(intptr_t(id)); }
int32_t DataId(void* data) { return int32_t(reinterpret_cast<intptr_t>(data)); }

// The request of an id, for a caller that holds the manager's mutex.
ImageLoadRequest* Find(int32_t id) { return g_TextureLoadManager ? g_TextureLoadManager->FindImageRequest(id) : nullptr; }
Mutex* ManagerMutex() { return g_TextureLoadManager ? g_TextureLoadManager->GetMutex() : nullptr; }

// Runs the job on a worker; at once on this thread when no worker takes it.
void RunJob(JobCallback job, int32_t id) {
    if (!g_pJobManager || g_pJobManager->SubmitJob(job, 0, IdData(id)) < 0) job(IdData(id));
}

// One text read is in: the last one queues the parse. Instead of a parse job that queues itself
// again while reads are out, the read that completes the set starts it.
void TextReadDone(ImageLoadRequest* request) {
    if (--request->pending == 0) RunJob(Skeleton_ParseJob, request->id);
}

void StoreText(std::atomic<char*>* text, std::atomic<int32_t>* length, char* data, int size) {
    if (data && size > 0) {
        MemoryManager_Free(text->exchange(data));
        length->exchange(size);
    } else {
        MemoryManager_Free(data);
    }
}

void OnTextRead(char* data, int size, int32_t id, bool atlas) {
    MutexLock lock(ManagerMutex());
    ImageLoadRequest* request = Find(id);
    if (!request) {
        MemoryManager_Free(data);
        return;
    }
    if (atlas)
        StoreText(&request->atlasText, &request->atlasLength, data, size);
    else
        StoreText(&request->jsonText, &request->jsonLength, data, size);
    TextReadDone(request);
}

void OnAtlasRead(char* data, int size, void* id) { OnTextRead(data, size, DataId(id), true); }
void OnJsonRead(char* data, int size, void* id) { OnTextRead(data, size, DataId(id), false); }

// One page read is in: once all are, the pages decode (prefetch) or go straight to their textures.
void PageReadDone(ImageLoadRequest* request) {
    if (--request->pending == 0) request->state = request->prefetch ? IMAGE_REQUEST_DECODE_PAGES : IMAGE_REQUEST_BUILD;
}

void OnPageRead(char* data, int size, void* tag) {
    const auto word = uint64_t(reinterpret_cast<uintptr_t>(tag));
    Skeleton_OnPageFileRead(reinterpret_cast<uint8_t*>(data), size, TagRequest(word), TagPage(word));
}

void OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, uint64_t tag) {
    Skeleton_OnPageDecoded(pixels, width, height, TagRequest(tag), TagPage(tag));
}

using DecodeStart = bool (*)(const uint8_t*, int32_t, ImageDecodeCallback, uint64_t, int32_t, uint8_t);
DecodeStart DecoderFor(const uint8_t* bytes, int32_t size) {
    uint32_t magic = 0;
    if (size >= 4) std::memcpy(&magic, bytes, 4);
    switch (Image_KindOf(magic)) {
    case ImageKind::Png: return PNG_DecodeAsync;
    case ImageKind::Qoi: return QOI_DecodeAsync;
    case ImageKind::Gif: return GIF_DecodeAsync;
    case ImageKind::Jpeg: return JPEG_DecodeAsync;
    default: return nullptr;
    }
}

}  // namespace

void Skeleton_RecordRequestPage(skeleton::AtlasPage* page) {
    auto* request = static_cast<ImageLoadRequest*>(page->atlas->rendererObject);
    request->pageNames.push_back(page->imagePath);
    request->pages.push_back(page);
    ++request->pageCount;
}

bool Skeleton_StartFileLoad(ImageLoadRequest* request, const std::string& folder, const std::string& base) {
    const int32_t id = request->id;
    request->folder = folder;
    // Two reads, and one count held while they are started, so that a read finishing at once
    // cannot start the parse before the other is under way.
    request->pending = 3;
    const std::string names[2] = {folder + base + ".atlas", folder + base + ".json"};
    const LoadSaveReadCallback callbacks[2] = {OnAtlasRead, OnJsonRead};
    for (int i = 0; i < 2; ++i) {
        const char* name = names[i].c_str();
        int size = 0;
        if (LoadSave_SaveFileExists(name)) {
            char* data = LoadSave_ReadSaveFile(name, &size);
            callbacks[i](data, size, IdData(id));
        } else if (!LoadSave_BundleFileExists(name) || !LoadSave_ReadBundleFileAsync(name, callbacks[i], IdData(id))) {
            // Missing, or no worker to read it: read at once (nothing for a missing file), so the
            // parse always runs and a missing text ends the request instead of holding it.
            char* data = LoadSave_BundleFileExists(name) ? LoadSave_ReadBundleFile(name, &size) : nullptr;
            callbacks[i](data, size, IdData(id));
        }
    }
    MutexLock lock(ManagerMutex());
    TextReadDone(request);
    return true;
}

void Skeleton_ParseJob(void* data) {
    MutexLock lock(ManagerMutex());
    ImageLoadRequest* request = Find(DataId(data));
    if (!request) return;
    char* atlasText = request->atlasText.exchange(nullptr);
    char* jsonText = request->jsonText.exchange(nullptr);
    if (!atlasText || !jsonText) {
        request->state = IMAGE_REQUEST_READ_FAILED;
    } else if (!request->skeleton) {
        request->state = IMAGE_REQUEST_NOTHING_TO_BUILD;
    } else {
        CSkeletonSprite* skeleton = request->skeleton;
        skeleton->BuildFromTexts(atlasText, size_t(request->atlasLength.load()), jsonText,
                                 size_t(request->jsonLength.load()), request->folder, request);
        if (skeleton->data) {
            request->state = IMAGE_REQUEST_READ_PAGES;
        } else {
            if (skeleton->json) g_DebugConsole->Output("Error: %s\n", skeleton->json->Error().c_str());
            request->state = IMAGE_REQUEST_READ_FAILED;
        }
    }
    MemoryManager_Free(atlasText);
    MemoryManager_Free(jsonText);
}

void Skeleton_ReadRequestPages(ImageLoadRequest* request) {
    const auto count = size_t(request->pageCount.load());
    if (!request->skeleton || count == 0) {
        request->state = IMAGE_REQUEST_NOTHING_TO_BUILD;
        return;
    }
    request->pageData.assign(count, nullptr);
    request->pagePixels.assign(count, nullptr);
    request->pageSizes.assign(count, 0);
    request->pageWidths.assign(count, 0);
    request->pageHeights.assign(count, 0);
    request->pending = int32_t(count) + 1;  // one held while the reads are started
    request->state = IMAGE_REQUEST_READING_PAGES;
    const int32_t id = request->id;
    for (size_t i = 0; i < count; ++i) {
        const std::string name = request->pageNames[i];
        void* tag = reinterpret_cast<void*>(uintptr_t(PageTag(id, int32_t(i))));
        int size = 0;
        char* bytes = nullptr;
        if (LoadSave_SaveFileExists(name.c_str())) {
            bytes = LoadSave_ReadSaveFile(name.c_str(), &size);
        } else if (LoadSave_BundleFileExists(name.c_str())) {
            if (LoadSave_ReadBundleFileAsync(name.c_str(), OnPageRead, tag)) continue;
            bytes = LoadSave_ReadBundleFile(name.c_str(), &size);
        }
        OnPageRead(bytes, size, tag);
    }
    MutexLock lock(ManagerMutex());
    PageReadDone(request);
}

void Skeleton_OnPageFileRead(uint8_t* data, int32_t size, int32_t id, int32_t page) {
    MutexLock lock(ManagerMutex());
    ImageLoadRequest* request = Find(id);
    if (!request || page < 0 || size_t(page) >= request->pageData.size()) {
        MemoryManager_Free(data);
        return;
    }
    if (data && size > 0) {
        MemoryManager_Free(request->pageData[size_t(page)]);
        request->pageData[size_t(page)] = data;
        request->pageSizes[size_t(page)] = size;
    } else {
        MemoryManager_Free(data);
    }
    PageReadDone(request);
}

void Skeleton_DecodeRequestPages(ImageLoadRequest* request) {
    if (!request->skeleton || request->pageData.empty()) {
        request->state = IMAGE_REQUEST_NOTHING_TO_BUILD;
        return;
    }
    if (!g_pJobManager) {
        request->state = IMAGE_REQUEST_DECODE_FAILED;
        return;
    }
    const int32_t token = g_pJobManager->CreateTaskToken();
    for (size_t i = 0; i < request->pageData.size(); ++i) {
        const uint8_t* bytes = request->pageData[i];
        const int32_t size = request->pageSizes[i];
        const DecodeStart start = bytes && size > 0 ? DecoderFor(bytes, size) : nullptr;
        if (start) start(bytes, size, OnPageDecoded, PageTag(request->id, int32_t(i)), token, 1);
    }
    g_pJobManager->ReleaseTaskToken(token);
    request->state = IMAGE_REQUEST_DECODING_PAGES;
    if (g_pJobManager->SubmitJob(Skeleton_DecodeDoneJob, 0, IdData(request->id), -1, &token, 1) < 0)
        request->state = IMAGE_REQUEST_DECODE_FAILED;
}

void Skeleton_OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id, int32_t page) {
    MutexLock lock(ManagerMutex());
    ImageLoadRequest* request = Find(id);
    if (!request || !pixels || page < 0 || size_t(page) >= request->pagePixels.size()) {
        MemoryManager_Free(pixels);
        return;
    }
    MemoryManager_Free(request->pagePixels[size_t(page)]);
    request->pagePixels[size_t(page)] = pixels;
    request->pageWidths[size_t(page)] = width;
    request->pageHeights[size_t(page)] = height;
}

void Skeleton_DecodeDoneJob(void* data) {
    MutexLock lock(ManagerMutex());
    if (ImageLoadRequest* request = Find(DataId(data))) request->state = IMAGE_REQUEST_BUILD;
}

bool CSkeletonSprite::LoadFilesAsync(const std::string& folder, const std::string& base, int32_t id) {
    ImageLoadRequest* request = nullptr;
    {
        MutexLock lock(ManagerMutex());
        request = Find(id);
    }
    return request && Skeleton_StartFileLoad(request, folder, base);
}

bool CSkeletonSprite::CreatePageTextures(int32_t id) {
    ImageLoadRequest* request = Find(id);
    if (!request || request->skeleton != this || !atlas || atlas->rendererObject != request) return false;
    for (size_t i = 0; i < request->pages.size() && i < request->pageData.size(); ++i) {
        uint8_t* bytes = request->pageData[i];
        if (!bytes) continue;
        // The texture keeps the file's bytes.
        const int32_t texture = GR_Texture_Create_From_Image(bytes, request->pageSizes[i]);
        request->pageData[i] = nullptr;
        if (uint8_t* pixels = request->pagePixels[i]; pixels && texture >= 0) {
            GR_D3D_Upload_Texture(g_Textures.slots[texture]->device, pixels, request->pageWidths[i],
                                  request->pageHeights[i]);
        }
        MemoryManager_Free(request->pagePixels[i]);
        request->pagePixels[i] = nullptr;
        static_cast<skeleton::AtlasPage*>(request->pages[i])->rendererObject =
            new SkeletonPageTexture{nullptr, texture, false};
    }
    atlas->rendererObject = nullptr;
    return true;
}
