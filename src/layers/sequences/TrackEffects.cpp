#include "layers/sequences/TrackEffects.h"

#include "audio/Emitter.h"
#include "audio/PlaySoundParams.h"
#include "audio/Voice.h"
#include "audio/properties/SoundProperties.h"
#include "core/frame/FrameLoop.h"
#include "layers/LayerTypes.h"
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/SequenceQueues.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/containers/Support.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "simulation/FrameClock.h"
#include "simulation/particles/ParticleSystem.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Set bits of the parameters an instance track hands to its instance.
constexpr uint32_t kSetRotation = 1u << 8;
constexpr uint32_t kSetBlendMultiply = 1u << 10;
constexpr uint32_t kSetPosition = 1u << 14;
constexpr uint32_t kSetScale = 1u << 15;
constexpr uint32_t kSetImageSpeed = 1u << 17;
constexpr uint32_t kSetImageIndex = 1u << 18;

constexpr uint32_t kWhite = 0xFFFFFF;
// The instance id an instance track's node holds while no instance is shown.
constexpr int32_t kNoInstance = -4;
// Emitters of a particle system made from an asset that emit all at once.
constexpr int32_t kBurstMode = 1;
// The priority of a track's voices.
constexpr float kTrackVoicePriority = 1.0f;

// Calls visit(index, key) for every key of every keyframe of class K in the store, in keyframe and
// slot order, with the keyframe and the key on the track path.
template <typename K, typename Visit>
void ForEachKeyOnPath(const IKeyframeStore* store, Visit&& visit) {
    for (int32_t i = 0; i < store->count; ++i) {
        Keyframe<K>* keyframe = KeyframeAt<K>(store, i);
        if (!keyframe) continue;
        SequencePathEntry keyframeEntry(keyframe);
        keyframe->channels->ForEach([&](auto& element) {
            SequencePathEntry keyEntry(element.value);
            visit(i, element.value);
        });
    }
}

// A time inside the sequence brought in by its playback mode, as a head is: once holds it at the
// ends, loop wraps it, ping-pong folds it back and says which way the fold plays.
float WrapLocalTime(float t, const CSequence* sequence, float* direction = nullptr) {
    float turned = direction ? *direction : 1.0f;
    bool finished = false, wrapped = false;
    CSequence::WrapHeadPosition(sequence, t, turned, finished, wrapped);
    if (direction) *direction = turned;
    return t;
}

// The low 8 bits of a colour channel's value truncated toward zero; a value no integer holds
// gives 0.
int32_t ChannelByte(double value) {
    if (!(std::fabs(value) < 2147483648.0)) return 0;
    return int32_t(std::trunc(value)) & 0xFF;
}

// The integer part of a play direction; a direction no integer holds counts as none.
int32_t DirectionOf(float direction) {
    if (!(std::fabs(direction) < 2147483648.0f)) return 0;
    return int32_t(std::trunc(direction));
}

// A transform as an instance takes it: place, angle in degrees and the two scales. A mirrored
// transform flips the x scale (turning by half a turn) when that explains the node's rotation,
// else the y scale.
struct InstanceTransform {
    float x, y, angle, xscale, yscale;
};
InstanceTransform FromWorld(const float* w, float rotation) {
    InstanceTransform t{w[12], w[13], std::atan2(w[1], w[0]) * -57.295776f, std::sqrt(w[0] * w[0] + w[1] * w[1]),
                        std::sqrt(w[4] * w[4] + w[5] * w[5])};
    if (w[5] * w[0] - w[4] * w[1] < 0.0f) {
        if (std::fabs(t.angle - rotation) > 0.0001f) {
            t.angle -= 180.0f;
            t.xscale = -t.xscale;
        } else {
            t.yscale = -t.yscale;
        }
    }
    return t;
}

// image_blend and image_alpha from the node's blend and the element's colour and alpha.
void ApplyColour(CInstance* instance, const TrackEvalNode* node, const CLayerSequenceElement* element) {
    const uint32_t blend = element->blend & kWhite;
    int32_t packed = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const double scale = blend == kWhite ? 255.0 : double((blend >> (8 * i)) & 0xFF);
        packed |= ChannelByte(double(node->colormultiply[i]) * scale) << (8 * i);
    }
    instance->imageBlend = packed;
    instance->UpdateSimpleDrawFlag();
    instance->imageAlpha = element->alpha * node->colormultiply[3];
    instance->UpdateSimpleDrawFlag();
}

