#include "layers/sequences/TrackEvalNode.h"

#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/Track.h"

namespace {

TVObjectBase* s_prototype = nullptr;

}  // namespace

TrackEvalNode::TrackEvalNode() {
    objectKind = OBJECT_KIND_SEQUENCE_EVALUATION;
    InitWithPrototype(&s_prototype, "SequenceEvalNode", "SequenceEvalNodePrototype", nullptr, 0);
}

bool TrackEvalNode::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (track) {
        QueueMark(track, false);
        if (track->type == TRACK_SEQUENCE && sequence) QueueMark(sequence, false);
    }
    if (next) QueueMark(next, false);
    if (parent) QueueMark(parent, false);
    if (firstChild) QueueMark(firstChild, false);
    return true;
}
