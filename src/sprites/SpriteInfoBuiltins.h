#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>
#include <vector>

struct TVObjectBase;

// sprite_get_info, sprite_get_uvs and sprite_get_texture, which the graphics module registers.
extern const std::span<const BuiltinFunctionRecord> SpriteInfo_Builtins;

// What sprite_get_info tells of a sprite's sequence, read by the sequences' owner.
struct SpriteSequenceFacts {
    struct Message {
        float frame;
        const char* text;  // the sequence's own, valid while it lives
    };
    struct Frame {
        float frame, duration;
        int32_t imageIndex;
    };
    float speed = 1;
    int32_t speedType = -1;
    bool hasMessageStore = false;
    std::vector<Message> messages;  // every message of every message keyframe, in order
    bool hasTrack = false;
    std::vector<Frame> frames;  // the first track's keyframes that hold a key
};
// Fills the facts of a sprite's sequence object. Until a reader is set, sprites answer as ones
// without a sequence.
using SpriteSequenceReader = void (*)(const TVObjectBase* sequence, SpriteSequenceFacts* facts);
void SpriteInfo_SetSequenceReader(SpriteSequenceReader reader);
