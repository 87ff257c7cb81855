#include "graphics/images/TextureScale.h"

#include <atomic>

namespace {
// Read by decode jobs on worker threads while the main thread may set it.
std::atomic<int32_t> s_globalScale{1};
}  // namespace

int32_t Texture_GetGlobalScale() { return s_globalScale.load(std::memory_order_relaxed); }

void Texture_SetGlobalScale(int32_t scale) { s_globalScale.store(scale, std::memory_order_relaxed); }

void Image_HalveByFactor(uint8_t* pixels, int32_t* width, int32_t* height, int32_t factor) {
    int32_t w = *width, h = *height;
    while (factor >= 2 && w >= 2 && h >= 2) {
        const int32_t halfW = w / 2, halfH = h / 2;
        // Output row y is written over input rows 2y and 2y + 1, which are never read again.
        for (int32_t y = 0; y < halfH; ++y) {
            const uint8_t* top = pixels + size_t(2 * y) * size_t(w) * 4;
            const uint8_t* bottom = top + size_t(w) * 4;
            uint8_t* out = pixels + size_t(y) * size_t(halfW) * 4;
            for (int32_t x = 0; x < halfW; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const size_t left = size_t(2 * x) * 4 + size_t(c), right = left + 4;
                    out[size_t(x) * 4 + size_t(c)] = uint8_t((top[left] + top[right] + bottom[left] + bottom[right]) / 4);
                }
            }
        }
        w = halfW;
        h = halfH;
        factor /= 2;
    }
    *width = w;
    *height = h;
}
