/*
 * Hands out surfaces by exact size and takes them back stamped with the frame of their release.
 * Sweep, run at the end of each frame, compares that stamp with the current frame, so a surface
 * needed every frame is reused instead of recreated.
 */
#include "graphics/effects/TempSurfacePool.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/diagnostics/Console.h"

int32_t TempSurfacePool::Get(int32_t width, int32_t height) {
    for (Entry& entry : entries_) {
        if (!entry.inUse && entry.width == width && entry.height == height && GR_Surface_Exists(entry.surfaceId)) {
            entry.inUse = true;
            return entry.surfaceId;
        }
    }
    const int32_t id = GR_Surface_Create(width, height, -1, SURFACE_RGBA8);
    if (id < 0) return -1;
    // Starts in use; the release frame of -1 is not read until Release has replaced it.
    entries_.push_back({width, height, id, -1, true});
    return id;
}

void TempSurfacePool::Release(int32_t surfaceId, int32_t frame) {
    for (Entry& entry : entries_) {
        if (entry.surfaceId != surfaceId) continue;
        if (entry.inUse) {
            entry.inUse = false;
            entry.releaseFrame = frame;
        } else {
            g_DebugConsole->Output("Temporary surface %d released while not in use\n", surfaceId);
        }
    }
}

void TempSurfacePool::Sweep(int32_t frame) {
    for (size_t i = 0; i < entries_.size();) {
        const Entry& entry = entries_[i];
        // Released in frame 10, a surface survives the sweep of frame 11 (difference 1) and is
        // freed in that of frame 12.
        const bool stale = !entry.inUse && int64_t(frame) - entry.releaseFrame > 1;
        if (!GR_Surface_Exists(entry.surfaceId) || stale) {
            GR_Surface_Free(entry.surfaceId, false);
            // The last entry takes the slot, which is then looked at again.
            entries_[i] = entries_.back();
            entries_.pop_back();
        } else {
            ++i;
        }
    }
}

void TempSurfacePool::FreeAll() {
    for (const Entry& entry : entries_) GR_Surface_Free(entry.surfaceId, false);
    entries_.clear();
}
