#include "layers/sequences/TrackEffects.h"

void Sequence_EvaluateGraphicTrack(const TrackEffectContext&) {}
void Sequence_EvaluateSequenceTrack(const TrackEffectContext&, SequenceTrackPhase) {}
void Sequence_EvaluateAudioTrack(const TrackEffectContext&) {}
void Sequence_EvaluateInstanceTrack(const TrackEffectContext&) {}
void Sequence_EvaluateParticleTrack(const TrackEffectContext&) {}
