#include "platform/images/PngEncoder.h"

#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Pixels whose every channel differs, so that a swapped or shifted channel shows.
std::vector<uint8_t> Gradient(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgba;
    for (uint32_t i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7)});
    return rgba;
}

TEST(PngEncoder, FileReadsBackAsTheSamePixels) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "png_encoder_round_trip.png";
    const std::vector<uint8_t> rgba = Gradient(5, 3);
    ASSERT_TRUE(platform::Png_WriteRgbaFile(path.c_str(), 5, 3, rgba.data()));
    testimage::Image read;
    ASSERT_TRUE(testimage::ReadPng(path.string(), &read));
    EXPECT_EQ(read.width, 5u);
    EXPECT_EQ(read.height, 3u);
    EXPECT_EQ(read.rgba, rgba);
    std::filesystem::remove(path);
}

TEST(PngEncoder, CompactOutputIsStableAndDecodesTheSame) {
    const std::vector<uint8_t> rgba = Gradient(16, 9);
    const std::vector<uint8_t> compact = platform::Png_EncodeRgbaToMemory(rgba, 16, 9, platform::PngSettings::Compact);
    ASSERT_FALSE(compact.empty());
    EXPECT_EQ(compact, platform::Png_EncodeRgbaToMemory(rgba, 16, 9, platform::PngSettings::Compact));
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "png_encoder_compact.png";
    {
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(compact.data(), 1, compact.size(), file);
        std::fclose(file);
    }
    testimage::Image read;
    ASSERT_TRUE(testimage::ReadPng(path.string(), &read));
    EXPECT_EQ(read.rgba, rgba);
    std::filesystem::remove(path);
}

TEST(PngEncoder, FailuresReportNoImage) {
    const std::vector<uint8_t> rgba = Gradient(4, 4);
    // Sizes that do not match the pixels give nothing rather than reading past them.
    EXPECT_TRUE(platform::Png_EncodeRgbaToMemory(rgba, 4, 5, platform::PngSettings::Default).empty());
    EXPECT_TRUE(platform::Png_EncodeRgbaToMemory(rgba, 0, 4, platform::PngSettings::Default).empty());
    EXPECT_TRUE(platform::Png_EncodeRgbaToMemory(rgba, 0xFFFFFFFFu, 0xFFFFFFFFu, platform::PngSettings::Default).empty());

    // An output that refuses bytes fails the stage that wrote them: the signature goes out with the header.
    auto refuse = [](void*, const uint8_t*, size_t) { return false; };
    EXPECT_EQ(platform::Png_EncodeRgba(rgba.data(), 4, 4, platform::PngSettings::Default, refuse, nullptr),
              platform::PngStage::Header);

    // A file that cannot be opened, or a width the format refuses, leaves nothing behind.
    const std::filesystem::path missing = std::filesystem::temp_directory_path() / "png_encoder_missing" / "a.png";
    EXPECT_FALSE(platform::Png_WriteRgbaFile(missing.c_str(), 4, 4, rgba.data()));
    const std::filesystem::path wide = std::filesystem::temp_directory_path() / "png_encoder_wide.png";
    const std::vector<uint8_t> row(size_t(2'000'000) * 4, 1);
    EXPECT_FALSE(platform::Png_WriteRgbaFile(wide.c_str(), 2'000'000, 1, row.data()));
    EXPECT_FALSE(std::filesystem::exists(wide));
}

}  // namespace
