#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels read back from a render, compared exactly or within a tolerance against another image or a
// reviewed PNG golden (tests/golden/<name>.png). A failed comparison writes the actual image and a
// difference image into "image-failures/" beside the test's log.
namespace testimage {

struct Image {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;  // rows from the top

    // The pixel as 0xAABBGGRR (red in the low byte, as in memory).
    uint32_t At(uint32_t x, uint32_t y) const;
};

bool ReadPng(const std::string& path, Image* out);

// Exact matches for axis-aligned, integer-placed, point-sampled draws and clears; a channel
// tolerance and a bound on differing pixels for filtered, rotated or blended ones.
struct Tolerance {
    int channel = 0;
    size_t differingPixels = 0;
};

::testing::AssertionResult Matches(const Image& actual, const Image& expected, Tolerance tolerance,
                                   const std::string& name);
::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& golden, Tolerance tolerance = {});

}  // namespace testimage
