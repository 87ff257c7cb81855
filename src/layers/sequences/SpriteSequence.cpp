/*
 * Finds the frame track of a sprite's sequence and turns an image index into a head position on
 * it, spreading the index evenly over the keyframes, whatever their lengths.
 */
#include "layers/sequences/SpriteSequence.h"

#include "layers/sequences/Sequence.h"
#include "runtime/values/MathEpsilon.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>

CSequenceSpriteFramesTrack* SpriteSequence_FramesTrack(const CSprite* sprite, CSequence** sequence) {
    auto* played = sprite ? static_cast<CSequence*>(sprite->sequence) : nullptr;
    if (sequence) *sequence = played;
    CSequenceBaseTrack* first = played ? played->firstTrack : nullptr;
    if (!first || first->type != TRACK_SPRITE_FRAMES || Track_GetKeyframeCount(first) <= 0) return nullptr;
    return static_cast<CSequenceSpriteFramesTrack*>(first);
}

float SpriteSequence_HeadForFrame(CSequenceSpriteFramesTrack* track, float imageIndex, int32_t frameCount) {
    const IKeyframeStore* store = Track_GetKeyframeStore(track);
    const int32_t count = store ? store->count : 0;
    if (count <= 0) return 0.0f;
    const double share = frameCount > 0 ? double(imageIndex) / frameCount : 0.0;
    // Wraps the index into one cycle: with 4 frames, 5 gives 0.25 and -1 gives 0.75.
    double fraction = share - std::floor(share);
    if (!std::isfinite(fraction)) fraction = 0.0;
    const double h = count * fraction;
    double whole = std::floor(h);
    double within = h - whole;
    if (within + Math_GetEpsilon() >= 1.0) {
        whole += 1.0;
        within = 0.0;
    }
    // Rounding up may carry whole to count; the clamp then keeps the last keyframe, at its start.
    const int32_t key = int32_t(std::clamp(whole, 0.0, double(count - 1)));
    const KeyframeBase* keyframe = store->keyframes[key];
    return float(keyframe->frame + within * keyframe->length);
}
