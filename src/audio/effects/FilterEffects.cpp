/*
 * Turns an angle and the stored q and gain into raw second-order filter coefficients.
 * BiquadEffect::Recompute calls Compute after a parameter change and divides the result by a0
 * before Process uses it. Each returned list follows the field order a0, b0, b1, b2, a1, a2, so a
 * swapped entry still compiles but changes the filter.
 */
#include "audio/effects/FilterEffects.h"

#include <cmath>

namespace {

// The high- and low-pass evaluate cosine and sine in double precision and round them to float.
struct PassTerms {
    float cosine;
    float alpha;
};

PassTerms Pass(float w, float q) {
    return {float(std::cos(double(w))), float(std::sin(double(w))) / (2.0f * q)};
}

// The shelves' terms: A = sqrt(gain), s = 2 sqrt(A) alpha, cosine and sine in single precision.
struct ShelfTerms {
    float a;
    float cosine;
    float s;
};

// The divisions by q rely on the clamp in ApplyParameter, which keeps q at 1 or more.
ShelfTerms Shelf(float w, float q, float gain) {
    const float a = std::sqrt(gain);
    const float alpha = std::sin(w) / (2.0f * q);
    return {a, std::cos(w), 2.0f * std::sqrt(a) * alpha};
}

}  // namespace

// b0 + b1 + b2 is zero, so a constant input fades out.
BiquadEffect::Coefficients HPF2Effect::Compute(float w) const {
    const PassTerms t = Pass(w, q);
    const float b0 = (1.0f + t.cosine) * 0.5f;
    return {1.0f + t.alpha, b0, -(1.0f + t.cosine), b0, -2.0f * t.cosine, 1.0f - t.alpha};
}

// The b terms and the a terms both sum to 2 - 2 cos w, so a constant input keeps its level.
BiquadEffect::Coefficients LPF2Effect::Compute(float w) const {
    const PassTerms t = Pass(w, q);
    const float b0 = (1.0f - t.cosine) * 0.5f;
    return {1.0f + t.alpha, b0, 1.0f - t.cosine, b0, -2.0f * t.cosine, 1.0f - t.alpha};
}

// A gain of 4 gives a = 2, and at the centre frequency the output is a * a = 4 times the input.
// The gain clamp keeps a above zero.
BiquadEffect::Coefficients PeakEQEffect::Compute(float w) const {
    const float a = std::sqrt(gain);
    const float alpha = std::sin(w) / (2.0f * q);
    const float cosine = std::cos(w);
    return {1.0f + alpha / a, 1.0f + alpha * a, -2.0f * cosine, 1.0f - alpha * a, -2.0f * cosine, 1.0f - alpha / a};
}

// Low frequencies pass at unit gain and the top of the band reaches a * a, the full gain.
BiquadEffect::Coefficients HiShelfEffect::Compute(float w) const {
    const ShelfTerms t = Shelf(w, q, gain);
    const float a = t.a;
    return {(a + 1.0f) - (a - 1.0f) * t.cosine + t.s,
            a * ((a + 1.0f) + (a - 1.0f) * t.cosine + t.s),
            -2.0f * a * ((a - 1.0f) + (a + 1.0f) * t.cosine),
            a * ((a + 1.0f) + (a - 1.0f) * t.cosine - t.s),
            2.0f * ((a - 1.0f) - (a + 1.0f) * t.cosine),
            (a + 1.0f) - (a - 1.0f) * t.cosine - t.s};
}

// The high shelf with the cosine's sign flipped and b1 and a1 negated, so the full gain lands at
// the low end instead.
BiquadEffect::Coefficients LoShelfEffect::Compute(float w) const {
    const ShelfTerms t = Shelf(w, q, gain);
    const float a = t.a;
    return {(a + 1.0f) + (a - 1.0f) * t.cosine + t.s,
            a * ((a + 1.0f) - (a - 1.0f) * t.cosine + t.s),
            2.0f * a * ((a - 1.0f) - (a + 1.0f) * t.cosine),
            a * ((a + 1.0f) - (a - 1.0f) * t.cosine - t.s),
            -2.0f * ((a - 1.0f) + (a + 1.0f) * t.cosine),
            (a + 1.0f) + (a - 1.0f) * t.cosine - t.s};
}
