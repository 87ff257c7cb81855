#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class CSkeletonSprite;

// A run-time sprite's image on its way through the texture load manager: the file or URL, the
// bytes read, the decoded image and the frames the decoder callback cut from it. The sprite
// loaders make it and move it out of its waiting state from their callbacks; the manager steps it
// on the main thread and reports the end to scripts as an image-loaded async event. Workers
// change a request only under the manager's mutex, after finding it by id.
struct ImageLoadRequest {
    int32_t id = 0;
    int32_t sprite = 0;
    int32_t frameCount = 0;
    int32_t originX = 0, originY = 0;
    bool prefetch = false;  // keep the decoded pixels so that the frames' textures fill at once
    char* fileName = nullptr;  // owned
    uint8_t* data = nullptr;   // the bytes read or downloaded; a memory-manager block
    int32_t size = 0;
    uint8_t* pixels = nullptr;  // the decoded image; a memory-manager block
    int32_t pixelWidth = 0, pixelHeight = 0;
    int32_t httpStatus = 200;
    // One owned page-entry record per frame, and the frames' opaque bounds.
    std::vector<uint8_t*> frames;
    float boundsLeft = 0, boundsRight = 0, boundsTop = 0, boundsBottom = 0;
    // Skeleton loads: the skeleton being built (owned until the sprite takes it), the folder its
    // files lie in, the two texts (memory-manager blocks), and per atlas page as its atlas listed
    // it: the image path, the page (a runtime atlas page), the file bytes and the decoded pixels.
    CSkeletonSprite* skeleton = nullptr;
    std::string folder;
    std::atomic<char*> atlasText{nullptr}, jsonText{nullptr};
    std::atomic<int32_t> atlasLength{0}, jsonLength{0};
    std::vector<std::string> pageNames;
    std::vector<void*> pages;
    std::atomic<int32_t> pageCount{0};
    std::vector<uint8_t*> pageData, pagePixels;
    std::vector<int32_t> pageSizes, pageWidths, pageHeights;
    int32_t taskToken = -1;
    std::atomic<int32_t> pending{0};  // reads still outstanding
    std::atomic<int32_t> state{0};
    bool cancelled = false;
    bool handedOver = false;  // the sprite took the bytes and the frames
};

// Image request states.
enum ImageRequestState : int32_t {
    IMAGE_REQUEST_NEW = 0,
    IMAGE_REQUEST_LOADING = 1,
    IMAGE_REQUEST_READ_PAGES = 2,
    IMAGE_REQUEST_READING_PAGES = 3,
    IMAGE_REQUEST_DECODE_PAGES = 4,
    IMAGE_REQUEST_DECODING_PAGES = 5,
    IMAGE_REQUEST_BUILD = 6,
    IMAGE_REQUEST_BUILT = 7,
    IMAGE_REQUEST_CANCELLED = 8,
    IMAGE_REQUEST_REPORTED = 10,
    IMAGE_REQUEST_FINISHED = 11,
    IMAGE_REQUEST_NOTHING_TO_BUILD = 12,
    IMAGE_REQUEST_READ_FAILED = 13,
    IMAGE_REQUEST_DECODE_FAILED = 14,
    IMAGE_REQUEST_BUILD_FAILED = 15,
};

// Fills a new request: an id from the manager's counter, the arguments (a negative frame count
// becomes 0), HTTP status 200, state 0.
void ImageLoadRequest_Init(ImageLoadRequest* request, const char* fileName, int32_t sprite, int32_t frameCount,
                           int32_t originX, int32_t originY, bool prefetch);
// Frees what the request owns: the name and pixels always, the bytes and frames unless the sprite
// took them.
void ImageLoadRequest_Free(ImageLoadRequest* request);
