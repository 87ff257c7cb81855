#pragma once

#include "layers/sequences/TrackType.h"

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;
struct CLayer;
struct CLayerSequenceElement;

// Drawing a sequence element in the layer pass: the tree of evaluation nodes that the step left is
// walked beside the tracks, each node's matrix multiplied into the world matrix while its track
// and sub-tracks draw. The walk keeps the sequence path stack exactly as the evaluation keeps it,
// so that an instance key's records are found by the same path. Main thread only.

// Where the drawing stands at one track: the element and its sequence instance, the track and its
// node, and the heads of the sequence drawn (a nested one inside a sequence track).
struct TrackDraw {
    const CLayer* layer;
    CLayerSequenceElement* element;
    CSequenceInstance* instance;
    TrackEvalNode* node;
    CSequenceBaseTrack* track;
    float head;
    float previousHead;
    float direction;
    CSequence* sequence;
};

// Called by the layer pass for a sequence element: brings its evaluation up to date when the
// element changed, then draws its instance under the element's place, scale and angle.
void Draw_SequenceElement(const CLayer* layer, CLayerSequenceElement* element);
// The sequence's tracks from the first node, under its origin unless nested. `at` gives the
// element and its instance.
void Draw_SequenceInstance(const TrackDraw& at, TrackEvalNode* first, float head, float previousHead, float direction,
                           CSequence* sequence, bool nested);
// The tracks from first beside the nodes from `first`, with the heads and sequence of `at`.
void Draw_SequenceTracks(const TrackDraw& at, TrackEvalNode* first, CSequenceBaseTrack* firstTrack);

// One drawer per track kind, with the track's node and the world matrix already multiplied.
void Draw_GraphicTrack(const TrackDraw& at);
void Draw_SequenceTrack(const TrackDraw& at);
void Draw_ClipMaskTrack(const TrackDraw& at);
void Draw_InstanceTrack(const TrackDraw& at);
void Draw_TextTrack(const TrackDraw& at);
void Draw_ParticleTrack(const TrackDraw& at);

// The colour of a graphic, particle or text track: the node's blend multiply plus its blend add,
// times the element's blend per channel and clamped to 0..255; alpha likewise times the element's
// alpha, at most 1.
struct TrackTint {
    int32_t colour;
    float alpha;
};
TrackTint Track_TintedColour(const TrackEvalNode* node, const CLayerSequenceElement* element);

// Visits (track, node) for each track from first that evaluation makes a node for, beside the
// nodes from node on: parameter and disabled tracks are passed over without taking a node. The
// node is null where evaluation has not made one yet. visit returns false to stop the walk.
template <typename Track, typename Node, typename Visit>
void SequenceTracks_Walk(Track* first, Node* node, Visit&& visit) {
    for (Track* track = first; track; track = track->next) {
        if (TrackType_IsParameter(track->type) || !track->IsEnabled()) continue;
        Node* current = node;
        if (node) node = node->next;
        if (!visit(track, current)) return;
    }
}
