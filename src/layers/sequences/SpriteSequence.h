#pragma once

#include "layers/sequences/Track.h"

class CSequence;
class CSprite;

// The track a sprite takes its frames from: the first track of the sprite's sequence, when that is
// a sprite-frames track with keyframes; null otherwise. sequence receives the sprite's sequence.
CSequenceSpriteFramesTrack* SpriteSequence_FramesTrack(const CSprite* sprite, CSequence** sequence);

// Where a frame-track head shows the frame the index asks for: the index's share of the sprite's
// frames picks a keyframe (a share within the comparison epsilon of the next keyframe takes that
// one), and its remainder a place within it.
float SpriteSequence_HeadForFrame(CSequenceSpriteFramesTrack* track, float imageIndex, int32_t frameCount);
