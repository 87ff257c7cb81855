#include "platform/displaydevice/FrameDump.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

bool FrameDump_WritePng(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba) {
    if (!path || !rgba || width == 0 || height == 0) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    const bool written = png_image_write_to_file(&image, path, 0, rgba, 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

const char* FrameDump_PathForPresent(uint64_t present) {
    // Read once: the variable names one present of the whole run.
    static const struct Request {
        uint64_t present = 0;
        std::string path;
        Request() {
            const char* value = std::getenv("RUNNER_DUMP_FRAME");
            if (!value) return;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(value, &end, 10);
            if (end == value || *end != ':' || end[1] == '\0' || n == 0) return;
            present = n;
            path = end + 1;
        }
    } request;
    return request.present == present ? request.path.c_str() : nullptr;
}

}  // namespace platform
