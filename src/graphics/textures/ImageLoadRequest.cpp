/*
 * Sets up an image load request and releases what it owns, with handedOver deciding whether the
 * data, frames and skeleton still belong to it.
 */
#include "graphics/textures/ImageLoadRequest.h"

#include "graphics/textures/TextureLoadManager.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/SkeletonSprite.h"

void ImageLoadRequest_Init(ImageLoadRequest* request, const char* fileName, int32_t sprite, int32_t frameCount,
                           int32_t originX, int32_t originY, bool prefetch) {
    // Without a manager the id is 0.
    request->id = g_TextureLoadManager ? g_TextureLoadManager->NextImageId() : 0;
    request->sprite = sprite;
    request->frameCount = frameCount < 0 ? 0 : frameCount;
    request->originX = originX;
    request->originY = originY;
    request->prefetch = prefetch;
    // The request keeps its own copy, which ImageLoadRequest_Free releases; a null name becomes an
    // empty string.
    request->fileName = MemoryManager_StrDup(fileName ? fileName : "", __FILE__, __LINE__);
    request->httpStatus = 200;
    request->state = IMAGE_REQUEST_NEW;
}

void ImageLoadRequest_Free(ImageLoadRequest* request) {
    MemoryManager_Free(request->fileName);
    request->fileName = nullptr;
    MemoryManager_Free(request->pixels);
    request->pixels = nullptr;
    if (!request->handedOver) {
        MemoryManager_Free(request->data);
        for (uint8_t* frame : request->frames) delete[] frame;
    }
    // Cleared in both cases, so the request keeps no pointer to blocks the sprite now owns.
    request->data = nullptr;
    request->size = 0;
    request->frames.clear();
    if (!request->handedOver) delete request->skeleton;
    request->skeleton = nullptr;
    // The exchange takes the text and clears the field in one atomic step, so the same pointer
    // cannot be taken twice.
    MemoryManager_Free(request->atlasText.exchange(nullptr));
    MemoryManager_Free(request->jsonText.exchange(nullptr));
    for (uint8_t* bytes : request->pageData) MemoryManager_Free(bytes);
    for (uint8_t* pixels : request->pagePixels) MemoryManager_Free(pixels);
    request->pageData.clear();
    request->pagePixels.clear();
}
