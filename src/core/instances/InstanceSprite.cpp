#include "core/datafile/GameData.h"
#include "core/objects/Event.h"
#include "core/instances/InstanceSprite.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceQueues.h"
#include "layers/sequences/SpriteSequence.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/MathEpsilon.h"
#include "simulation/FrameClock.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cmath>

void CInstance::SetSpriteIndex(int32_t value) {
    if (value == spriteIndex) return;
    cachedFrameCount = -1;
    spriteIndex = value;
    ReleaseSkeleton();
    const CSprite* sprite = Sprite_Get(value);
    const int32_t frames = sprite ? sprite->frameCount : 0;
    if (sprite) GetSkeletonInstance();
    // A frame beyond the new sprite's frames starts the animation again, from the first keyframe
    // of a sprite that takes its frames from a sequence.
    if (std::trunc(imageIndex) >= float(frames)) {
        imageIndex = 0;
        if (CSequenceSpriteFramesTrack* track = SpriteSequence_FramesTrack(sprite, nullptr)) {
            sequencePosition = Track_GetKeyframeStore(track)->keyframes[0]->frame;
        }
    }
    instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    QueueCollisionUpdate();
}

// A skeleton's frames change with its animation: the frame keeps its place within the animation,
// and so does the skeleton's own.
float CInstance::GetImageIndex() {
    if (!ReleaseSkeletonIfUnused()) return imageIndex;
    const CSprite* sprite = Sprite_Get(spriteIndex);  // a kept skeleton's sprite exists
    const float frames = skeleton_->GetAnimationFrameCount(sprite, 0);
    if (frames > 0) {
        if (cachedFrameCount > 0 && frames != cachedFrameCount) {
            const float scale = frames / cachedFrameCount;
            imageIndex *= scale;
            skeleton_->lastFrame *= scale;
        }
        cachedFrameCount = frames;
    }
    return imageIndex;
}

int32_t CInstance::GetImageNumber() {
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (sprite && sprite->type == SPRITE_TYPE_SKELETON) {
        const CSkeletonInstance* skeleton = GetSkeletonInstance();
        const float frames = skeleton ? skeleton->GetAnimationFrameCount(sprite, 0) : 0;
        return frames >= 2147483647.0f ? 2147483647 : frames > 0 ? int32_t(frames) : 0;
    }
    return Sprite_GetFrameCount(spriteIndex);
}

UnhandledEvent Instance_AnimationEnd(EVENT_OTHER, EVENT_OTHER_ANIMATION_END);

void Instance_RaiseAnimationEnd(CInstance* instance) {
    if (!Instance_AnimationEnd.NoObjectHandles()) Event_Perform(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
}

void CInstance::SetSequenceImage(float position, bool silent) {
    CSequence* sequence = nullptr;
    CSequenceSpriteFramesTrack* track = SpriteSequence_FramesTrack(Sprite_Get(spriteIndex), &sequence);
    if (!track) return;
    const float previous = sequencePosition;
    sequencePosition = position;
    bool finished = false, wrapped = false;
    CSequence::WrapHeadPosition(sequence, sequencePosition, sequenceDirection, finished, wrapped);
    // A head outside every keyframe (the end of a sequence played once) keeps the frame it showed.
    const float frame = SpriteFramesTrack_EvaluateFrame(track, sequencePosition);
    if (frame >= 0) imageIndex = frame;
    if (!silent && sequence->playbackSpeed != 0) {
        Sequence_QueueMessageEvents(sequence, id, float(GameSpeedClock.GetFPS()), 1.0f, sequenceDirection, previous,
                                    sequencePosition);
    }
    if (wrapped && !Instance_AnimationEnd.KnownUnhandled()) Instance_RaiseAnimationEnd(this);
}

namespace {

// A script that wrote image_index moves the head to that frame first; then the head plays on by
// image_speed in the sequence's direction at the sequence's speed.
void AdvanceThroughSequence(CInstance* instance, const CSprite* sprite, CSequence* sequence,
                            CSequenceSpriteFramesTrack* track) {
    const float shown = SpriteFramesTrack_EvaluateFrame(track, instance->sequencePosition);
    if (std::fabs(double(shown) - double(instance->imageIndex)) > Math_GetEpsilon()) {
        instance->SetSequenceImage(SpriteSequence_HeadForFrame(track, instance->imageIndex, sprite->frameCount), true);
    }
    double step = double(instance->imageSpeed) * instance->sequenceDirection * sequence->playbackSpeed;
    if (sequence->playbackSpeedType != 1) {
        const double fps = GameSpeedClock.GetFPS();
        step = fps > 0 ? step / fps : 0.0;
    }
    instance->SetSequenceImage(float(double(instance->sequencePosition) + step), false);
}

}  // namespace

void Instance_AdvanceThroughSprite(CInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    if (!sprite) {
        Instance_AdvanceWithoutFrames(instance);
        return;
    }
    CSequence* sequence = nullptr;
    if (CSequenceSpriteFramesTrack* track = g_GameData.version2 ? SpriteSequence_FramesTrack(sprite, &sequence) : nullptr) {
        AdvanceThroughSequence(instance, sprite, sequence, track);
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
    if (!Instance_AnimationEnd.KnownUnhandled()) Instance_RaiseAnimationEnd(instance);
}

void Instance_RefreshSpriteBounds(int32_t sprite) {
    if (!Run_Room) return;
    for (const InstanceLinkList* list : {&Run_Room->activeList, &Run_Room->deactivatedList}) {
        for (CInstance* instance = list->head; instance; instance = instance->roomLink.next) {
            if (instance->spriteIndex != sprite) continue;
            instance->instanceFlags |= INSTANCE_FLAG_BBOX_DIRTY;
            instance->QueueCollisionUpdate();
        }
    }
}
