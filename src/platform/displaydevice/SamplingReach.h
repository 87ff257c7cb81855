#pragma once

#include "platform/displaydevice/DeviceTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the layer reads from a pair of shaders to find the pixels of a draw whose textures hold
// transparent black outside one rectangle each (see SamplingReach.cpp).
namespace platform {

struct Interval {
    double low = 0, high = 0;
};

// How far from one interpolated coordinate a pixel shader samples. Known only when every call of
// `texture` reads its sampler at `coordinate` itself or moved by an offset made of numbers, loop
// counters with constant bounds and scalars of its constant buffers; `coordinate` is empty
// otherwise.
struct SamplingReach {
    struct Counter {
        std::string name;
        Interval range;
    };
    struct Constant {
        std::string name;
        unsigned slot = 0, byte = 0;
    };
    std::string coordinate;
    std::vector<std::vector<std::string>> offsets;  // the coordinate argument of each call
    std::vector<Counter> counters;
    std::vector<Constant> constants;
};
SamplingReach SamplingReach_Read(const std::string& pixelText);
// The range of the offsets on each axis, given the bytes of the pixel constant buffers (null for
// a slot whose bytes are unknown); false when a value is unknown or not finite.
bool SamplingReach_Offsets(const SamplingReach& reach,
                           const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants, Interval* u,
                           Interval* v);

// Where a vertex shader puts its vertices, when it is `gl_Position = M[k] * vec4(position, 1.0)`
// with `M` a matrix array that begins its constant buffer `slot`: `byte` is where M[k] begins.
struct VertexPlacement {
    std::string position;  // empty: the placement is not known
    unsigned slot = 0, byte = 0;
};
VertexPlacement VertexPlacement_Read(const std::string& vertexText);

// A corner of a draw's triangle: its clip-space position and its texture coordinate.
struct ClipCorner {
    double clip[4];
    double uv[2];
};
// The pixels of the viewport that any triangle (three corners each) covers where its coordinate
// lies within `u` x `v`, with a pixel to spare on every side; false when a corner lies at or
// behind the eye (clip w <= 0) or a value is not finite.
bool SamplingReach_Covered(const std::vector<ClipCorner>& corners, Interval u, Interval v,
                           const D3D11_VIEWPORT& viewport, D3D11_RECT* area);

}  // namespace platform
