#include "core/services/SpriteLoading.h"

#include "data/files/LoadSave.h"
#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>

namespace {

// The async event subtype of a finished image load.
constexpr int32_t kImageLoadedEvent = 60;
constexpr int32_t kStatusNotFound = -3;
constexpr int32_t kStatusNotStarted = -4;

// Each load names a new slot before it starts; a failed one drops it again, so later sprites do
// not take its index.
void DropNewSlot() { Sprite_Delete(Sprite_AddEmpty()); }

bool IsUrl(const char* name) { return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0; }

}  // namespace

int32_t Sprite_Add(const char*, int32_t, bool, bool, bool, int32_t, int32_t) {
    DropNewSlot();
    return -1;
}

int32_t Sprite_AddAsync(const char* name, int32_t, int32_t, int32_t, bool) {
    DropNewSlot();
    const char* file = name ? name : "";
    const bool found = IsUrl(file) || LoadSave_SaveFileExists(file) || LoadSave_BundleFileExists(file);
    const int32_t map = DS_CreateMapFromPairs(4, "filename", 0.0, file, "id", -1.0, nullptr, "http_status", 0.0,
                                              nullptr, "status", double(found ? kStatusNotStarted : kStatusNotFound),
                                              nullptr);
    Async_PostMapEvent(map, kImageLoadedEvent);
    return -1;
}

bool Sprite_Replace(int32_t, const char*, int32_t, bool, bool, bool, int32_t, int32_t) { return false; }

int32_t Sprite_Duplicate(int32_t) { return -1; }

bool Sprite_Assign(int32_t, int32_t) { return false; }

void Sprite_AddFromSprite(CSprite*, const CSprite*) {}

void Sprite_AddBitmapFrame(CSprite*, TBitmap*, bool, bool) {}

void Sprite_SetFromBitmap(CSprite*, TBitmap*, bool, bool, bool, int32_t, int32_t) {}

void Sprite_SetAlphaFromSprite(CSprite* destination, const CSprite* source) {
    if (destination->bitmaps.empty()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
    } else if (source->bitmaps.empty()) {
        Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
    }
}
