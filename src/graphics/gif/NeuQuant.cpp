#include "graphics/gif/NeuQuant.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int kLearningCycles = 100;
// The neighbourhood radius in neurons, with 6 fractional bits, and its shrinking per step.
constexpr int kRadiusShift = 6;
constexpr int kInitialRadius = 32 << kRadiusShift;
constexpr int kRadiusDecrease = 30;
// The learning rate with 10 fractional bits.
constexpr int kInitialAlpha = 1024;
constexpr double kAlphaScale = 1024.0;
// How fast frequencies follow the winners (beta), and how strongly bias favours rare winners
// (beta x gamma).
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
// Strides through the frame: primes, so that the sample is spread over the whole frame unless the
// frame's size is a multiple of one.
constexpr size_t kPrimes[] = {499, 491, 487, 503};
// Larger than any distance of two colours in the search.
constexpr int kSearchStart = 1000;

size_t Stride(size_t count) {
    for (size_t i = 0; i + 1 < std::size(kPrimes); ++i) {
        if (count % kPrimes[i] != 0) return kPrimes[i];
    }
    return kPrimes[std::size(kPrimes) - 1];
}

int RadiusNeurons(int radius) {
    const int neurons = radius >> kRadiusShift;
    return neurons <= 1 ? 0 : neurons;
}

}  // namespace

NeuQuantNet::NeuQuantNet(const uint32_t* pixels, size_t count, int sampleFactor)
    : pixels_(pixels), count_(count), sampleFactor_(std::max(sampleFactor, 1)) {
    network_[0] = {0, 0, 0};
    network_[1] = {255, 255, 255};
    network_[2] = {0, 0, 0};  // the first sample takes it
    for (int i = kReserved; i < kNetSize; ++i) {
        const double level = double(i - kReserved) * 255.0 / double(kNetSize - kReserved);
        network_[size_t(i)] = {level, level, level};
    }
    frequency_.fill(1.0 / kNetSize);
}

void NeuQuantNet::Build() {
    Learn();
    ToIntegers();
    BuildIndex();
    for (int k = 0; k < kNetSize; ++k) {
        const Entry& entry = entries_[size_t(k)];
        colourMap_[size_t(k)] = {uint8_t(entry.red), uint8_t(entry.green), uint8_t(entry.blue)};
    }
}

void NeuQuantNet::Learn() {
    const size_t samples = count_ / size_t(sampleFactor_);
    const size_t delta = std::max<size_t>(samples / kLearningCycles, 1);
    int alpha = kInitialAlpha;
    int radius = kInitialRadius;
    int rad = RadiusNeurons(radius);
    const int alphaDivisor = 30 + (sampleFactor_ - 1) / 3;
    const size_t step = Stride(count_);
    size_t pos = 0;
    for (size_t i = 0; i < samples; ++i) {
        const uint32_t pixel = pixels_[pos];
        const Neuron colour = {double((pixel >> 16) & 0xff), double((pixel >> 8) & 0xff), double(pixel & 0xff)};
        if (i == 0) network_[2] = colour;
        int j = -1;
        for (int reserved = 0; reserved < kReserved && j < 0; ++reserved) {
            const Neuron& n = network_[size_t(reserved)];
            if (n.blue == colour.blue && n.green == colour.green && n.red == colour.red) j = reserved;
        }
        if (j < 0) j = Contest(colour.blue, colour.green, colour.red);
        if (j >= kReserved) {
            const double rate = double(alpha) / kAlphaScale;
            Alter(j, rate, colour);
            if (rad > 0) AlterNeighbours(j, rad, rate, colour);
        }
        pos += step;
        while (pos >= count_) pos -= count_;
        if ((i + 1) % delta == 0) {
            alpha -= alpha / alphaDivisor;
            radius -= radius / kRadiusDecrease;
            rad = RadiusNeurons(radius);
        }
    }
}

