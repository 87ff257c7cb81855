#pragma once

#include <cstdint>

class CTrackKeyBase;
class KeyframeBase;

// Objects of the key class that a kind number names: the track types of keyed tracks, and the
// message-event (15) and moment (16) kinds of a sequence's own stores. Null for any other kind.

// A new keyframe of the kind's key class, with an empty channel map.
KeyframeBase* Keyframe_Create(uint32_t kind);
// A new key of the kind's class.
CTrackKeyBase* TrackKey_Create(uint32_t kind);
