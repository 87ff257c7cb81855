#pragma once

// The first chunk of one tag in a data-file image, handed to a reader: for fixtures that build a
// file and load one of its chunks by hand.
#include "runtime/containers/GameDataView.h"

#include <cstdint>
#include <vector>

// Calls read(chunk) with the file's first chunk of the tag; true when it answers true and read
// nothing outside the file. False when the file holds no such chunk.
template <class Read>
bool ReadChunk(std::vector<uint8_t>& file, uint32_t tag, Read&& read) {
    GameDataView view(file.data(), uint32_t(file.size()));
    uint64_t at = 8;
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);)
        if (chunk.tag == tag) return read(chunk) && !view.Failed();
    return false;
}