// The frame of the sprite's sequence that the instance shows at p frames into its key: p scaled
// from the played sequence's speed to the sprite sequence's and brought in by its mode; -1 when
// no frame key holds that time, none when the sequence has no frame keys.
std::optional<float> SpriteFrameAt(const CSprite* sprite, const CSequence* played, float p) {
    auto* sequence = static_cast<CSequence*>(sprite->sequence);
    // A played sequence that stands still gives no ratio of speeds: the frames count as they are.
    const float playedSpeed = played->playbackSpeed != 0.0f ? played->playbackSpeed : 1.0f;
    float t = sequence->playbackSpeedType == 1
                  ? p * sequence->playbackSpeed * (float(GameSpeedClock.GetFPS()) / playedSpeed)
                  : p * (sequence->playbackSpeed / playedSpeed);
    t = WrapLocalTime(t, sequence);
    CSequenceBaseTrack* frames = sequence->firstTrack;
    if (!frames || frames->type != TRACK_SPRITE_FRAMES) return std::nullopt;
    const IKeyframeStore* store = Track_GetKeyframeStore(frames);
    if (!store) return std::nullopt;
    const int32_t shown = store->FindKeyAt(t, sequence->length);
    CSpriteFramesTrackKey* key = FirstKey(KeyframeAt<CSpriteFramesTrackKey>(store, shown));
    return key ? float(key->imageIndex) : -1.0f;
}

// image_speed from the node, and image_index, unless the node keys it, from where the instance's
// sprite sequence stands after the frames played inside the key.
void ApplyImage(CInstance* instance, const TrackEvalNode* node, const CSequence* played) {
    if (!(node->setBits & kSetImageSpeed)) return;
    instance->imageSpeed = node->imagespeed;
    if (node->setBits & kSetImageIndex) return;
    const CSprite* sprite = Sprite_Exists(instance->spriteIndex) ? Sprite_Get(instance->spriteIndex) : nullptr;
    if (!sprite || !sprite->sequence || node->imagePosition < 0.0f) return;
    if (const std::optional<float> frame = SpriteFrameAt(sprite, played, node->imagePosition))
        instance->imageIndex = *frame;
}

// The instance of the active key takes the node's place, angle, scale, colour and image as far as
// they were keyed or the element asks for them.
void ShowInstance(const TrackEffectContext& c, CInstance* instance, const InstanceTransform& t) {
    const TrackEvalNode* node = c.node;
    const CLayerSequenceElement* element = c.element;
    const uint32_t changed = element->changedFlags;
    const bool layerMoved = element->layer && (element->layer->x != 0.0f || element->layer->y != 0.0f);
    instance->instanceFlags |= INSTANCE_FLAG_VISIBLE;
    if ((node->setBits & kSetPosition) || (changed & SEQUENCE_ELEMENT_CHANGED_POSITION) || layerMoved)
        instance->SetPosition(t.x, t.y);
    if ((node->setBits & kSetRotation) || (changed & SEQUENCE_ELEMENT_CHANGED_ANGLE)) instance->SetImageAngle(t.angle);
    if ((node->setBits & kSetScale) || (changed & SEQUENCE_ELEMENT_CHANGED_SCALE)) {
        instance->SetImageXScale(t.xscale);
        instance->SetImageYScale(t.yscale);
    }
    if ((node->setBits & kSetBlendMultiply) || (element->blend & kWhite) != kWhite || element->alpha != 1.0f)
        ApplyColour(instance, node, element);
    ApplyImage(instance, node, c.sequence);
    if (node->setBits & kSetImageIndex) instance->imageIndex = node->imageindex;
}

// Where a head stands inside a keyframe, from its start: held within [position, position + span].
float TimeInKey(float head, float position, float span) {
    return std::min(std::max(head, position), position + span) - position;
}

// A keyframe of a sequence track that the head crossed: when the head stands inside it, its
// sequence adds its origin (origin phase) or plays inside the node at its own speed, from the
// keyframe's start (play phase).
void EvaluateNestedKey(const TrackEffectContext& c, SequenceTrackPhase phase, const IKeyframeStore* store, int32_t i) {
    Keyframe<CSequenceTrackKey>* keyframe = KeyframeAt<CSequenceTrackKey>(store, i);
    CSequenceTrackKey* key = FirstKey(keyframe);
    CSequence* nested = key ? g_SequenceManager.GetSequence(key->sequenceIndex) : nullptr;
    // A sequence already on the path contains itself: playing it again would never end.
    if (!nested || SequencePathStack_Contains(nested)) return;
    SequencePathEntry keyframeEntry(keyframe), keyEntry(key), sequenceEntry(nested);
    const CSequence* played = c.sequence;
    const float position = keyframe->frame;
    const float next = i + 1 < store->count ? store->keyframes[i + 1]->frame : played->length;
    const float span = keyframe->stretch ? next - position : keyframe->length;
    const float head = std::trunc(c.head);
    if (head < position || head >= position + span) return;
    TrackEvalNode* node = c.node;
    if (phase == SequenceTrackPhase::Origin) {
        if (c.evaluated && !(node->overrideBits & TRACK_OVERRIDE_X_ORIGIN)) node->xorigin += nested->xorigin;
        if (c.evaluated && !(node->overrideBits & TRACK_OVERRIDE_Y_ORIGIN)) node->yorigin += nested->yorigin;
        return;
    }
    node->sequenceID = nested->id;
    node->sequence = nested;
    GC_WriteBarrier(node, nested);
    const float speed = played->playbackSpeed;
    float factor = nested->playbackSpeed;
    if (speed == 0.0f) {
        factor = 1.0f;
    } else if (played->playbackSpeedType == 0) {
        factor /= speed;
    }
    float direction = c.head < c.previousHead ? -1.0f : 1.0f;
    const float local = WrapLocalTime(TimeInKey(c.head, position, span) * factor, nested, &direction);
    const float previous = TimeInKey(c.previousHead, position, span) * factor;
    g_SequenceManager.EvaluateTracks(c.element, nested, c.instance, &node->firstChild, node, c.world, c.track,
                                     nested->firstTrack, local, previous, direction, c.evaluated);
}

}  // namespace

