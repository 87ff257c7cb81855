#pragma once

// The cloud files screen: every button works on the same cloud file, and a file that the service
// has not persisted yet is shared after it is written.
#include "common/GameCode.h"

namespace game::demo {

inline constexpr const char* kCloudFile = "STEAM_REMOTESTORAGE_FILE.txt";

inline void ShareUnlessPersisted(const Code& code) {
    if (!code.Call<"steam_file_persisted">(kCloudFile).Truth()) code.Call<"steam_file_share">(kCloudFile);
}

}  // namespace game::demo
