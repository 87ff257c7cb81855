// A sequence held only by a script value lives through many collections, and once dropped all of
// it goes: tracks, stores, keyframes, keys, the track ids and the tracks' own curves.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using sequences::SequenceTest;

// Builds whole sequences and keeps a record of what was made for each, so a test can ask after any
// number of collections whether it all survived or all went. BuildSequence makes the tree and
// RealTrack its leaf tracks, both passing new objects through Keep. The tests hang one sequence on
// a holder, collect while making unheld ones, then drop it and look up the recorded pointers and
// ids.
class SequenceSoak : public SequenceTest {
protected:
    // The record is not a reference to the collector: the tests expect these objects to go while
    // it is still in scope.
    struct Built {
        CSequence* sequence = nullptr;
        std::vector<TVObjectBase*> objects;  // everything made for it
        std::vector<int32_t> trackIds;
        std::vector<CAnimCurve*> ownCurves;
    };

    template <typename T>
    static T* Keep(Built& built, T* object) {
        built.objects.push_back(object);
        return object;
    }

    // A real track with a keyframe per frame, each key driven by a curve of the track's own.
    static CSequenceBaseTrack* RealTrack(Built& built, int keyframes) {
        auto* track = Keep(built, static_cast<CSequenceRealTrack*>(Track_Create(TRACK_REAL)));
        built.trackIds.push_back(track->id);
        Keep(built, track->store);
        for (int i = 0; i < keyframes; ++i) {
            CAnimCurve* curve = Keep(built, NewCurve("own", {Keep(built, NewChannel(ANIMCURVE_BEZIER, 4, {{0, 0}, {1, 1}}))}));
            Keep(built, curve->channels[0]->points[0]);
            Keep(built, curve->channels[0]->points[1]);
            track->AddOwnCurve(curve);
            built.ownCurves.push_back(curve);
            auto* key = Keep(built, new CRealTrackKey());
            key->curve.embedded = 1;
            key->curve.embeddedCurve = curve;
            // The curve is stored straight into the key, so the collector has to be told of the
            // new reference.
            GC_WriteBarrier(key, curve);
            auto* channels = new Keyframe<CRealTrackKey>::ChannelMap(1);
            channels->Insert(0, key);
            // Keyframes sit end to end: with two, frames 0 to 10 and 10 to 20.
            track->Store()->AddKeyframe(float(i * 10), 10, false, false, channels);
            // Frames are added in ascending order, so the newest keyframe is the last in the
            // store.
            Keep(built, track->store->keyframes[track->store->count - 1]);
        }
        return track;
    }

    // A sequence of graphic tracks, each with nested real tracks, and a message event.
    static Built BuildSequence(int tracks) {
        // Each graphic track brings 3 track ids, its own and two children's, and 4 curves: 4
        // tracks make 12 ids and 16 curves.
        Built built;
        built.sequence = Keep(built, new CSequence());
        Keep(built, built.sequence->messageEvents);
        Keep(built, built.sequence->moments);
        for (int t = 0; t < tracks; ++t) {
            auto* graphic = Keep(built, static_cast<CSequenceGraphicTrack*>(Track_Create(TRACK_GRAPHIC)));
            built.trackIds.push_back(graphic->id);
            Keep(built, graphic->store);
            for (int c = 0; c < 2; ++c) {
                CSequenceBaseTrack* child = RealTrack(built, 2);
                child->parent = graphic;
                GC_WriteBarrier(child, graphic);
                TrackList_PushFront(graphic, graphic->firstChild, graphic->lastChild, child);
            }
            TrackList_PushFront(built.sequence, built.sequence->firstTrack, built.sequence->lastTrack, graphic);
        }
        auto* channels = new Keyframe<CMessageEventKey>::ChannelMap(1);
        channels->Insert(0, Keep(built, new CMessageEventKey()));
        built.sequence->messageEvents->AddKeyframe(5, 1, false, false, channels);
        Keep(built, built.sequence->messageEvents->keyframes[0]);
        return built;
    }
};

TEST_F(SequenceSoak, AHeldSequenceSurvivesAndADroppedOneGoesWhole) {
    TVObjectBase* holder = NewHolder();
    Built held = BuildSequence(4);
    // Held before the first collection, as nothing else the collector follows leads to it.
    Hold(holder, "sequence", held.sequence);
    // A fixed seed gives the same run of sizes, 1 to 3 tracks, every time.
    std::mt19937 random(7);
    for (int frame = 0; frame < 60; ++frame) {
        // Garbage every frame: sequences that nothing holds, and replaced keyframe arrays.
        BuildSequence(1 + int(random() % 3));
        CollectVerified(frame % 5 == 4 ? -1 : 0);
        for (int32_t id : held.trackIds) ASSERT_NE(Track_FindById(id), nullptr) << "frame " << frame;
    }
    for (TVObjectBase* object : held.objects) ASSERT_TRUE(IsLive(object));
    for (CAnimCurve* curve : held.ownCurves) EXPECT_TRUE(g_AnimCurveManager.ContainsCurve(curve));

    Drop(holder, "sequence");
    for (int i = 0; i < 3; ++i) CollectVerified(-1);
    GC_CollectAll();
    GC_CollectAll();
    int live = 0;
    // These pointers may dangle by now, so they are only looked up, never followed. Summing makes
    // a failure report how many objects stayed.
    for (TVObjectBase* object : held.objects) live += IsLive(object);
    EXPECT_EQ(live, 0);
    for (int32_t id : held.trackIds) EXPECT_EQ(Track_FindById(id), nullptr);
    for (CAnimCurve* curve : held.ownCurves) EXPECT_FALSE(g_AnimCurveManager.ContainsCurve(curve));
    // Zero also covers the curves of all the unheld sequences made in the loop.
    EXPECT_EQ(g_AnimCurveManager.curves.count, 0);
}

TEST_F(SequenceSoak, TheCollectorThreadFreesSequencesToo) {
    UseThread(true);
    TVObjectBase* holder = NewHolder();
    Built held = BuildSequence(2);
    Hold(holder, "sequence", held.sequence);
    for (int frame = 0; frame < 20; ++frame) {
        BuildSequence(2);
        // Frames 3, 7, 11, 15 and 19 pass -1, the last just before the liveness check.
        CollectVerified(frame % 4 == 3 ? -1 : 0);
    }
    for (TVObjectBase* object : held.objects) ASSERT_TRUE(IsLive(object));
    Drop(holder, "sequence");
    GC_CollectAll();
    GC_CollectAll();
    // The thread may still be freeing when the calls above return, so the lookups below wait for
    // it.
    GC_WaitForThread();
    for (int32_t id : held.trackIds) EXPECT_EQ(Track_FindById(id), nullptr);
    EXPECT_EQ(g_AnimCurveManager.curves.count, 0);
}

}  // namespace
