#pragma once

#include "graphics/gif/GifPalette.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The neural-net colour quantiser of a GIF frame: a one-dimensional self-organising map of 256
// colours that learns from a sample of the frame's pixels and then answers, for any colour, the
// entry of the palette it learnt that lies nearest. Three entries are held back for black, white
// and the first colour sampled (the frame's background in most recordings), so that those survive
// exactly. Floating-point learning, integer search.
class NeuQuantNet {
public:
    static constexpr int kNetSize = 256;
    static constexpr int kReserved = 3;
    // The frames too small to sample with the widest stride.
    static constexpr size_t kMinimumPixels = 503;

    // pixels: 32-bit values with red in the low byte, then green and blue; alpha is ignored.
    // sampleFactor: one pixel in that many is learnt from (1 learns from every pixel).
    NeuQuantNet(const uint32_t* pixels, size_t count, int sampleFactor);

    // Learning, then the palette's integer form, sorted by green and indexed for the search.
    void Build();
    // The palette that Search indexes.
    const std::array<GifRgb, kNetSize>& ColourMap() const { return colourMap_; }
    // The palette entry nearest to the colour (sum of the component distances).
    uint8_t Search(int blue, int green, int red) const;

private:
    struct Neuron {
        double blue, green, red;
    };
    struct Entry {
        int32_t blue, green, red;
    };

    void Learn();
    int Contest(double blue, double green, double red);
    void Alter(int neuron, double rate, const Neuron& colour);
    void AlterNeighbours(int neuron, int radius, double rate, const Neuron& colour);
    void ToIntegers();
    void BuildIndex();

    const uint32_t* pixels_;
    size_t count_;
    int sampleFactor_;
    std::array<Neuron, kNetSize> network_{};
    std::array<double, kNetSize> frequency_{};
    std::array<double, kNetSize> bias_{};
    std::array<Entry, kNetSize> entries_{};
    std::array<int32_t, kNetSize> greenIndex_{};
    std::array<GifRgb, kNetSize> colourMap_{};
};
