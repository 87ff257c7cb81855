#pragma once

#include <tremor/ivorbisfile.h>

#include <cstddef>
#include <cstdint>

// The decoder's view of Ogg bytes held in memory: reads and seeks never leave the bytes, whatever
// offsets the decoder asks for.
struct OggMemoryReader {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    static const ov_callbacks kCallbacks;
};
