#pragma once

#include <cstdint>
#include <vector>

// Render targets that filters draw through, kept by size and reused from frame to frame: a surface
// is freed only once it has gone unused for more than one frame. Main thread only.
class TempSurfacePool {
public:
    // A surface of that size marked in use: a free one that still exists, else a new one (-1 when
    // none can be made).
    int32_t Get(int32_t width, int32_t height);
    // Marks the surface free as of that frame; a surface the pool does not hold in use is left as it
    // is, with a console warning.
    void Release(int32_t surfaceId, int32_t frame);
    // Frees the surfaces that are gone or were last released more than one frame before `frame`.
    void Sweep(int32_t frame);
    // Frees every surface and empties the pool.
    void FreeAll();
    int32_t Count() const { return int32_t(entries_.size()); }

private:
    struct Entry {
        int32_t width;
        int32_t height;
        int32_t surfaceId;
        int32_t releaseFrame;
        bool inUse;
    };
    std::vector<Entry> entries_;
};
