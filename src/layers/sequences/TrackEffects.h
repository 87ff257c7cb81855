#pragma once

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;
struct CLayerSequenceElement;

// Where a track's evaluation stands when its effect on the game runs.
struct TrackEffectContext {
    CLayerSequenceElement* element;
    CSequence* sequence;
    CSequenceInstance* instance;
    CSequenceBaseTrack* track;
    TrackEvalNode* node;
    const float* world;  // the owner's transform; after the matrix, the node's own
    float head;
    float previousHead;
    float direction;
    bool evaluated;  // the node's parameters were read again at this head
};

enum class SequenceTrackPhase { Origin, Play };

// What graphic, audio, instance, particle and nested sequence tracks do while a sequence plays:
// they pick sprites, start and stop sounds, drive game instances, step particle systems and play
// nested sequences. Playback calls them at their points of the evaluation.
void Sequence_EvaluateGraphicTrack(const TrackEffectContext& context);
void Sequence_EvaluateSequenceTrack(const TrackEffectContext& context, SequenceTrackPhase phase);
void Sequence_EvaluateAudioTrack(const TrackEffectContext& context);
void Sequence_EvaluateInstanceTrack(const TrackEffectContext& context);
void Sequence_EvaluateParticleTrack(const TrackEffectContext& context);
