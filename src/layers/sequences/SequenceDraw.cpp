#include "layers/sequences/SequenceDraw.h"

#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "layers/LayerTypes.h"
#include "layers/rendering/LayerRendering.h"
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/values/Double.h"
#include "simulation/FrameClock.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A scale of the world matrix's rows closer to 1 than this is no scale for a nine-slice border.
constexpr float kNineSliceScaleSlack = 0.001f;

// Hidden like a destroyed instance: destroyed, deactivated or held back by the rollback layer.
constexpr uint32_t kNotDrawn = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_ROLLBACK_DESTROYED;

// The world matrix changed for a scope and given back at its end; untouched until a change.
class WorldMatrixScope {
public:
    WorldMatrixScope() = default;
    ~WorldMatrixScope() {
        if (changed_) GR_D3D_Set_Matrix(MATRIX_WORLD, saved_);
    }
    WorldMatrixScope(const WorldMatrixScope&) = delete;
    WorldMatrixScope& operator=(const WorldMatrixScope&) = delete;

    // The world becomes m x world: m applies first.
    void Prepend(const float* m) {
        Save();
        float product[16];
        GR_Matrix_Multiply(product, m, saved_);
        GR_D3D_Set_Matrix(MATRIX_WORLD, product);
    }
    void Set(const float* m) {
        Save();
        GR_D3D_Set_Matrix(MATRIX_WORLD, m);
    }
private:
    void Save() {
        if (!changed_) GR_D3D_Get_Matrix(MATRIX_WORLD, saved_);
        changed_ = true;
    }

    float saved_[16];
    bool changed_ = false;
};

// A float frame count truncated toward zero; values no integer holds count as 0.
int64_t WholeFrames(float value) {
    return std::fabs(value) < 2147483648.0f ? int64_t(std::trunc(value)) : 0;
}

// A speed over the drawn sequence's speed; a sequence that stands still gives no ratio, so the
// speed counts as it is.
float OverDrawnSpeed(float speed, const CSequence* drawn) {
    return drawn->playbackSpeed != 0.0f ? speed / drawn->playbackSpeed : speed;
}

// Frames of the sprite's own animation per frame of the drawn sequence.
float SpriteRate(const CSprite* sprite, const CSequence* drawn) {
    if (const auto* own = static_cast<const CSequence*>(sprite->sequence)) {
        if (own->playbackSpeedType == 0) return OverDrawnSpeed(own->playbackSpeed, drawn);
        return OverDrawnSpeed(own->playbackSpeed * float(GameSpeedClock.GetFPS()), drawn);
    }
    if (sprite->playbackSpeed == 0.0f) return 1.0f;
    if (sprite->playbackSpeedType == SPRITE_SPEED_FRAMES_PER_SECOND) return OverDrawnSpeed(sprite->playbackSpeed, drawn);
    return sprite->playbackSpeed;
}

// The frame a graphic key shows: by the image index when the track keys it, else by the frames
// played inside the key, through the sprite's own sequence when it has one (-1 when that sequence
// has no frame there).
float GraphicFrame(const TrackDraw& at, const CSprite* sprite, const IKeyframeStore* store, int32_t active) {
    const int32_t frames = sprite->frameCount;
    if (frames < 2) return 0.0f;
    const TrackEvalNode* node = at.node;
    if (node->overrideBits & TRACK_OVERRIDE_IMAGE_INDEX) {
        return float(std::clamp<int64_t>(WholeFrames(node->imageindex), 0, frames - 1));
    }
    const float position = store->keyframes[active]->frame;
    const float t = std::min(std::max(at.head, position), position + store->GetKeyLength(active, at.sequence->length)) -
                    position;
    const float rate = SpriteRate(sprite, at.sequence);
    float elapsed = rate * t;
    if ((node->overrideBits & TRACK_OVERRIDE_IMAGE_SPEED) && node->imagePosition >= 0.0f) {
        elapsed = node->imagePosition * rate;
    }
    if (const auto* own = static_cast<const CSequence*>(sprite->sequence)) {
        float direction = at.previousHead > at.head ? -1.0f : 1.0f;
        bool finished = false, wrapped = false;
        CSequence::WrapHeadPosition(own, elapsed, direction, finished, wrapped);
        CSequenceBaseTrack* framesTrack = own->firstTrack;
        const IKeyframeStore* frameStore =
            framesTrack && framesTrack->type == TRACK_SPRITE_FRAMES ? Track_GetKeyframeStore(framesTrack) : nullptr;
        if (!frameStore) return 0.0f;
        const CSpriteFramesTrackKey* key =
            FirstKey(KeyframeAt<CSpriteFramesTrackKey>(frameStore, frameStore->FindKeyAt(elapsed, own->length)));
        return key ? float(key->imageIndex) : -1.0f;
    }
    const int64_t whole = WholeFrames(elapsed) % frames;
    return float(whole < 0 ? whole + frames : whole);
}

