#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct DeviceTexture;

// Triangle lists of the vertex batch held back while draws of other textures follow, so that
// the sprites and the text of a menu, drawn in turns, become one draw per texture. A run joins an
// earlier one of its texture and format only when no run drawn between them may change a pixel
// it may change: draws that share no pixel leave the same pixels in either order. Where a run's
// pixels cannot be told, it joins nothing and nothing is moved past it.
class HeldRuns {
public:
    struct Run {
        DeviceTexture* texture = nullptr;
        int32_t format = 0;
        int32_t count = 0;
        std::vector<uint8_t> bytes;
        // Where the run's draws may change pixels: a rectangle per quad of a short run, one
        // around all of a long one, with a pixel to spare.
        std::vector<platform::D3D11_RECT> areas;
    };

    bool Empty() const { return held_ == 0; }
    size_t Size() const { return held_; }
    bool Holds(const DeviceTexture* texture) const;
    // Holds `count` vertices of the format (whose stride is `stride`), drawn with `texture`, after
    // those already held, their pixels worked out under the current transform and viewport.
    void Hold(DeviceTexture* texture, int32_t format, int32_t stride, const uint8_t* bytes, int32_t count);
    // The runs held, in the order they are to be drawn; Clear lets them go, keeping their storage.
    const Run* begin() const { return runs_.data(); }
    const Run* end() const { return runs_.data() + held_; }
    void Clear() { held_ = 0; }

private:
    std::vector<Run> runs_;  // the first held_ are held; the rest keep their storage for reuse
    size_t held_ = 0;
    std::vector<platform::D3D11_RECT> areas_;  // the footprint of the vertices being held, storage reused
};

// Whether the built-in vertex format places its vertices where the batch can tell their pixels.
bool HeldRuns_Placeable(int32_t format);
