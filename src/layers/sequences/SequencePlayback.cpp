/*
 * Advances the sequences of a room by one step. For each element the head is moved, brought back
 * into the sequence's length by its play mode, and the tracks are evaluated at the new position
 * under a root transform. Message events and moments are only queued during this walk and run once
 * all elements have been updated. The global path stack holds the root sequence while its tracks
 * are worked on.
 */
#include "core/rooms/Room.h"
#include "graphics/device/TransformMatrices.h"
#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceEvents.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/SequenceQueues.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/containers/Support.h"
#include "simulation/FrameClock.h"

#include <cmath>

namespace {

// The root transform: the sequence's origin, the element's scale, angle and place, and its
// layer's offset. The identity when none of them moves anything.
void RootMatrix(float* out, const CSequence* sequence, const CLayerSequenceElement* element) {
    const float layerX = element->layer ? element->layer->x : 0.0f;
    const float layerY = element->layer ? element->layer->y : 0.0f;
    if (sequence->xorigin == 0.0f && sequence->yorigin == 0.0f && element->x == 0.0f && element->y == 0.0f &&
        element->angle == 0.0f && layerX == 0.0f && layerY == 0.0f && element->xscale == 1.0f &&
        element->yscale == 1.0f) {
        GR_Matrix_Identity(out);
        return;
    }
    Matrix_BuildTransform(out, sequence->xorigin, sequence->yorigin, element->xscale, element->yscale, element->angle,
                          element->x + layerX, element->y + layerY);
}

}  // namespace

// Clears finished itself but only ever raises wrapped, so the caller must start wrapped at false.
// Head and direction are changed in place.
void CSequence::WrapHeadPosition(const CSequence* sequence, float& head, float& direction, bool& finished,
                                 bool& wrapped) {
    finished = false;
    const float length = sequence->length;
    switch (sequence->loopmode) {
    case SEQUENCE_PLAY_ONCE:
        if (head <= 0.0f) {
            head = 0.0f;
            // The direction decides: a head resting at 0 and moving forward is just starting,
            // while one moving backward has arrived.
            if (direction < 0.0f) finished = wrapped = true;
        } else if (head >= length) {
            head = length;
            if (direction > 0.0f) finished = wrapped = true;
        }
        break;
    case SEQUENCE_LOOP:
        if (head < 0.0f || head >= length) {
            // The length itself already counts as outside. With length 60, head 60 becomes 0 and
            // head 65 becomes 5.
            head = Math_FModPositive(head, length);
            wrapped = true;
        }
        break;
    case SEQUENCE_PING_PONG:
        if (head < 0.0f || head >= length) {
            // A head below 0 is mirrored: -5 becomes 5, which is 0 whole passes, so play turns
            // forward.
            if (head < 0.0f) head = -head;
            // Whole passes over the sequence: an odd count ends going backward.
            const float passes = length > 0.0f ? std::trunc(head / length) : 0.0f;
            head = Math_FModPositive(head, length);
            // With length 60, head 65 is one pass with 5 left over, giving 55 going backward; head
            // 130 is two passes with 10 left over, giving 10 going forward.
            if (std::fmod(passes, 2.0f) == 1.0f) {
                head = length - head;
                direction = -1.0f;
            } else {
                direction = 1.0f;
            }
            wrapped = true;
        }
        break;
    default:
        break;
    }
}

void CSequenceManager::UpdateRoom(CRoom* room) {
    // Emptied even without a room, so nothing queued earlier is left over.
    SequenceMessageQueue.Clear();
    MomentQueue.Clear();
    if (!room) return;
    // By index: a create event run by the update may add elements to the room.
    for (size_t i = 0; i < room->sequenceElements.size(); ++i) {
        CLayerElement* element = Layer_GetElement(room, room->sequenceElements[i]);
        if (element && element->kind == LAYER_ELEMENT_SEQUENCE) {
            UpdateElement(static_cast<CLayerSequenceElement*>(element), false);
        }
    }
    // Run only after the loop, so that script code in a message or moment meets every element
    // already updated for this step.
    Sequence_DispatchMessageEvents();
    Sequence_RunMoments();
}

void CSequenceManager::UpdateElement(CLayerSequenceElement* element, bool drawOnly) {
    CSequenceInstance* instance = GetInstance(element->instance);
    if (!instance) return;
    const bool plays = !instance->paused && !instance->finished;
    // With no change flagged, a draw-only call, a finished instance and a paused one that has
    // started have nothing to do. A paused one that has not started goes on, so its track
    // instances and emitters still get set up.
    if (element->changedFlags == 0 && (drawOnly || instance->finished || (instance->paused && instance->started))) return;
    const double fps = GameSpeedClock.GetFPS();
    instance->wrapped = 0;
    if (!instance->started) {
        if (CSequence* sequence = GetSequence(instance->sequenceIndex)) {
            // The root must be on the path stack while the track instances are matched up, as the
            // path keys their records. This entry ends with the block, before the one below is
            // pushed.
            SequencePathEntry root(sequence);
            instance->SyncTrackInstances(sequence->firstTrack, -1, -1, element->layer ? element->layer->id : -1);
            instance->PrepareEmitters(sequence->firstTrack);
        }
        instance->started = 1;
    }
    CSequence* sequence = GetSequence(instance->sequenceIndex);
    if (!sequence) return;
    SequencePathEntry root(sequence);
    // Taken before the move and also when the head stays put, so that an unmoved head shows no
    // stretch travelled.
    instance->previousHeadPosition = instance->headPosition;
    if (!drawOnly && plays) {
        const float step =
            sequence->playbackSpeedType == 1 ? sequence->playbackSpeed : float(double(sequence->playbackSpeed) / fps);
        instance->headPosition = instance->speedScale * instance->headDirection * step + instance->headPosition;
    }
    bool finished = false, wrapped = false;
    CSequence::WrapHeadPosition(sequence, instance->headPosition, instance->headDirection, finished, wrapped);
    instance->wrapped = wrapped;
    float world[16];
    RootMatrix(world, sequence, element);
    EvaluateTracks(element, sequence, instance, &instance->activeTracks, instance, world, nullptr, sequence->firstTrack,
                   instance->headPosition, instance->previousHeadPosition, instance->headDirection, false);
    // Uses the state from before the move, so the update that finishes a sequence still queues the
    // events of its last stretch.
    if (!drawOnly && plays) {
        SequenceInstance_QueueMessageEvents(instance, sequence, element->id, float(fps));
        SequenceInstance_QueueMoments(instance, sequence, element->id, float(fps));
    }
    if (finished) {
        instance->ReleaseInstances();
        instance->StopSounds();
    }
    // Written anew by each update that gets this far, so an instance whose head no longer rests at
    // the end loses the mark.
    instance->finished = finished;
    element->changedFlags = 0;
}
