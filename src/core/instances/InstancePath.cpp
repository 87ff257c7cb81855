/*
 * Moves an instance along a path. StartPath sets up the path state and, unless the path is
 * relative, puts the instance on its starting point; StepPath then advances the position, a
 * fraction from 0 to 1 of the path's length, applies the end action and places the instance. A
 * path index of -1 means that no path is followed. StepPath returns true when an end was reached
 * with a nonzero speed.
 */
#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/MotionMath.h"

#include <cmath>

void CInstance::StartPath(int32_t path, float pathSpeed, float scale, float orientation, bool relative,
                          int32_t endAction) {
    SetPathIndex(path);
    if (path < 0) return;
    InstancePathState& state = PathState();
    const CPath* found = Path_Get(path);
    // A missing path or one without length cannot be followed, as StepPath divides by the length.
    if (!found || found->GetLength() <= 0) {
        state.pathIndex = -1;
        return;
    }
    state.pathSpeed = pathSpeed;
    // A negative speed runs the path backwards, so it starts at the far end.
    state.pathPosition = pathSpeed >= 0 ? 0.0f : 1.0f;
    state.pathPositionPrevious = state.pathPosition;
    state.pathScale = scale;
    if (scale < 0) {
        state.pathIndex = -1;
        return;
    }
    state.pathOrientation = orientation;
    state.pathEndAction = endAction;
    // A relative path begins where the instance stands: that place becomes the origin and the
    // instance is not moved.
    if (relative) {
        state.pathOriginX = x;
        state.pathOriginY = y;
        return;
    }
    const PathPosition start = found->GetPosition(pathSpeed < 0 ? 1.0f : 0.0f);
    SetPosition(start.x, start.y);
    // The origin is the point at 0 even when the instance starts at 1, because StepPath measures
    // its offsets from that point.
    const PathPosition origin = found->GetPosition(0);
    state.pathOriginX = origin.x;
    state.pathOriginY = origin.y;
}

bool CInstance::StepPath() {
    if (!pathState_) return false;
    InstancePathState& state = *pathState_;
    const CPath* path = Path_Get(state.pathIndex);
    if (!path || !(path->GetLength() > 0)) return false;

    const float theta = state.pathOrientation * kMotionRadiansPerDegree;
    const float c = std::cos(theta), s = std::sin(theta);
    const float pointSpeed = path->GetPosition(state.pathPosition).speed;
    // A point speed of 100 at scale 1 gives factor 1: path speed 5 on a length of 200 then adds
    // 0.025. At scale 2 it adds 0.0125, which on the doubled path is again 5 pixels.
    const float factor = pointSpeed / (state.pathScale * 100);
    SetPathPosition(state.pathPosition + state.pathSpeed * factor / path->GetLength());

    bool ended = false;
    float& position = state.pathPosition;
    if (!(position > 0 && position < 1)) {
        ended = state.pathSpeed != 0;
        const bool atStart = position < 0 || (position == 0 && state.pathSpeed < 0);
        const bool atEnd = position > 1 || (position == 1 && state.pathSpeed > 0);
        switch (state.pathEndAction) {
        case PATH_END_STOP:
            if (atStart || atEnd) {
                position = atStart ? 0.0f : 1.0f;
                // Ends the path for later steps; this one still uses the path already fetched to
                // place the instance on its end point.
                state.pathIndex = -1;
            }
            break;
        case PATH_END_RESTART:
            if (atStart) position += 1;
            // The overshoot is kept: 1.02 becomes 0.02.
            if (atEnd) position -= 1;
            break;
        case PATH_END_CONTINUE: {
            // The path goes on from where it ended: its origin moves by its own span.
            const PathPosition first = path->GetPosition(0), last = path->GetPosition(1);
            const float dx = last.x - first.x, dy = last.y - first.y;
            const float rx = (c * dx + s * dy) * state.pathScale;
            const float ry = (c * dy - s * dx) * state.pathScale;
            if (atStart) {
                state.pathOriginX -= rx;
                state.pathOriginY -= ry;
                position += 1;
            } else if (atEnd) {
                state.pathOriginX += rx;
                state.pathOriginY += ry;
                position -= 1;
            }
            break;
        }
        case PATH_END_REVERSE:
            if (atStart) {
                position = -position;
                state.pathSpeed = std::fabs(state.pathSpeed);
            } else if (atEnd) {
                // Mirrored at the end: 1.03 becomes 0.97, and the negative speed leads back from
                // there.
                position = 2 - position;
                state.pathSpeed = -std::fabs(state.pathSpeed);
            }
            break;
        default:
            position = 1;
            state.pathIndex = -1;
            break;
        }
    }

    const PathPosition first = path->GetPosition(0);
    const PathPosition point = path->GetPosition(position);
    const float dx = point.x - first.x, dy = point.y - first.y;
    // The offset from the path's first point is turned, scaled and added to the origin. At 90
    // degrees and scale 1, an offset of (10, 0) becomes (0, -10).
    const float nx = state.pathOriginX + (dx * c + dy * s) * state.pathScale;
    const float ny = state.pathOriginY + (dy * c - dx * s) * state.pathScale;
    // The motion of the step becomes the instance's direction; its speed stays 0, so that the
    // motion pass adds nothing more.
    if (nx - x != hspeed_) {
        hspeed_ = nx - x;
        UpdateSpeedDirection();
    }
    if (ny - y != vspeed_) {
        vspeed_ = ny - y;
        UpdateSpeedDirection();
    }
    if (speed_ != 0) {
        speed_ = 0;
        UpdateHVSpeed();
    }
    SetPosition(nx, ny);
    return ended;
}
