/*
 * Makes 64-bit content names from a counter or from XXH3 hashes of the inputs.
 */
#include "platform/displaydevice/ContentIds.h"

#include <xxhash.h>

#include <atomic>

namespace platform {

uint64_t Content_Fresh() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Content_OfBytes(const void* bytes, size_t size) { return XXH3_64bits(bytes, size); }

uint64_t Content_OfClear(const float rgba[4], const D3D11_TEXTURE2D_DESC& desc) {
    ContentKey key;
    key.Add(rgba[0], rgba[1], rgba[2], rgba[3], desc.Width, desc.Height, desc.Format);
    // A whole clear leaves nothing of the former contents, so the seed is 0 and not an earlier
    // name.
    return key.After(0);
}

uint64_t Content_OfCopy(uint64_t source, const D3D11_TEXTURE2D_DESC& desc) {
    ContentKey key;
    key.Add(desc.Width, desc.Height, desc.Format);
    return key.After(source);
}

// The earlier name is the seed, so the same step after different contents gets a different name.
uint64_t ContentKey::After(uint64_t before) const { return XXH3_64bits_withSeed(bytes_.data(), bytes_.size(), before); }

}  // namespace platform
