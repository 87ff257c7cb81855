#pragma once

#include <cstdint>

// The kind of a track, as its type field holds it. 12 is unused; 15 and 16 only number the key
// kinds of a sequence's own message-event and moment stores, which no track has.
enum TrackType : uint32_t {
    TRACK_GRAPHIC = 1,
    TRACK_AUDIO = 2,
    TRACK_REAL = 3,
    TRACK_COLOUR = 4,
    TRACK_BOOL = 5,
    TRACK_STRING = 6,
    TRACK_SEQUENCE = 7,
    TRACK_CLIP_MASK = 8,
    TRACK_CLIP_MASK_MASK = 9,
    TRACK_CLIP_MASK_SUBJECT = 10,
    TRACK_GROUP = 11,
    TRACK_SPRITE_FRAMES = 13,
    TRACK_INSTANCE = 14,
    TRACK_MESSAGE_EVENT = 15,
    TRACK_MOMENT = 16,
    TRACK_TEXT = 17,
    TRACK_PARTICLE = 18,
};

// Real, colour, bool and string tracks only carry parameters of their parent track: playback and
// drawing make no node for them.
inline bool TrackType_IsParameter(uint32_t type) { return type >= TRACK_REAL && type <= TRACK_STRING; }
