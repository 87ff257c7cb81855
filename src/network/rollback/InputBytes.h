#pragma once

#include <cstdint>

// The number of bytes a call may move: the size given, within [0, limit].
inline int32_t Rollback_ClampSize(int32_t size, int32_t limit) {
    return size < 0 ? 0 : (size > limit ? limit : size);
}

// ORs the given bytes, at most limit of them, into the input.
inline void Rollback_OrInput(uint8_t* input, const uint8_t* bytes, int32_t size, int32_t limit) {
    if (!bytes) return;
    const int32_t count = Rollback_ClampSize(size, limit);
    for (int32_t i = 0; i < count; ++i) input[i] |= bytes[i];
}
