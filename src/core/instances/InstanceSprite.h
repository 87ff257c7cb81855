#pragma once

#include "core/objects/EventDispatch.h"
#include "runtime/instances/Instance.h"

#include <cmath>

// Whether some object handles Animation End, kept until the handlers change.
extern UnhandledEvent Instance_AnimationEnd;

// Animation End for an instance whose image wrapped, unless no object handles it. Out of line: the
// advance of an instance that raises nothing stays a few instructions in the walk that calls it.
void Instance_RaiseAnimationEnd(CInstance* instance);
// The advance of an instance with a sprite.
void Instance_AdvanceThroughSprite(CInstance* instance);

// After a sprite's size, origin or box changed: the instances of the current room that show it,
// active and deactivated, get their bounding boxes marked out of date and their collision data
// queued for an update.
void Instance_RefreshSpriteBounds(int32_t sprite);

// Without a sprite there are no frames: every step the image wraps onto itself, unless it is not a
// number. While no object handles Animation End, raising it has no effect: that answer costs a
// load and a compare.
inline void Instance_AdvanceWithoutFrames(CInstance* instance) {
    instance->imageIndex += instance->imageSpeed;
    if (!std::isnan(instance->imageIndex) && !Instance_AnimationEnd.KnownUnhandled()) {
        Instance_RaiseAnimationEnd(instance);
    }
}

// Inline, for the walk over every instance at each frame's start: instances without a sprite are
// the common case of rooms of plain instances, and take no call.
inline void CInstance::AdvanceImage() {
    if (spriteIndex < 0) {
        Instance_AdvanceWithoutFrames(this);
    } else {
        Instance_AdvanceThroughSprite(this);
    }
}
