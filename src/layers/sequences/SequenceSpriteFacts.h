#pragma once

struct SpriteSequenceFacts;
struct TVObjectBase;

// The reader of a sprite's sequence (a CSequence) for sprite_get_info: its playback speed and type,
// the messages of its message keyframes and the frames its first track shows. A keyframe with no
// occupied channel is skipped.
void Sequence_ReadSpriteFacts(const TVObjectBase* sequence, SpriteSequenceFacts* facts);