void TrackEvalNode::QueueSpriteMessageEvents(const TrackEffectContext& c, const CSprite* sprite) {
    auto* sequence = static_cast<CSequence*>(sprite->sequence);
    const IKeyframeStore* store = Track_GetKeyframeStore(c.track);
    if (!sequence || (overrideBits & TRACK_OVERRIDE_IMAGE_INDEX) || !store || sprite->frameCount < 2) return;
    // Only a sequence that shows the sprite's frames animates it.
    if (!sequence->firstTrack || sequence->firstTrack->type != TRACK_SPRITE_FRAMES) return;
    const int32_t found = store->FindKeyAt(c.head, sequence->length);
    if (found < 0) return;
    const float position = store->keyframes[found]->frame;
    const float span = store->GetKeyLength(found, sequence->length);
    const float scale = sequence->playbackSpeedType == 1 ? float(GameSpeedClock.GetFPS()) : 1.0f;
    float head = TimeInKey(c.head, position, span) * scale;
    float previous = TimeInKey(c.previousHead, position, span) * scale;
    if ((overrideBits & TRACK_OVERRIDE_IMAGE_SPEED) && imagePosition >= 0.0f) {
        // The image position counts the frames played up to the head; the previous head stood the
        // step's frames at this image speed before it.
        previous = imagePosition * scale - (head - previous) * imagespeed;
        head = imagePosition * scale;
    }
    head = WrapLocalTime(head, sequence);
    previous = WrapLocalTime(previous, sequence);
    Sequence_QueueMessageEvents(sequence, c.element->id, float(Run_FrameClock.fps), sequence->playbackSpeed,
                                c.direction, previous, head);
}

void Sequence_EvaluateGraphicTrack(const TrackEffectContext& c) {
    TrackEvalNode* node = c.node;
    node->spriteIndex = -1;
    const IKeyframeStore* store = Track_GetKeyframeStore(c.track);
    if (!store) return;
    const int32_t active = store->FindKeyAt(c.head, c.sequence->length);
    CGraphicTrackKey* key = FirstKey(KeyframeAt<CGraphicTrackKey>(store, active));
    if (!key || !Sprite_Exists(key->spriteIndex)) return;
    const CSprite* sprite = Sprite_Get(key->spriteIndex);
    node->spriteIndex = key->spriteIndex;
    // The origin was reset only when the parameters were read again: adding it on every
    // evaluation would move the sprite a little further each time the head stands still.
    if (c.evaluated) {
        if (!(node->overrideBits & TRACK_OVERRIDE_X_ORIGIN)) node->xorigin += float(sprite->originX);
        if (!(node->overrideBits & TRACK_OVERRIDE_Y_ORIGIN)) node->yorigin += float(sprite->originY);
    }
    node->QueueSpriteMessageEvents(c, sprite);
}

