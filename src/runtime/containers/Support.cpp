#include "runtime/containers/Support.h"

#include "runtime/memory/MemoryManager.h"

#include <cmath>
#include <cstring>

uint64_t Support_NextPowerOfTwo(uint64_t n) {
    // Smearing the highest bit of n - 1 downward gives one less than the answer; 0 wraps to 0.
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    n |= n >> 32;
    return n + 1;
}

char* Support_GetFilePath(const char* path, bool keepSeparator) {
    // Separators are ASCII and never occur inside a multi-byte UTF-8 sequence, so a byte search
    // from the end finds the last one.
    size_t length = 0;
    if (path) {
        for (size_t i = std::strlen(path); i > 0; --i) {
            if (path[i - 1] == '/' || path[i - 1] == '\\') {
                length = keepSeparator ? i : i - 1;
                break;
            }
        }
    }
    char* result = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    if (length) std::memcpy(result, path, length);
    result[length] = '\0';
    return result;
}

float Math_FModPositive(float a, float b) {
    if (b <= 0.0f || (a >= 0.0f && a < b)) return a;
    return std::fmod(std::fmod(a, b) + b, b);
}

int Compare_UInt32(const void* a, const void* b) {
    uint32_t left;
    uint32_t right;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    // A plain difference would wrap for keys more than 2^31 apart and order them backwards.
    return (left > right) - (left < right);
}