// Whether the sequence draws the instance of an instance key.
bool DrawnBySequence(const CInstance* instance) {
    return (instance->instanceFlags & INSTANCE_FLAG_DRAWABLE) && (instance->instanceFlags & INSTANCE_FLAG_VISIBLE) &&
           !(instance->instanceFlags & kNotDrawn) && instance->object;
}

void DrawTrack(const TrackDraw& at) {
    switch (at.track->type) {
    case TRACK_GRAPHIC: Draw_GraphicTrack(at); break;
    case TRACK_SEQUENCE: Draw_SequenceTrack(at); break;
    case TRACK_CLIP_MASK: Draw_ClipMaskTrack(at); break;
    case TRACK_INSTANCE: Draw_InstanceTrack(at); break;
    case TRACK_TEXT: Draw_TextTrack(at); break;
    case TRACK_PARTICLE: Draw_ParticleTrack(at); break;
    default: break;  // audio and group tracks draw nothing themselves
    }
}

}  // namespace

TrackTint Track_TintedColour(const TrackEvalNode* node, const CLayerSequenceElement* element) {
    int32_t colour = 0;
    for (int32_t i = 0; i < 3; ++i) {
        const float channel = float((element->blend >> (8 * i)) & 0xFFu);
        // fmax and fmin pass a NaN over, so the clamped value always converts.
        const float value = std::fmin(std::fmax((node->colormultiply[i] + node->coloradd[i]) * channel, 0.0f), 255.0f);
        colour |= int32_t(value) << (8 * i);
    }
    return {colour, std::min((node->colormultiply[3] + node->coloradd[3]) * element->alpha, 1.0f)};
}

void Draw_SequenceElement(const CLayer* layer, CLayerSequenceElement* element) {
    g_SequenceManager.UpdateElement(element, true);
    CSequenceInstance* instance = g_SequenceManager.GetInstance(element->instance);
    if (!instance || !instance->activeTracks) return;
    CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex);
    if (!sequence) return;
    WorldMatrixScope world;
    if (element->x != 0.0f || element->y != 0.0f || element->angle != 0.0f || element->xscale != 1.0f ||
        element->yscale != 1.0f) {
        float scale[16], rotation[16], place[16];
        GR_Matrix_Identity(scale);
        scale[0] = element->xscale;
        scale[5] = element->yscale;
        GR_Matrix_Build_Rotation_Z(rotation, element->angle);
        GR_Matrix_Multiply(place, scale, rotation);
        place[12] = element->x;
        place[13] = element->y;
        world.Prepend(place);
    }
    SequencePathEntry root(sequence);
    const TrackDraw at{layer, element, instance, nullptr, nullptr, 0.0f, 0.0f, 1.0f, sequence};
    Draw_SequenceInstance(at, instance->activeTracks, instance->headPosition, instance->previousHeadPosition,
                          instance->headDirection, sequence, false);
}

void Draw_SequenceInstance(const TrackDraw& at, TrackEvalNode* first, float head, float previousHead, float direction,
                           CSequence* sequence, bool nested) {
    if (!sequence) return;
    WorldMatrixScope world;
    if (!nested && (sequence->xorigin != 0.0f || sequence->yorigin != 0.0f)) {
        float origin[16];
        GR_Matrix_Identity(origin);
        origin[12] = -sequence->xorigin;
        origin[13] = -sequence->yorigin;
        world.Prepend(origin);
    }
    TrackDraw inside = at;
    inside.head = head;
    inside.previousHead = previousHead;
    inside.direction = direction;
    inside.sequence = sequence;
    Draw_SequenceTracks(inside, first, sequence->firstTrack);
}

void Draw_SequenceTracks(const TrackDraw& at, TrackEvalNode* first, CSequenceBaseTrack* firstTrack) {
    SequenceTracks_Walk(firstTrack, first, [&at](CSequenceBaseTrack* track, TrackEvalNode* node) {
        if (!track->IsVisible()) return true;
        SequencePathEntry entry(track);
        // Mask and subject tracks draw through their clip mask. A node evaluated for another track
        // (the tracks changed since the step) is not this track's to draw.
        if (track->type == TRACK_CLIP_MASK_MASK || track->type == TRACK_CLIP_MASK_SUBJECT || !node ||
            node->track != track)
            return true;
        WorldMatrixScope world;
        world.Prepend(node->matrix);
        TrackDraw here = at;
        here.node = node;
        here.track = track;
        DrawTrack(here);
        if (track->firstChild) Draw_SequenceTracks(at, node->firstChild, track->firstChild);
        return true;
    });
}

