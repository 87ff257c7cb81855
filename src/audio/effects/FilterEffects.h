/*
 * Declares the concrete filters that plug their formulas into BiquadEffect, which owns the
 * parameters, the filter memory and the sample loop. Each constructor tells the base whether a
 * gain exists, then loads the starting values.
 */
#pragma once

#include "audio/effects/BiquadEffect.h"

// The five single biquads; each type differs from the others only in its coefficient formulas.

class HPF2Effect final : public BiquadEffect {
public:
    // Construct reaches the pure virtual Compute through Recompute, so it has to run in this body
    // and not in the base constructor.
    explicit HPF2Effect(const float* parameters) : BiquadEffect(false) { Construct(parameters); }

protected:
    Coefficients Compute(float w) const override;
};

class LPF2Effect final : public BiquadEffect {
public:
    explicit LPF2Effect(const float* parameters) : BiquadEffect(false) { Construct(parameters); }

protected:
    Coefficients Compute(float w) const override;
};

class PeakEQEffect final : public BiquadEffect {
public:
    // With true, Construct also reads parameters[3], so the array needs four values.
    explicit PeakEQEffect(const float* parameters) : BiquadEffect(true) { Construct(parameters); }

protected:
    Coefficients Compute(float w) const override;
};

class HiShelfEffect final : public BiquadEffect {
public:
    explicit HiShelfEffect(const float* parameters) : BiquadEffect(true) { Construct(parameters); }

protected:
    Coefficients Compute(float w) const override;
};

class LoShelfEffect final : public BiquadEffect {
public:
    explicit LoShelfEffect(const float* parameters) : BiquadEffect(true) { Construct(parameters); }

protected:
    Coefficients Compute(float w) const override;
};
