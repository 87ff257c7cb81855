/*
 * Loads PNG images and compares pixel buffers for rendering tests. MatchesGolden reads the
 * expected image from the golden folder and hands it to Matches, which counts the pixels beyond
 * the tolerance and, when there are too many, writes pictures of the result and reports the first
 * difference. Both sides hold four bytes per pixel in red, green, blue, alpha order with no
 * padding between rows, which the indexing relies on.
 */
#include "support/ImageCompare.h"

#include "platform/images/PngEncoder.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testimage {

// The coordinates are not checked and must lie inside the image. In an image 64 wide, (3, 2)
// starts at byte (2 * 64 + 3) * 4 = 524.
uint32_t Image::At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The size and buffer of out are set before the pixels are decoded, so after a false result its
// content must not be used.
bool ReadPng(const std::string& path, Image* out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Asking for RGBA makes libpng convert other layouts, such as palette or grey images, to four
    // bytes per pixel.
    image.format = PNG_FORMAT_RGBA;
    out->width = image.width;
    out->height = image.height;
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    const bool read = png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

namespace {

std::string FailureFolder() {
    const std::string folder = "image-failures";
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

::testing::AssertionResult Matches(const Image& actual, const Image& expected, Tolerance tolerance,
                                   const std::string& name) {
    // The buffer sizes are compared as well, because the loop below indexes both buffers by the
    // length of the first.
    if (actual.width != expected.width || actual.height != expected.height || actual.rgba.size() != expected.rgba.size())
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    Image diff{actual.width, actual.height, std::vector<uint8_t>(actual.rgba.size(), 0)};
    size_t differing = 0;
    int worst = 0;
    uint32_t firstX = 0, firstY = 0;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        int largest = 0;
        for (size_t c = 0; c < 4; ++c) largest = std::max(largest, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
        // A difference equal to the tolerance passes: with a tolerance of 2, channels 100 and 102
        // match and 100 and 103 do not.
        if (largest > tolerance.channel) {
            if (differing == 0) {
                firstX = uint32_t((i / 4) % actual.width);
                firstY = uint32_t((i / 4) / actual.width);
            }
            ++differing;
            diff.rgba[i] = 255;
        }
        worst = std::max(worst, largest);
        // Matching pixels come out opaque black and differing ones red; without this the
        // difference image would be transparent.
        diff.rgba[i + 3] = 255;
    }
    if (differing <= tolerance.differingPixels) return ::testing::AssertionSuccess();
    const std::string base = FailureFolder() + "/" + name;
    platform::Png_WriteRgbaFile((base + ".actual.png").c_str(), actual.width, actual.height, actual.rgba.data());
    platform::Png_WriteRgbaFile((base + ".diff.png").c_str(), diff.width, diff.height, diff.rgba.data());
    char first[64];
    std::snprintf(first, sizeof first, "0x%08x, expected 0x%08x", actual.At(firstX, firstY), expected.At(firstX, firstY));
    return ::testing::AssertionFailure() << name << ": " << differing << " pixels differ (largest channel difference "
                                         << worst << "), first at (" << firstX << ", " << firstY << "): " << first
                                         << "; images in " << base << ".*.png";
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& golden, Tolerance tolerance) {
    Image expected;
    // A missing or unreadable golden fails the test, but the actual image is saved so that it can
    // be looked at.
    if (!ReadPng(std::string(GOLDEN_DIR) + "/" + golden + ".png", &expected)) {
        const std::string path = FailureFolder() + "/" + golden + ".actual.png";
        platform::Png_WriteRgbaFile(path.c_str(), actual.width, actual.height, actual.rgba.data());
        return ::testing::AssertionFailure() << "no golden " << golden << ".png; the actual image is " << path;
    }
    return Matches(actual, expected, tolerance, golden);
}

}  // namespace testimage
