#include "audio/ogg/OggMemoryReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

size_t Read(void* buffer, size_t size, size_t count, void* source) {
    auto* reader = static_cast<OggMemoryReader*>(source);
    const size_t left = reader->size - reader->position;
    // size × count may overflow; the request is never more than what is left.
    const size_t wanted = size != 0 && count > left / size ? left : size * count;
    const size_t n = std::min(wanted, left);
    if (n != 0) std::memcpy(buffer, reader->data + reader->position, n);
    reader->position += n;
    return n;
}

// A position outside the bytes is held at their end and reported as a failed seek.
int Seek(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<OggMemoryReader*>(source);
    const auto size = static_cast<ogg_int64_t>(reader->size);
    ogg_int64_t base = 0;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<ogg_int64_t>(reader->position); break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    if (offset < -base || offset > size - base) {
        reader->position = offset < -base ? 0 : reader->size;
        return -1;
    }
    reader->position = static_cast<size_t>(base + offset);
    return 0;
}

int Close(void*) { return 0; }

long Tell(void* source) { return static_cast<long>(static_cast<OggMemoryReader*>(source)->position); }

}  // namespace

const ov_callbacks OggMemoryReader::kCallbacks = {Read, Seek, Close, Tell};
