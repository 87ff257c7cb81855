#pragma once

#include <cstdint>

// What the instance and collision builtins read of a rollback session. No session runs in this
// build, so every flag stays off.
struct RollbackState {
    bool running = false;
    // Managed objects may not be changed, created or destroyed now (draw and destroy events, and
    // before the session's start event); the reason says why.
    bool managedRestricted = false;
    const char* restrictionReason = "No error";
    int32_t currentFrame = 0;
    // Instances marked for destruction that the session has not finished yet.
    int32_t pendingDestroyCount = 0;
    // place_free scans the room's active list directly instead of the collision index.
    bool scanActiveList = false;
};

extern RollbackState g_RollbackState;
