#include "core/datafile/GameData.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "runtime/instances/Instance.h"
#include "simulation/FrameClock.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cmath>

void CInstance::SetSpriteIndex(int32_t value) {
    if (value == spriteIndex) return;
    cachedFrameCount = -1;
    spriteIndex = value;
    const CSprite* sprite = Sprite_Get(value);
    const int32_t frames = sprite ? sprite->frameCount : 0;
    // A frame beyond the new sprite's frames starts the animation again.
    if (std::trunc(imageIndex) >= float(frames)) imageIndex = 0;
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
}

// Only a skeleton's animation rescales the frame when its frame count changes; no instance holds a
// skeleton until skeletal sprites are built, so the stored frame is the answer.
float CInstance::GetImageIndex() { return imageIndex; }

int32_t CInstance::GetImageNumber() const { return Sprite_GetFrameCount(spriteIndex); }

namespace {

UnhandledEvent s_animationEnd(EVENT_OTHER, EVENT_OTHER_ANIMATION_END);

__attribute__((noinline)) void PerformAnimationEnd(CInstance* instance) {
    if (!s_animationEnd.NoObjectHandles()) Event_Perform(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}

// While no object handles Animation End, raising it has no effect: that answer costs no lookup, no
// call and no stack frame.
inline void RaiseAnimationEnd(CInstance* instance) {
    if (!s_animationEnd.KnownUnhandled()) PerformAnimationEnd(instance);
}

// Without a sprite there are no frames: every step the image wraps onto itself, unless it is not a
// number.
inline void AdvanceWithoutFrames(CInstance* instance) {
    instance->imageIndex += instance->imageSpeed;
    if (!std::isnan(instance->imageIndex)) RaiseAnimationEnd(instance);
}

__attribute__((noinline)) void AdvanceThroughSprite(CInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (!sprite) {
        AdvanceWithoutFrames(instance);
        return;
    }
    float& imageIndex = instance->imageIndex;
    if (!g_GameData.version2) {
        imageIndex += instance->imageSpeed;
    } else if (sprite->playbackSpeedType == SPRITE_SPEED_FRAMES_PER_GAME_FRAME) {
        imageIndex += instance->imageSpeed * sprite->playbackSpeed;
    } else if (const double fps = GameSpeedClock.fps; fps > 0) {
        // Frames per second become frames per step at the game's speed, which a fixed rate is
        // (GetFPS's answer then, without its call).
        imageIndex += float(sprite->playbackSpeed / fps) * instance->imageSpeed;
    }
    const float frames = float(sprite->frameCount);
    if (imageIndex >= frames) {
        imageIndex -= frames;
    } else if (imageIndex < 0) {
        imageIndex += frames;
    } else {
        return;
    }
    RaiseAnimationEnd(instance);
}

}  // namespace

void CInstance::AdvanceImage() {
    // Instances without a sprite are the common case of rooms of plain instances: they take no
    // call and no stack frame.
    if (spriteIndex < 0) {
        AdvanceWithoutFrames(this);
    } else {
        AdvanceThroughSprite(this);
    }
}
