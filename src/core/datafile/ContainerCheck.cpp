/*
 * Walks the container from the FORM header to the last byte and stops at the first thing that does
 * not fit, returning a sentence about it. The walk carries the name and length of the chunk
 * before, because a wrong length only shows at the place it leads to. Nothing is changed or kept,
 * so the check can run before anything else uses the image.
 */
#include "core/datafile/ContainerCheck.h"

#include "runtime/containers/GameDataView.h"

#include <cstdio>

namespace {

// Puts the word together from single bytes, lowest first, so `at` needs no alignment and the
// host's byte order plays no part.
uint32_t ReadU32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Every tag is four printable letters: a chunk whose length is wrong sends the walk onto bytes that
// are none, and it is that chunk that is damaged.
bool IsTag(const uint8_t* at) {
    for (int i = 0; i < 4; ++i) {
        if (at[i] < 0x20 || at[i] >= 0x7f) return false;
    }
    return true;
}

std::string Printf(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

}  // namespace

std::string GameData_CheckContainer(const uint8_t* image, uint32_t size) {
    if (size < 8) return Printf("it holds %u bytes, too few for its FORM header", size);
    if (ReadU32(image) != ChunkTag("FORM")) return "it does not start with \"FORM\": it is no game data file";
    // Added in 64 bits: a stated size near 4 GiB would otherwise wrap round to a small number and
    // could match.
    const uint64_t stated = uint64_t(ReadU32(image + 4)) + 8;
    if (stated != size) {
        return Printf("its FORM header gives a size of %llu bytes but the file holds %u (%s)", (unsigned long long)stated,
                      size, stated > size ? "cut short" : "bytes past its end");
    }
    std::string previous = "the FORM header";
    uint32_t previousLength = 0;
    for (uint64_t at = 8; at < size;) {
        const unsigned long long offset = at;
        if (size - at < 8) {
            return Printf("the %llu bytes at offset %llu, after %s, are too few for a chunk header",
                          (unsigned long long)(size - at), offset, previous.c_str());
        }
        const uint8_t* header = image + at;
        // At offset 8 there is no earlier chunk whose length could be blamed, so the bytes
        // themselves are reported.
        if (!IsTag(header) && at == 8) {
            return Printf("the first chunk has no tag (bytes %02x %02x %02x %02x)", header[0], header[1], header[2], header[3]);
        }
        if (!IsTag(header)) {
            return Printf("%s gives a length of %u bytes, which ends at offset %llu where no chunk starts "
                          "(bytes %02x %02x %02x %02x)",
                          previous.c_str(), previousLength, offset, header[0], header[1], header[2], header[3]);
        }
        const uint32_t length = ReadU32(header + 4);
        const std::string name = Printf("the chunk %c%c%c%c at offset %llu", header[0], header[1], header[2], header[3], offset);
        // At least 8 bytes are left here, so the subtraction cannot go below zero.
        if (length > size - at - 8) {
            return Printf("%s (after %s) gives a length of %u bytes, but only %llu are left in the file", name.c_str(),
                          previous.c_str(), length, (unsigned long long)(size - at - 8));
        }
        previous = name;
        previousLength = length;
        // Moves at least 8 bytes even for an empty chunk, so the loop ends. In a 24-byte file a
        // chunk at 8 with length 8 leads to 24, the exact end.
        at += 8 + uint64_t(length);
    }
    return "";
}
