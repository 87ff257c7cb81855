#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of a generated Ogg fixture by file name; empty when it is missing, which the callers'
// checks then show.
inline std::vector<uint8_t> ReadOggFixture(const char* name) {
    std::ifstream in(std::string(OGG_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