void Draw_GraphicTrack(const TrackDraw& at) {
    const IKeyframeStore* store = Track_GetKeyframeStore(at.track);
    const int32_t active = store ? store->FindKeyAt(at.head, at.sequence->length) : -1;
    const CGraphicTrackKey* key = FirstKey(KeyframeAt<CGraphicTrackKey>(store, active));
    if (!key || !Sprite_Exists(key->spriteIndex)) return;
    const CSprite* sprite = Sprite_Get(key->spriteIndex);
    const float frame = GraphicFrame(at, sprite, store, active);
    const float layerX = at.layer ? at.layer->x : 0.0f, layerY = at.layer ? at.layer->y : 0.0f;
    float x = float(sprite->originX) + layerX, y = float(sprite->originY) + layerY;
    float xscale = 1.0f, yscale = 1.0f;
    WorldMatrixScope world;
    if (sprite->NineSliceEnabled()) {
        // The border of a nine-slice keeps its size: the scale leaves the matrix for the draw.
        float m[16];
        GR_D3D_Get_Matrix(MATRIX_WORLD, m);
        const float g = std::hypot(m[0], m[1]), f = std::hypot(m[4], m[5]);
        if ((std::fabs(g - 1.0f) > kNineSliceScaleSlack || std::fabs(f - 1.0f) > kNineSliceScaleSlack) && g > 0.0f &&
            f > 0.0f) {
            m[0] /= g, m[1] /= g, m[4] /= f, m[5] /= f;
            world.Set(m);
            x = float(sprite->originX) * g + layerX;
            y = float(sprite->originY) * f + layerY;
            xscale = g;
            yscale = f;
        }
    }
    const TrackTint tint = Track_TintedColour(at.node, at.element);
    sprite->Draw(frame, x, y, xscale, yscale, 0.0f, tint.colour, std::max(tint.alpha, 0.0f));
}

void Draw_InstanceTrack(const TrackDraw& at) {
    const IKeyframeStore* store = Track_GetKeyframeStore(at.track);
    Keyframe<CInstanceTrackKey>* keyframe =
        KeyframeAt<CInstanceTrackKey>(store, store ? store->FindKeyAt(at.head, at.sequence->length) : -1);
    if (!keyframe) return;
    SequencePathEntry keyframeEntry(keyframe);
    if (!at.instance) return;
    // The instances carry their own transform.
    WorldMatrixScope world;
    float identity[16];
    GR_Matrix_Identity(identity);
    world.Set(identity);
    // Listed first: a draw event may change the keyframe's keys.
    std::vector<CInstanceTrackKey*> keys;
    keyframe->channels->ForEach([&keys](auto& element) { keys.push_back(element.value); });
    for (CInstanceTrackKey* key : keys) {
        SequencePathEntry keyEntry(key);
        const SequenceInstanceRecord* record = at.instance->FindInstanceRecord();
        CInstance* instance = record && record->instanceId >= 0 ? Instance_FindById(record->instanceId) : nullptr;
        if (instance && DrawnBySequence(instance)) Draw_Instance(instance);
    }
}

void Draw_SequenceTrack(const TrackDraw& at) {
    const IKeyframeStore* store = Track_GetKeyframeStore(at.track);
    const int32_t active = store ? store->FindKeyAt(at.head, at.sequence->length) : -1;
    Keyframe<CSequenceTrackKey>* keyframe = KeyframeAt<CSequenceTrackKey>(store, active);
    CSequenceTrackKey* key = FirstKey(keyframe);
    CSequence* nested = key ? g_SequenceManager.GetSequence(key->sequenceIndex) : nullptr;
    // A sequence already on the path contains itself: drawing it again would never end.
    if (!nested || SequencePathStack_Contains(nested)) return;
    SequencePathEntry keyframeEntry(keyframe), keyEntry(key), sequenceEntry(nested);
    const float position = keyframe->frame;
    const float span = store->GetKeyLength(active, at.sequence->length);
    // The key holds whole frames: a key at 10.5 starts showing at frame 11.
    const float whole = std::trunc(at.head);
    if (!(position <= whole && whole < position + span)) return;
    const float last = position + span - 1.0f;
    float rate = 1.0f;
    if (at.sequence->playbackSpeed != 0.0f) {
        rate = at.sequence->playbackSpeedType == 0 ? nested->playbackSpeed / at.sequence->playbackSpeed
                                                   : nested->playbackSpeed;
    }
    if (at.node->overrideBits & TRACK_OVERRIDE_IMAGE_SPEED) rate *= at.node->imagespeed;
    float local = (std::min(std::max(at.head, position), last) - position) * rate;
    const float previous = (std::min(std::max(at.previousHead, position), last) - position) * rate;
    float direction = at.previousHead > at.head ? -1.0f : 1.0f;
    bool finished = false, wrapped = false;
    CSequence::WrapHeadPosition(nested, local, direction, finished, wrapped);
    Draw_SequenceInstance(at, at.node->firstChild, local, previous, direction, nested, true);
}
