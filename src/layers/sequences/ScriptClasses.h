#pragma once

#include "layers/sequences/TrackType.h"
#include "runtime/objects/SharedPrototypes.h"

#include <span>

class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class IKeyframeStore;
class KeyframeBase;
class TrackEvalNode;

// The properties of each sequence script class, in table order, for the constructors that make
// their objects script objects.
std::span<const PropertyTableEntry> Sequence_ScriptProperties();
std::span<const PropertyTableEntry> SequenceInstance_ScriptProperties();
std::span<const PropertyTableEntry> Keyframe_ScriptProperties();
std::span<const PropertyTableEntry> TrackEvalNode_ScriptProperties();
// Those of the track class of the track type, and of the key class of the key kind (the track type
// of its keys; the moment kind and the base class share the class of "channel" alone).
std::span<const PropertyTableEntry> Track_ScriptProperties(uint32_t type);
std::span<const PropertyTableEntry> TrackKey_ScriptProperties(TrackType kind);

// Adds the store's own "keyframes" member, an accessor of its keyframe array.
void KeyframeStore_AddKeyframesMember(IKeyframeStore* store);

// The accessor pair of a keyframe array (a store's, or a sequence's message-event and moment
// stores, a track's final store): a new array of the keyframes or one of them, and the whole-array
// write of keyframes of the store's key class only. A write without a store reports noStore.
void KeyframeStore_ReadKeyframes(IKeyframeStore* store, RValue* value, int32_t index);
void KeyframeStore_WriteKeyframes(IKeyframeStore* store, const RValue* value, int32_t index, const char* noStore);

// Replaces a list of tracks (a sequence's, or the children of parent) with the tracks of a script
// array, refusing an array that holds a track twice, the parent or one of its ancestors. Each
// track leaves the list it was in first. A sequence's list takes them in reverse array order and
// leaves their parent unset; a parent's list keeps the array order and becomes their parent.
void TrackList_WriteFromScript(TVObjectBase* owner, CSequenceBaseTrack* parent, CSequenceBaseTrack*& first,
                               CSequenceBaseTrack*& last, const RValue* value, int32_t index);
