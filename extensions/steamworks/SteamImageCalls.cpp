// The stand-in's pictures: the user's avatar, which loads at the first ask and is answered at the
// next steam_update (or is there at once, or fails, as the switches say), and the screenshots the
// game hands over, copied from the save area into the store.
#include "StandIn.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace standin;

namespace {

constexpr double kAvatarImage = 1;  // the one image handle the stand-in hands out
constexpr int kAvatarSide = 32;
constexpr char kScreenshotFolder[] = "steamworks_screenshots";
// The largest screenshot file taken over.
constexpr size_t kMaxScreenshotBytes = 64u << 20;

bool s_avatarLoaded = false;
double s_screenshots = 0;

// A default profile picture: a pale head and shoulders on a blue ground inside a dark frame.
std::vector<uint8_t> AvatarPixels() {
    std::vector<uint8_t> rgba(size_t(kAvatarSide * kAvatarSide * 4));
    for (int y = 0; y < kAvatarSide; ++y) {
        for (int x = 0; x < kAvatarSide; ++x) {
            const double cx = x + 0.5 - kAvatarSide / 2.0, cy = y + 0.5;
            const bool frame = x == 0 || y == 0 || x == kAvatarSide - 1 || y == kAvatarSide - 1;
            const bool head = std::hypot(cx, cy - 12) < 6.5;
            const bool shoulders = cy > 21 && std::hypot(cx / 12.5, (cy - 33) / 11) < 1;
            uint8_t* p = &rgba[size_t((y * kAvatarSide + x) * 4)];
            const uint8_t ground = uint8_t(150 - 2 * y);  // darker towards the bottom
            const uint8_t colour[3] = {frame ? uint8_t(24) : head || shoulders ? uint8_t(226) : uint8_t(48),
                                       frame ? uint8_t(32) : head || shoulders ? uint8_t(232) : uint8_t(ground / 1.4),
                                       frame ? uint8_t(48) : head || shoulders ? uint8_t(240) : ground};
            std::memcpy(p, colour, 3);
            p[3] = 255;
        }
    }
    return rgba;
}

void AvatarAnswer(int32_t map) {
    const bool success = !s_settings.avatarFails && !s_settings.failAnswers;
    if (success) s_avatarLoaded = true;
    AddText(map, "event_type", "avatar_image_loaded");
    AddReal(map, "success", success ? 1 : 0);
    AddReal(map, "image", success ? kAvatarImage : 0);
    AddId(map, "user_id", s_settings.userId64);
}

}  // namespace

void standin::Images_Start() {
    s_avatarLoaded = s_settings.avatarReady;
    s_screenshots = 0;
}

// The image handle once loaded; before that -1, and the answer follows at an update.
STEAM_FUNCTION(steam_get_user_avatar) {
    if (s_avatarLoaded) {
        SetReal(result, kAvatarImage);
        return;
    }
    Request([](int32_t map, double) { AvatarAnswer(map); });
    SetReal(result, -1);
}
STEAM_FUNCTION(steam_image_get_size) {
    if (!s_avatarLoaded || RealArg(argc, args, 0) != kAvatarImage || s_settings.avatarNoSize) {
        s_runner.FreeValue(&result);
        return;
    }
    const double size[2] = {kAvatarSide, kAvatarSide};
    s_runner.MakeRealArray(&result, 2, size);
}
// Fills the script's buffer from its start with the image's rows, four bytes per pixel; refused
// when the image is unknown or the size given is too small for it.
STEAM_FUNCTION(steam_image_get_rgba) {
    const std::vector<uint8_t> pixels = AvatarPixels();
    const bool known = s_avatarLoaded && RealArg(argc, args, 0) == kAvatarImage;
    const bool fits = RealArg(argc, args, 2) >= double(pixels.size());
    const int32_t buffer = argc > 1 ? s_runner.ToInt32(&args[1]) : -1;
    const bool written = known && fits && s_runner.BufferWrite(buffer, 0, pixels.data(), int32_t(pixels.size()), false, false) >= 0;
    SetReal(result, written ? 1 : 0);
}

// Copies the save area's file into the store; its handle, or 0 when the name leaves the save area
// or the file cannot be read or copied.
STEAM_FUNCTION(steam_send_screenshot) {
    const std::string name = TextArg(argc, args, 0);
    char source[4096];
    std::string bytes;
    const bool read = SafeFileName(name) && s_runner.SavePath && s_runner.SavePath(source, int32_t(sizeof source), name.c_str()) &&
                      ReadFileBytes(source, kMaxScreenshotBytes, &bytes);
    const std::string target = read ? StoreFolderFile(kScreenshotFolder, name) : "";
    SetReal(result, !target.empty() && WriteFileBytes(target, bytes) ? ++s_screenshots : 0);
}
