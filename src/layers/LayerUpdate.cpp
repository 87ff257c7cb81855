// Once per step, before Begin Step: layers scroll by their speeds and their backgrounds, sprites
// and tilemaps animate.
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "layers/Background.h"
#include "layers/Layers.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceQueues.h"
#include "layers/sequences/SpriteSequence.h"
#include "runtime/instances/Instance.h"
#include "simulation/FrameClock.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cmath>

namespace {

constexpr int32_t kSpeedPerStep = 1;
constexpr double kMicrosecondsPerSecond = 1000000;

// Into [0, frames) by one turn either way, as an index that moved by less than a turn needs.
float WrapFrame(float index, int32_t frames) {
    if (frames <= 0) return index;
    if (index >= float(frames)) return index - float(frames);
    if (index < 0) return index + float(frames);
    return index;
}

void AnimateBackground(CLayerBackgroundElement* element, double fps) {
    LayerBackgroundData* data = element->data;
    if (!data) return;
    if (data->speedType == kSpeedPerStep)
        data->imageIndex += data->imageSpeed;
    else if (fps != 0)
        data->imageIndex += float(data->imageSpeed / fps);
    data->imageIndex = WrapFrame(data->imageIndex, Sprite_GetFrameCount(data->sprite));
}

// A sprite that takes its frames from a sequence moves the element's head in that sequence and
// shows the frame there; the message events the head crosses are queued for the element.
void AnimateThroughSequence(CLayerSpriteElement* element, const CSprite* sprite, CSequence* sequence,
                            CSequenceSpriteFramesTrack* track, double perStep, double fps) {
    const float previous = element->frameTrackPosition;
    element->frameTrackPosition +=
        float(sprite->playbackSpeed / perStep * element->frameTrackDirection * element->imageSpeed);
    bool finished = false, wrapped = false;
    CSequence::WrapHeadPosition(sequence, element->frameTrackPosition, element->frameTrackDirection, finished, wrapped);
    const float frame = SpriteFramesTrack_EvaluateFrame(track, element->frameTrackPosition);
    if (frame >= 0) element->imageIndex = frame;
    if (sequence->playbackSpeed != 0) {
        Sequence_QueueMessageEvents(sequence, element->id, float(fps), 1.0f, element->frameTrackDirection, previous,
                                    element->frameTrackPosition);
    }
}

void AnimateSprite(CLayerSpriteElement* element, double fps) {
    const CSprite* sprite = Sprite_Get(element->sprite);
    if (fps == 0 || !sprite) return;
    const double perStep = sprite->playbackSpeedType == SPRITE_SPEED_FRAMES_PER_GAME_FRAME ? 1 : fps;
    CSequence* sequence = nullptr;
    if (CSequenceSpriteFramesTrack* track = SpriteSequence_FramesTrack(sprite, &sequence)) {
        AnimateThroughSequence(element, sprite, sequence, track, perStep, fps);
        return;
    }
    element->imageIndex += float(sprite->playbackSpeed / perStep * element->imageSpeed);
    element->imageIndex = WrapFrame(element->imageIndex, Sprite_GetFrameCount(element->sprite));
}

// A tile set without a frame length or frames has nothing to animate (and would divide by zero).
void AnimateTilemap(CLayerTilemapElement* element, double fps) {
    const CBackground* set = Background_Get(element->tileSet);
    if (fps == 0 || !set || set->frameLength <= 0 || set->frameCount <= 0) return;
    const double advance = kMicrosecondsPerSecond / double(set->frameLength) / fps;
    element->frame = float(std::fmod(double(element->frame) + advance, double(set->frameCount)));
}

bool IsDeactivatedInstance(const CLayerElement* element) {
    const CInstance* instance = static_cast<const CLayerInstanceElement*>(element)->instance;
    return instance && (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED);
}

void UpdateLayer(CLayer* layer, double fps) {
    layer->x += layer->hspeed;
    layer->y += layer->vspeed;
    for (CLayerElement* element = layer->elements.head; element; element = element->next) {
        switch (element->kind) {
            case LAYER_ELEMENT_BACKGROUND:
                AnimateBackground(static_cast<CLayerBackgroundElement*>(element), fps);
                break;
            case LAYER_ELEMENT_SPRITE:
                AnimateSprite(static_cast<CLayerSpriteElement*>(element), fps);
                break;
            case LAYER_ELEMENT_TILEMAP:
                AnimateTilemap(static_cast<CLayerTilemapElement*>(element), fps);
                break;
            case LAYER_ELEMENT_INSTANCE:
                // Deactivated instances trail the list: nothing after the first one animates.
                if (IsDeactivatedInstance(element)) return;
                break;
            default:
                break;
        }
    }
}

}  // namespace

void Room_UpdateLayers(CRoom* room) {
    if (!g_GameData.version2 || !room) return;
    for (CLayer* layer = room->layers.head; layer; layer = layer->next) UpdateLayer(layer, GameSpeedClock.GetFPS());
}
