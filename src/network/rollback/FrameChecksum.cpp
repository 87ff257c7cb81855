#include "network/rollback/FrameChecksum.h"

namespace {

constexpr int64_t kWordsPerBlock = 360;

// Folds the carries above bit 15 back into the low half; the shift is arithmetic, so a negative
// sum folds to a negative one.
inline uint32_t Fold(uint32_t sum) {
    const int32_t value = int32_t(sum);
    return uint32_t((value & 0xFFFF) + (value >> 16));
}

}  // namespace

uint32_t Rollback_FrameChecksum(const uint8_t* data, int64_t length) {
    // The sums are 32-bit signed; unsigned arithmetic gives the same bits and wraps where signed
    // arithmetic would be undefined.
    uint32_t sum1 = 0xFFFF;
    uint32_t sum2 = 0xFFFF;
    int64_t words = length > 0 ? length / 2 : 0;
    const uint8_t* at = data;
    while (words > 0) {
        const int64_t block = words < kWordsPerBlock ? words : kWordsPerBlock;
        for (int64_t i = 0; i < block; ++i, at += 2) {
            const int16_t word = int16_t(uint16_t(at[0] | (at[1] << 8)));
            sum1 += uint32_t(int32_t(word));
            sum2 += sum1;
        }
        sum1 = Fold(sum1);
        sum2 = Fold(sum2);
        words -= block;
    }
    if (length > 0 && (length & 1)) {
        sum1 += *at;
        sum2 += sum1;
    }
    const uint32_t high = (sum2 & 0xFFFF0000u) + (sum2 << 16);
    const uint32_t low = uint32_t(int32_t(sum1) >> 16) + (sum1 & 0xFFFF);
    return high | low;
}
