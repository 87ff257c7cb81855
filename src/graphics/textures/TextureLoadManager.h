#pragma once

#include "graphics/textures/ImageLoadRequest.h"
#include "runtime/threads/Mutex.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct Texture;

// Texture request states.
enum TextureRequestState : int32_t {
    TEXTURE_REQUEST_NEW = 0,
    TEXTURE_REQUEST_TO_READ = 1,
    TEXTURE_REQUEST_READING = 2,
    TEXTURE_REQUEST_TO_DECODE = 3,
    TEXTURE_REQUEST_DECODING = 4,
    TEXTURE_REQUEST_TO_CREATE = 5,
    TEXTURE_REQUEST_DECODED = 6,
    TEXTURE_REQUEST_TO_FETCH = 7,
    TEXTURE_REQUEST_LOADED = 8,
    TEXTURE_REQUEST_CANCELLED = 9,
    TEXTURE_REQUEST_FINISHED = 10,
    TEXTURE_REQUEST_NO_TEXTURE = 11,
    TEXTURE_REQUEST_FILE_FAILED = 12,
    TEXTURE_REQUEST_DECODE_FAILED = 13,
};

// Group request states.
enum GroupRequestState : int32_t {
    GROUP_REQUEST_NEW = 0,
    GROUP_REQUEST_WAITING = 1,
    GROUP_REQUEST_DONE = 2,
    GROUP_REQUEST_CANCELLED = 3,
    GROUP_REQUEST_FINISHED = 4,
    GROUP_REQUEST_NO_GROUP = 5,
    GROUP_REQUEST_FAILED = 6,
};

// One texture on its way from its external file to the device.
struct TextureRequest {
    int32_t id = 0;
    int32_t texture = -1;
    bool prefetch = false;  // make the device record resident once loaded
    char* fileName = nullptr;  // owned
    uint8_t* data = nullptr;   // the file's bytes, a memory-manager block
    int32_t size = 0;
    uint8_t* pixels = nullptr;  // decoded on a worker, a memory-manager block
    int32_t pixelWidth = 0, pixelHeight = 0;
    std::atomic<int32_t> state{TEXTURE_REQUEST_NEW};
    bool cancelled = false;
    Texture* record = nullptr;
};

struct GroupRequest {
    int32_t id = 0;
    int32_t group = -1;
    bool prefetch = false;
    int32_t state = GROUP_REQUEST_NEW;
    bool cancelled = false;
};

// Loads the pages of on-demand texture groups and the images of run-time sprites. Requests are
// numbered state machines: the main thread steps them (once per frame in Update, or to the end for
// a synchronous load) and does everything that touches textures, the device or scripts; workers
// only read files and decode, and hand their results back by request id under the mutex.
class TextureLoadManager {
public:
    TextureLoadManager() = default;
    ~TextureLoadManager();
    TextureLoadManager(const TextureLoadManager&) = delete;
    TextureLoadManager& operator=(const TextureLoadManager&) = delete;

    // Makes the mutex; once.
    void Init();
    // The per-frame pump: one step for every texture, image and group request, in that order;
    // finished requests are deleted.
    void Update();

    // Asks for a whole group. True only when a synchronous load ended with the group loaded (and
    // fetched when prefetch was asked); a group already so, or already asked for, creates nothing.
    bool LoadGroup(int32_t group, bool prefetch, bool async);
    // Frees the textures of an on-demand group and cancels its requests; false for a group out of
    // range or stored in the data file.
    bool UnloadGroup(int32_t group);

    // One step (asynchronous) or steps to the end (synchronous). A new asynchronous request joins
    // its list here; a synchronous one stays its caller's to delete.
    bool ProcessTextureRequest(TextureRequest* request, bool async);
    bool ProcessGroupRequest(GroupRequest* request, bool async);
    bool ProcessImageRequest(ImageLoadRequest* request, bool async);

    // The loader side of drawing a texture that is not ready: a new prefetching request for the
    // texture (or its on-demand group) unless one exists; run to the end when synchronous or when
    // the loader is not asynchronous.
    void RequestTexture(int32_t texture, bool synchronous);
    void RequestGroup(int32_t group, bool synchronous);

    TextureRequest* FindTextureRequest(int32_t id);
    ImageLoadRequest* FindImageRequest(int32_t id);
    // The id of the first request of the group (with prefetch set, when prefetch is asked); -1.
    int32_t FindGroupRequest(int32_t group, bool prefetch);

    void CancelGroupRequest(GroupRequest* request, bool withTextures);
    void CancelGroupRequests(int32_t group, bool withTextures);
    void CancelTextureRequests(int32_t texture, bool withGroup);
    void CancelSpriteRequests(int32_t sprite);

    // The next id of each request kind, going back to 0 instead of becoming negative.
    int32_t NextTextureId() { return NextId(&textureCounter); }
    int32_t NextGroupId() { return NextId(&groupCounter); }
    int32_t NextImageId() { return NextId(&imageCounter); }

    const std::vector<TextureRequest*>& TextureRequests() const { return textureRequests_; }
    const std::vector<GroupRequest*>& GroupRequests() const { return groupRequests_; }
    const std::vector<ImageLoadRequest*>& ImageRequests() const { return imageRequests_; }
    Mutex* GetMutex() { return &mutex_; }

    // Modes, set by the script function library.
    bool implicit = true;   // drawing asks for textures that are not loaded
    bool debugDisplay = false;
    bool async = true;      // requests run in the background unless a caller asks otherwise
    int32_t fallbackSprite = -1;  // its first frame stands in for loading textures; -1 none
    int32_t textureCounter = 0, groupCounter = 0, imageCounter = 0;

private:
    static int32_t NextId(int32_t* counter);
    void StepTexture(TextureRequest* request, bool async);
    void StepGroup(GroupRequest* request, bool async);
    // Texture states that read and turn bytes into a device record.
    void ReadTextureFile(TextureRequest* request, bool async);
    void StartTextureDecode(TextureRequest* request);
    void CreateDeviceRecord(TextureRequest* request);
    // Image-loaded events are gathered during the image pass and posted after it.
    void PostImageEvent(const ImageLoadRequest* request, int32_t status);
    void PostPendingEvents();

    struct ImageEvent {
        std::string fileName;
        int32_t sprite, httpStatus, status;
    };
    std::vector<ImageEvent> pendingEvents_;

    std::vector<TextureRequest*> textureRequests_;
    std::vector<ImageLoadRequest*> imageRequests_;
    std::vector<GroupRequest*> groupRequests_;
    Mutex mutex_;
    bool initialised_ = false;
};

// The one manager, made at start-up before the data file is read; null before and after.
extern TextureLoadManager* g_TextureLoadManager;

// Worker callbacks of texture requests: they find their request by id under the mutex and move it
// out of its waiting state; a request deleted meanwhile is left alone and the block freed.
void Texture_OnFileRead(uint8_t* data, int32_t size, int32_t id);
void Texture_OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id);