void Sequence_EvaluateAudioTrack(const TrackEffectContext& c) {
    TrackEvalNode* node = c.node;
    node->emitterIndex = -1;
    node->soundIndex = -1;
    const IKeyframeStore* store = Track_GetKeyframeStore(c.track);
    if (!store) return;
    CSequenceInstance* instance = c.instance;
    const bool silent = instance->paused || instance->finished || !c.track->IsVisible();
    const int32_t active = silent ? -1 : store->FindKeyAt(c.head, c.sequence->length);
    const float gain = instance->volume * node->gain * c.sequence->volume;
    const float speed = c.sequence->playbackSpeed * instance->speedScale;
    ForEachKeyOnPath<CAudioTrackKey>(store, [&](int32_t index, CAudioTrackKey* key) {
        SequenceSoundRecord* record = instance->FindSoundRecord();
        if (!record) return;
        if (index != active) {
            if (record->voiceId != -1) Audio_StopSound(record->voiceId);
            record->voiceId = -1;
            return;
        }
        // A voice stops when the play direction turned or the head did not move the way it started.
        const float started = float(record->direction);
        if (record->voiceId != -1 && (started * c.direction <= 0.0f || (c.head - c.previousHead) * started <= 0.0f)) {
            Audio_StopSound(record->voiceId);
            record->voiceId = -1;
        }
        if (record->voiceId == -1) {
            record->direction = DirectionOf(c.direction);
            SPlaySoundParams params;
            params.InitOnEmitter(key->soundIndex, record->emitterIndex, kTrackVoicePriority, key->playbackMode == 0);
            record->voiceId = SPlaySoundParams::Play(params);
            if (record->voiceId == -1) {
                node->emitterIndex = record->emitterIndex;
                node->soundIndex = -1;
                return;
            }
            const KeyframeBase* keyframe = store->keyframes[index];
            float offset = record->direction > 0 ? c.head - keyframe->frame
                                                 : std::max(0.0f, keyframe->length - 1.0f + keyframe->frame - c.head);
            if (speed > 0.0f) offset /= speed;
            Audio_SetTrackPosition(record->voiceId, double(offset));
        }
        if (Audio_EmitterExists(record->emitterIndex)) {
            Audio_EmitterSetGain(record->emitterIndex, gain);
            Audio_EmitterSetPitch(record->emitterIndex, node->pitch);
            Audio_EmitterSetPosition(record->emitterIndex, c.world[12], c.world[13], 0.0f);
        }
        node->emitterIndex = record->emitterIndex;
        node->soundIndex = record->voiceId;
    });
}

void Sequence_EvaluateInstanceTrack(const TrackEffectContext& c) {
    c.node->instanceID = kNoInstance;
    const InstanceTransform transform = FromWorld(c.world, c.node->rotation);
    const IKeyframeStore* store = Track_GetKeyframeStore(c.track);
    if (!store) return;
    const int32_t active = store->FindKeyAt(c.head, c.sequence->length);
    ForEachKeyOnPath<CInstanceTrackKey>(store, [&](int32_t index, CInstanceTrackKey*) {
        SequenceInstanceRecord* record = c.instance->FindInstanceRecord();
        CInstance* instance = record && record->instanceId >= 0 ? Instance_FindById(record->instanceId) : nullptr;
        if (!instance || (instance->instanceFlags & INSTANCE_FLAG_DESTROYED)) return;
        instance->instanceFlags |= INSTANCE_FLAG_SEQUENCE_OWNED | INSTANCE_FLAG_IN_SEQUENCE;
        instance->sequenceInstance = c.instance;
        GC_WriteBarrier(instance, c.instance);
        if (index != active) {
            instance->instanceFlags &= ~INSTANCE_FLAG_VISIBLE;
            return;
        }
        c.node->instanceID = instance->id;
        ShowInstance(c, instance, transform);
    });
}

void Sequence_EvaluateParticleTrack(const TrackEffectContext& c) {
    const IKeyframeStore* store = Track_GetKeyframeStore(c.track);
    if (!store || !FirstKey(KeyframeAt<CParticleTrackKey>(store, store->FindKeyAt(c.head, c.sequence->length)))) return;
    const auto* entry = c.instance->particleMap.Find(c.track->id);
    if (!entry || entry->value == -1) return;
    const int32_t system = entry->value;
    // A wrap starts the key again: its burst emitters fire once more.
    if (c.instance->wrapped) {
        for (int32_t i = 0; const CParticleEmitter* emitter = ParticleSystem_GetEmitter(system, i); ++i) {
            if (emitter->exists && emitter->enabled && emitter->mode == kBurstMode && emitter->number != 0)
                ParticleEmitter_Burst(system, i, emitter->streamType, emitter->number);
        }
    }
    ParticleSystem_Update(system);
}

void Sequence_EvaluateSequenceTrack(const TrackEffectContext& c, SequenceTrackPhase phase) {
    c.node->sequenceID = -1;
    c.node->sequence = nullptr;
    const IKeyframeStore* store = Track_GetKeyframeStore(c.track);
    if (!store) return;
    const CSequence* played = c.sequence;
    const float speed = played->playbackSpeed;
    int32_t first[2], last[2];
    if (!store->FindCrossedKeys(played->loopmode, std::fabs(speed), played->length, c.previousHead, c.head,
                                speed < 0.0f ? -c.direction : c.direction, first, last, false, false))
        return;
    for (int32_t range = 0; range < 2; ++range) {
        if (first[range] < 0) continue;
        const int32_t step = first[range] <= last[range] ? 1 : -1;
        for (int32_t i = first[range];; i += step) {
            EvaluateNestedKey(c, phase, store, i);
            if (i == last[range]) break;
        }
    }
}