// The neuron that learns the colour: the nearest one, handicapped by how often each has won, so that
// every neuron gets its share. Updates the frequencies and biases on the way.
int NeuQuantNet::Contest(double blue, double green, double red) {
    double bestDistance = std::numeric_limits<float>::max();
    double bestBiasDistance = bestDistance;
    int best = kReserved, bestBiased = kReserved;
    for (int i = kReserved; i < kNetSize; ++i) {
        const Neuron& n = network_[size_t(i)];
        const double distance = std::fabs(n.blue - blue) + std::fabs(n.green - green) + std::fabs(n.red - red);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
        const double biasDistance = distance - bias_[size_t(i)];
        if (biasDistance < bestBiasDistance) {
            bestBiasDistance = biasDistance;
            bestBiased = i;
        }
        frequency_[size_t(i)] -= frequency_[size_t(i)] * kBeta;
        bias_[size_t(i)] += frequency_[size_t(i)] * kBetaGamma;
    }
    frequency_[size_t(best)] += kBeta;
    bias_[size_t(best)] -= kBetaGamma;
    return bestBiased;
}

void NeuQuantNet::Alter(int neuron, double rate, const Neuron& colour) {
    Neuron& n = network_[size_t(neuron)];
    n.blue -= (n.blue - colour.blue) * rate;
    n.green -= (n.green - colour.green) * rate;
    n.red -= (n.red - colour.red) * rate;
}

// Pulls the neurons within `radius` of the winner toward the colour, less the further they are; the
// reserved neurons stay.
void NeuQuantNet::AlterNeighbours(int neuron, int radius, double rate, const Neuron& colour) {
    const int lo = std::max(neuron - radius, kReserved - 1);
    const int hi = std::min(neuron + radius, kNetSize);
    const double radiusSquared = double(radius) * double(radius);
    int up = neuron + 1, down = neuron - 1, q = 0;
    while (up < hi || down > lo) {
        const double factor = rate * (radiusSquared - double(q) * double(q)) / radiusSquared;
        ++q;
        if (up < hi) Alter(up++, factor, colour);
        if (down > lo) Alter(down--, factor, colour);
    }
}

void NeuQuantNet::ToIntegers() {
    const auto component = [](double value) { return int32_t(std::clamp(value + 0.5, 0.0, 255.0)); };
    for (int i = 0; i < kNetSize; ++i) {
        const Neuron& n = network_[size_t(i)];
        entries_[size_t(i)] = {component(n.blue), component(n.green), component(n.red)};
    }
}

// Sorts the entries by green (a stable selection: the first smallest wins) and records, for every
// green level, where the search starts.
void NeuQuantNet::BuildIndex() {
    for (int i = 0; i < kNetSize; ++i) {
        int smallest = i;
        for (int j = i + 1; j < kNetSize; ++j) {
            if (entries_[size_t(j)].green < entries_[size_t(smallest)].green) smallest = j;
        }
        std::swap(entries_[size_t(i)], entries_[size_t(smallest)]);
    }
    int previous = 0, start = 0;
    for (int i = 0; i < kNetSize; ++i) {
        const int green = entries_[size_t(i)].green;
        if (green == previous) continue;
        greenIndex_[size_t(previous)] = (start + i) / 2;
        for (int j = previous + 1; j < green; ++j) greenIndex_[size_t(j)] = i;
        previous = green;
        start = i;
    }
    greenIndex_[size_t(previous)] = (start + kNetSize - 1) / 2;
    for (int j = previous + 1; j < kNetSize; ++j) greenIndex_[size_t(j)] = kNetSize - 1;
}

// Walks out from the entries of the colour's green, up and down, each way stopping once the green
// distance alone reaches the best distance found.
uint8_t NeuQuantNet::Search(int blue, int green, int red) const {
    int bestDistance = kSearchStart, best = 0;
    const auto consider = [&](int position, int greenDistance) {
        const Entry& e = entries_[size_t(position)];
        int distance = std::abs(greenDistance) + std::abs(e.blue - blue);
        if (distance >= bestDistance) return;
        distance += std::abs(e.red - red);
        if (distance >= bestDistance) return;
        bestDistance = distance;
        best = position;
    };
    int i = greenIndex_[size_t(std::clamp(green, 0, kNetSize - 1))], j = i - 1;
    while (i < kNetSize || j >= 0) {
        if (i < kNetSize) {
            const int distance = entries_[size_t(i)].green - green;
            if (distance >= bestDistance) {
                i = kNetSize;
            } else {
                consider(i++, distance);
            }
        }
        if (j >= 0) {
            const int distance = green - entries_[size_t(j)].green;
            if (distance >= bestDistance) {
                j = -1;
            } else {
                consider(j--, distance);
            }
        }
    }
    return uint8_t(best);
}
