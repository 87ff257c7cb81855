#pragma once

#include "core/BuiltinWorld.h"

#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerPools.h"
#include "layers/LayerRuntime.h"
#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace sequences {

// A plain keyframe of a parameter track: its frames and the value of each of its channels.
struct ParamKey {
    float frame;
    float length;
    float value;
    float second = 0;  // channel 1, for two-row parameters
};

// A running room, empty at first, of the objects Objects() gives (by default 0, "obj", with Destroy
// and Clean Up handlers 1 and 2, and 1, "other"), whose sequence elements get their instances as a
// room's do.
class PlaybackWorld : public world::BuiltinWorld {
protected:
    virtual std::vector<datafile::ObjectDef> Objects() const {
        return {world::ObjectOf("obj", {datafile::EventDef{1, 0, 1}, datafile::EventDef{12, 0, 2}}),
                world::ObjectOf("other")};
    }

    void SetUp() override {
        BuiltinWorld::SetUp();
        ASSERT_TRUE(Load(Objects(), {world::RoomOf({})}));
        Start();
        SequenceManager_InstallLayerHooks();
    }
    void TearDown() override {
        Layer_SetSequenceManager(nullptr);
        BuiltinWorld::TearDown();
    }

    // A sequence of that length and mode whose head moves one frame per game frame.
    static CSequence* NewSequence(float length, int32_t mode) {
        CSequence* sequence = g_SequenceManager.CreateSequence();
        sequence->length = length;
        sequence->loopmode = mode;
        sequence->playbackSpeed = 1;
        sequence->playbackSpeedType = 1;
        return sequence;
    }

    // Tracks are added at the back of the list, in the order a test names them.
    static void AddTrack(CSequence* sequence, CSequenceBaseTrack* track) {
        track->next = nullptr;
        track->previous = sequence->lastTrack;
        if (sequence->lastTrack) sequence->lastTrack->next = track;
        if (!sequence->firstTrack) sequence->firstTrack = track;
        sequence->lastTrack = track;
        GC_WriteBarrier(sequence, track);
    }
    static void AddChild(CSequenceBaseTrack* parent, CSequenceBaseTrack* child) {
        child->next = nullptr;
        child->previous = parent->lastChild;
        child->parent = parent;
        if (parent->lastChild) parent->lastChild->next = child;
        if (!parent->firstChild) parent->firstChild = child;
        parent->lastChild = child;
        GC_WriteBarrier(parent, child);
    }

    // A linear real track of the parameter with these keyframes, under the parent.
    static CSequenceRealTrack* AddParameter(CSequenceBaseTrack* parent, int32_t subType, std::initializer_list<ParamKey> keys,
                                            bool creation = false) {
        auto* track = static_cast<CSequenceRealTrack*>(Track_Create(TRACK_REAL));
        track->subType = subType;
        track->interpolation = 1;
        track->creationFlag = creation;
        for (const ParamKey& k : keys) {
            auto* channels = new Keyframe<CRealTrackKey>::ChannelMap(2);
            for (int32_t channel = 0; channel < 2; ++channel) {
                auto* key = new CRealTrackKey();
                key->channel = channel;
                key->value = channel == 0 ? k.value : k.second;
                channels->Insert(channel, key);
            }
            track->Store()->AddKeyframe(k.frame, k.length, false, false, channels);
        }
        AddChild(parent, track);
        return track;
    }

    // A colour track of the parameter holding one colour (alpha 24-31, blue, green, red 0-7).
    static void AddColour(CSequenceBaseTrack* parent, int32_t subType, uint32_t colour, float length) {
        auto* track = static_cast<CSequenceColorTrack*>(Track_Create(TRACK_COLOUR));
        track->subType = subType;
        auto* channels = new Keyframe<CColorTrackKey>::ChannelMap(1);
        auto* key = new CColorTrackKey();
        key->colour = int32_t(colour);
        channels->Insert(0, key);
        track->Store()->AddKeyframe(0, length, false, false, channels);
        AddChild(parent, track);
    }

    // A track of keys of key class K, one keyframe per asset, one frame each.
    template <typename Track, typename K>
    static Track* KeysTrack(std::initializer_list<int32_t> assets, int32_t K::* field) {
        auto* track = static_cast<Track*>(Track_Create(K::kTrackType));
        float frame = 0;
        for (int32_t asset : assets) {
            auto* channels = new typename Keyframe<K>::ChannelMap(1);
            auto* key = new K();
            key->*field = asset;
            channels->Insert(0, key);
            track->Store()->AddKeyframe(frame++, 1, false, false, channels);
        }
        return track;
    }

    // The sequence on a layer of the running room, with its instance.
    static CLayerSequenceElement* Place(CSequence* sequence) {
        CLayer* layer = Layer_FindByName(Run_Room, "sequences");
        if (!layer) layer = Layer_CreateNamed(Run_Room, 0, "sequences");
        CLayerSequenceElement* element = Layer_AllocSequenceElement();
        element->sequence = sequence->id;
        Layer_AddElement(Run_Room, layer, element, true);
        return element;
    }
    static CSequenceInstance* InstanceOf(const CLayerSequenceElement* element) {
        return g_SequenceManager.GetInstance(element->instance);
    }
};

}  // namespace sequences
