#pragma once

#include "functions/BuiltinResults.h"
#include "layers/sequences/SequenceObjectTable.h"
#include "runtime/values/Value.h"

#include <cstdint>
#include <vector>

class CAnimCurve;
class CRoom;
class CSequence;
class CSequenceBaseTrack;
class CSequenceInstance;
class TrackEvalNode;
struct CLayerSequenceElement;
struct TVObjectBase;

// The sequence table and the sequence-instance table: a sequence's index and an instance's id are
// their slots.
class CSequenceManager {
public:
    CSequence* CreateSequence();
    CSequenceInstance* CreateInstance();
    CSequence* GetSequence(int32_t index) const { return sequences.Get(index); }
    CSequenceInstance* GetInstance(int32_t id) const { return instances.Get(id); }
    bool ContainsSequence(const CSequence* sequence) const { return sequence && sequences.SlotOf(sequence) >= 0; }
    // The first sequence in slot order with exactly that name.
    CSequence* FindSequence(const char* name) const;
    // Leaves the table (when there) and the global container.
    void DestroySequence(CSequence* sequence);
    // Releases the game instances, sounds, emitters and particle systems the instance holds, then
    // takes it out of the table and the global container.
    void DestroyInstance(CSequenceInstance* instance);
    // Runs the sequence's method for the event on the instance: create (type 0), destroy (1),
    // clean up (12), step, begin step and end step (type 3, subtypes 0-2), async system and
    // broadcast message (type 7, subtypes 75 and 76).
    void CallScriptEvent(CSequenceInstance* instance, int32_t type, int32_t subtype);
    // Runs the method for a step (type 3) or other (type 7) event of every playing sequence
    // instance of the room's sequence elements, in the room's order; paused and finished ones
    // are passed over. Nothing without a room.
    void PerformEvent(CRoom* room, int32_t type, int32_t subtype);
    // Game end: both tables are emptied and freed.
    void Clear();

    // The step's update of every sequence element of the room, in the room's order; then the
    // moments the heads crossed run.
    void UpdateRoom(CRoom* room);
    // Moves the element's head by its sequence's speed and playback mode and evaluates the tracks
    // at it. drawOnly leaves the head where it is and queues nothing; it does anything only when
    // the element's changed flags are raised. A finished or paused instance is updated only then.
    void UpdateElement(CLayerSequenceElement* element, bool drawOnly);
    // Evaluates the list of tracks from first into the nodes from link on, one node per track
    // evaluated, reused from frame to frame; a node is gathered again only when its head changed
    // or force is set. world holds the owner's transform; owner is the parent node, or the
    // instance at the root.
    void EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                        TrackEvalNode** link, TVObjectBase* owner, const float* world, CSequenceBaseTrack* parentTrack,
                        CSequenceBaseTrack* first, float head, float previousHead, float direction, bool force);

    SequenceObjectTable<CSequence> sequences;
    SequenceObjectTable<CSequenceInstance> instances;
    int32_t dataCount = 0;  // sequences read from the data file
};

extern CSequenceManager g_SequenceManager;

// Builds the room's "Sequence" layer from a room record's list: an int32 count, then that many
// sequence indices. Each index that names a sequence gets an element; the others are skipped.
void Sequence_AddRoomSequencesLayer(CRoom* room, const int32_t* list);

// The sequence a script value names: a sequence struct itself, a string by name, any other value
// read as a sequence index; null when none.
CSequence* Sequence_FromValue(const RValue* value);

// The object indices that the sequence's instance tracks show, nested sequences included, each
// once in the order first met.
std::vector<int32_t> Sequence_GetObjects(CSequence* sequence);

// The curve with that id among the curves the track owns, or null.
CAnimCurve* Track_FindOwnCurve(CSequenceBaseTrack* track, int32_t id);

// Makes out a new array of count object values of the objects.
template <typename T>
void Value_MakeObjectArray(RValue* out, T* const* objects, int32_t count) {
    RValue* items = Result_NewArray(*out, count);
    for (int32_t i = 0; i < count; ++i) Value_InitObject(&items[i], objects[i]);
}

// Installs the manager behind the layers' sequence elements: attaching one makes its sequence
// instance and runs the create event, detaching runs the clean-up event and releases it.
void SequenceManager_InstallLayerHooks();
