// Sequence objects as collected objects: kinds, ids, change stamps, track lists, links, and the
// keyframe stores with their keys.
#include "layers/sequences/SequencePathArray.h"
#include "layers/sequences/SequencePathStack.h"

#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using sequences::SequenceTest;
using SequenceObjects = SequenceTest;

TEST_F(SequenceObjects, EveryTrackTypeMakesItsClassAndOnlyKeyedKindsHaveAStore) {
    const struct {
        uint32_t type;
        bool made;
        bool hasStore;
        const char* scriptClass;
    } cases[] = {
        {TRACK_GRAPHIC, true, true, "SequenceTrack"},
        {TRACK_AUDIO, true, true, "SequenceTrack"},
        {TRACK_REAL, true, true, "SequenceRealTrack"},
        {TRACK_COLOUR, true, true, "SequenceColourTrack"},
        {TRACK_BOOL, true, true, "SequenceTrack"},
        {TRACK_STRING, true, true, "SequenceTrack"},
        {TRACK_SEQUENCE, true, true, "SequenceTrack"},
        {TRACK_CLIP_MASK, true, false, "SequenceClipMaskTrack"},
        {TRACK_CLIP_MASK_MASK, true, false, "SequenceTrack"},
        {TRACK_CLIP_MASK_SUBJECT, true, false, "SequenceTrack"},
        {TRACK_GROUP, true, false, "SequenceTrack"},
        {12, false, false, nullptr},
        {TRACK_SPRITE_FRAMES, true, true, "SequenceTrack"},
        {TRACK_INSTANCE, true, true, "SequenceTrack"},
        {TRACK_MESSAGE_EVENT, false, false, nullptr},
        {TRACK_MOMENT, false, false, nullptr},
        {TRACK_TEXT, true, true, "SequenceTrack"},
        {TRACK_PARTICLE, true, true, "SequenceTrack"},
        {0, false, false, nullptr},
        {19, false, false, nullptr},
    };
    // A type that makes no track is checked for null and then skipped, so the last two columns of
    // its row are not read.
    for (const auto& c : cases) {
        CSequenceBaseTrack* track = Track_Create(c.type);
        ASSERT_EQ(track != nullptr, c.made) << c.type;
        if (!track) continue;
        EXPECT_EQ(track->type, c.type);
        EXPECT_EQ(track->objectKind, OBJECT_KIND_SEQUENCE_TRACK);
        EXPECT_STREQ(track->className, c.scriptClass) << c.type;
        IKeyframeStore* store = track->GetKeyframeStore();
        ASSERT_EQ(store != nullptr, c.hasStore) << c.type;
        if (store) {
            EXPECT_EQ(store->objectKind, OBJECT_KIND_KEYFRAME_STORE);
            EXPECT_STREQ(store->className, "SequenceKeyframeStore");
        }
    }
}

TEST_F(SequenceObjects, TracksTakeConsecutiveIdsAndLeaveTheIdMapOnlyWhenCollected) {
    TVObjectBase* holder = NewHolder();
    CSequenceBaseTrack* first = Track_Create(TRACK_GRAPHIC);
    // The collector keeps what the holder refers to, so holding and dropping a track decides
    // whether it survives.
    Hold(holder, "first", first);
    CSequenceBaseTrack* second = Track_Create(TRACK_GROUP);
    Hold(holder, "second", second);
    EXPECT_EQ(second->id, first->id + 1);
    // The ids are copied because the first track may be gone by the time its id is looked up.
    const int32_t firstId = first->id, secondId = second->id;
    CollectVerified();
    EXPECT_EQ(Track_FindById(firstId), first);
    EXPECT_EQ(Track_FindById(secondId), second);

    Drop(holder, "first");
    // Two collections run before the id must be gone. From here the first track is looked up by
    // id, and its old pointer is not followed.
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_EQ(Track_FindById(firstId), nullptr);
    EXPECT_EQ(Track_FindById(secondId), second);
}

TEST_F(SequenceObjects, ChangeStampsCompareSignedAndMarkChangedTakesANewOne) {
    auto* point = new CCurvePoint();
    const int32_t made = point->changeStamp;
    // The comparison is strict: an object has not changed since its own stamp, but it has since
    // the stamp before.
    EXPECT_FALSE(point->ChangedSince(made));
    EXPECT_TRUE(point->ChangedSince(made - 1));
    // Read as unsigned, INT32_MIN would be 2147483648, larger than any positive stamp, and the
    // point would wrongly count as unchanged.
    EXPECT_TRUE(point->ChangedSince(INT32_MIN)) << "signed: the most negative stamp is older than any";
    point->MarkChanged();
    EXPECT_TRUE(point->ChangedSince(made));
    // The counter stays ahead of the stamps it has given out, so the next change gets a newer one.
    EXPECT_GT(SequenceChangeCounter, point->changeStamp) << "the counter has moved on";
}

TEST_F(SequenceObjects, ACurveChangeReachesItsKeyframeAndItsStoreThroughTheRefresh) {
    CAnimCurve* curve = NewCurve("bounce", {NewChannel(0, 16, {{0, 0}, {1, 1}})});
    auto* track = static_cast<CSequenceRealTrack*>(Track_Create(TRACK_REAL));
    auto* channels = new Keyframe<CRealTrackKey>::ChannelMap(1);
    auto* key = new CRealTrackKey();
    // The key names the curve by id, and that id is the only path from the store to the curve.
    key->curve.curveIndex = curve->id;
    channels->Insert(0, key);
    ASSERT_TRUE(track->Store()->AddKeyframe(0, 10, false, false, channels));
    // Taken after the keyframe was added, since adding is itself a change; the check below shows
    // that nothing is newer yet.
    const int32_t before = track->store->changeStamp;
    EXPECT_FALSE(track->store->ChangedSince(before));

    // The marks go from the point out to the curve, each set by hand. The store is not marked:
    // ChangedSince has to find the change through the keyframe's key.
    curve->channels[0]->points[0]->MarkChanged();
    curve->channels[0]->MarkChanged();
    curve->MarkChanged();
    EXPECT_TRUE(track->store->ChangedSince(before)) << "a keyframe of real keys follows the curves they name";
}

TEST_F(SequenceObjects, FrontInsertionReadsBackwards) {
    auto* sequence = new CSequence();
    std::vector<CSequenceBaseTrack*> tracks;
    for (int i = 0; i < 3; ++i) {
        tracks.push_back(Track_Create(TRACK_GROUP));
        TrackList_PushFront(sequence, sequence->firstTrack, sequence->lastTrack, tracks.back());
    }
    std::vector<CSequenceBaseTrack*> read;
    for (CSequenceBaseTrack* t = sequence->firstTrack; t; t = t->next) read.push_back(t);
    // Pushing tracks 0, 1 and 2 to the front reads back as 2, 1, 0, and the track pushed first
    // stays the last one.
    EXPECT_EQ(read, (std::vector<CSequenceBaseTrack*>{tracks[2], tracks[1], tracks[0]}));
    EXPECT_EQ(sequence->lastTrack, tracks[0]);
    EXPECT_EQ(tracks[1]->previous, tracks[2]);
    EXPECT_EQ(tracks[2]->previous, nullptr);
}

TEST_F(SequenceObjects, ALinkedTrackKeepsItsTargetAndTheTargetsStoreButNotItsOwn) {
    TVObjectBase* holder = NewHolder();
    CSequenceBaseTrack* linked = Track_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* middle = Track_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* target = Track_Create(TRACK_GRAPHIC);
    // Links name their target by track id, so the chain runs from linked over middle to target.
    linked->AddTag(new TagLink(middle->id));
    middle->AddTag(new TagLink(target->id));
    // Both store pointers are taken before the collections, so that their survival can be asked
    // about afterwards.
    IKeyframeStore* ownStore = linked->GetKeyframeStore();
    IKeyframeStore* targetStore = target->GetKeyframeStore();
    Hold(holder, "linked", linked);

    // Track_GetLinkedTrack goes one step and gives the middle track, while Track_GetKeyframeStore
    // follows the chain to its end.
    EXPECT_EQ(Track_GetLinkedTrack(linked), middle);
    EXPECT_EQ(Track_GetKeyframeStore(linked), targetStore);
    // Only the first track is held, so the other two and the target's store can survive only by
    // being reached through the links.
    for (int i = 0; i < 3; ++i) CollectVerified();
    EXPECT_TRUE(IsLive(middle));
    EXPECT_TRUE(IsLive(target));
    EXPECT_TRUE(IsLive(targetStore));
    EXPECT_FALSE(IsLive(ownStore)) << "a linked track's own store is not its keyframes";
}

TEST_F(SequenceObjects, ALinkChainThatLoopsOrRunsTooLongIsNoLink) {
    TVObjectBase* holder = NewHolder();
    CSequenceBaseTrack* a = Track_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = Track_Create(TRACK_GRAPHIC);
    a->AddTag(new TagLink(b->id));
    b->AddTag(new TagLink(a->id));
    Hold(holder, "a", a);
    EXPECT_EQ(Track_GetLinkedTrack(a), nullptr);
    // When the link resolves to none, the lookup falls back to the track's own store and not to
    // null.
    EXPECT_EQ(Track_GetKeyframeStore(a), a->GetKeyframeStore());
    CSequenceBaseTrack* self = Track_Create(TRACK_GRAPHIC);
    self->AddTag(new TagLink(self->id));
    EXPECT_EQ(Track_GetLinkedTrack(self), nullptr);

    // A chain of 65 links from the first track, each target existing.
    std::vector<CSequenceBaseTrack*> chain;
    // The loop makes TRACK_MAX_LINKS + 2 tracks, which the next line joins with TRACK_MAX_LINKS +
    // 1 links. With a limit of 64 that is 66 tracks and 65 links, one too many from chain[0] and
    // exactly enough from chain[1].
    for (int i = 0; i <= TRACK_MAX_LINKS + 1; ++i) chain.push_back(Track_Create(TRACK_BOOL));
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->AddTag(new TagLink(chain[i + 1]->id));
    EXPECT_EQ(Track_GetLinkedTrack(chain[0]), nullptr);
    EXPECT_EQ(Track_GetKeyframeStore(chain[1]), chain.back()->GetKeyframeStore()) << "64 links still resolve";

    // The collector has to agree with the lookup: a's link counts as none, so its own store holds
    // the keyframes in use and must be kept.
    CollectVerified();
    EXPECT_TRUE(IsLive(a->GetKeyframeStore())) << "a track whose link resolves as none keeps its own store";
}

TEST_F(SequenceObjects, ThePathStackPopsHarmlesslyAndDoublesItsCapacity) {
    // A stack of capacity 0, whatever earlier tests left.
    MemoryManager_Free(g_SequencePathStack.items);
    // The old items are freed before the reset, which would otherwise lose the only pointer to
    // them.
    g_SequencePathStack = SequencePathStack{};
    // Popping an empty stack must leave the count at 0 and not take it to -1.
    SequencePathStack_Pop();
    EXPECT_EQ(g_SequencePathStack.count, 0);
    auto* sequence = new CSequence();
    std::vector<int32_t> capacities;
    int marker = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SequencePathStack_Push(&marker, sequence), &marker);
        capacities.push_back(g_SequencePathStack.capacity);
    }
    // The third push doubles the capacity from 2 to 4, and the fourth still fits.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4}));
    while (g_SequencePathStack.count) SequencePathStack_Pop();
    SequencePathStack_Pop();
    EXPECT_EQ(g_SequencePathStack.count, 0);
}

TEST_F(SequenceObjects, APointerArrayIsCopiedToExactlyItsCount) {
    int a = 0, b = 0;
    void* items[] = {&a, &b};
    SequencePathArray source{2, items};
    SequencePathArray target;
    PtrArray_Assign(&target, &source);
    ASSERT_EQ(target.count, 2);
    // The target gets an array of its own, but the pointers in it are copied as they are, so item
    // 1 still points at b.
    EXPECT_NE(target.items, items);
    EXPECT_EQ(target.items[1], &b);
    // Assigning an array to itself must keep its two items; freeing the old items first would
    // destroy the source.
    EXPECT_EQ(PtrArray_Assign(&target, &target), &target);
    EXPECT_EQ(target.count, 2);
    // Only the target is freed, as the source's items are a local array that was never allocated.
    PtrArray_Free(&target);
    EXPECT_EQ(target.count, 0);
    EXPECT_EQ(target.items, nullptr);
}

TEST_F(SequenceObjects, ASequenceStartsWithItsDefaultsEventMembersAndTwoStores) {
    auto* sequence = new CSequence();
    EXPECT_EQ(sequence->objectKind, OBJECT_KIND_SEQUENCE);
    EXPECT_STREQ(sequence->className, "Sequence");
    EXPECT_EQ(sequence->playbackSpeed, 30.0f);
    EXPECT_EQ(sequence->volume, 1.0f);
    for (const char* member : {"event_create", "event_step", "event_broadcast_message"}) {
        const RValue* value = sequence->FindMember(Variable_Find(member));
        ASSERT_NE(value, nullptr) << member;
        // The event members exist from the start and hold the number -1 until a method is put
        // there, so a reader must expect a number as well as a method.
        EXPECT_EQ(value->real, -1.0) << member;
    }
    ASSERT_NE(sequence->messageEvents, nullptr);
    ASSERT_NE(sequence->moments, nullptr);
    auto* instance = new CSequenceInstance();
    EXPECT_EQ(instance->objectKind, OBJECT_KIND_SEQUENCE_INSTANCE);
    EXPECT_EQ(instance->headDirection, 1.0f);
    EXPECT_EQ(instance->elementID, -1);
}

// Keyframe stores.

Keyframe<CGraphicTrackKey>::ChannelMap* OneKey(int32_t sprite) {
    auto* channels = new Keyframe<CGraphicTrackKey>::ChannelMap(1);
    auto* key = new CGraphicTrackKey();
    key->channel = 0;
    key->spriteIndex = sprite;
    // The map key and the channel stored in the key are both 0 and should be kept the same.
    channels->Insert(0, key);
    return channels;
}

std::vector<float> Frames(const IKeyframeStore* store) {
    std::vector<float> frames;
    // This reads the base keyframes directly and not through At, so it works for a store of any
    // key class.
    for (int32_t i = 0; i < store->count; ++i) frames.push_back(store->keyframes[i]->frame);
    return frames;
}

TEST_F(SequenceObjects, KeyframesAreKeptInFrameOrderAndTheCapacityDoubles) {
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    std::vector<int32_t> capacities;
    for (float frame : {10.0f, 0.0f, 5.0f, 7.0f, 20.0f}) {
        // The sprite index repeats the frame number, which lets the test see that each channel map
        // moves along with its keyframe when the array is put in order.
        ASSERT_TRUE(store->AddKeyframe(frame, 1, false, true, OneKey(int32_t(frame))));
        capacities.push_back(store->capacity);
    }
    EXPECT_EQ(Frames(store), (std::vector<float>{0, 5, 7, 10, 20}));
    // The array grows only when it is full: from 1 to 2, from 2 to 4 on the third keyframe, and
    // from 4 to 8 on the fifth.
    EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 8}));
    EXPECT_EQ(store->At(1)->channels->Find(0)->value->spriteIndex, 5);
    EXPECT_TRUE(store->At(0)->disabled) << "the disabled flag is stored";
    // Five keyframes end at index 4. Index 5 lies within the capacity of 8 but past the count, and
    // the count is what limits At.
    EXPECT_EQ(store->At(5), nullptr);
}

TEST_F(SequenceObjects, ADuplicateFrameIsRefusedAndTheMapStaysTheCallers) {
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    ASSERT_TRUE(store->AddKeyframe(5, 1, false, false, OneKey(1)));
    const int32_t stamp = store->changeStamp;
    Keyframe<CGraphicTrackKey>::ChannelMap* second = OneKey(2);
    // The other arguments differ from those of the first keyframe, so the equal frame alone causes
    // the refusal. Neither the count nor the stamp may change.
    EXPECT_FALSE(store->AddKeyframe(5, 3, true, false, second));
    EXPECT_EQ(store->count, 1);
    EXPECT_EQ(store->changeStamp, stamp);
    EXPECT_EQ(store->At(0)->channels->Find(0)->value->spriteIndex, 1);
    // The store did not take the refused map, so it is deleted here. After a successful
    // AddKeyframe the map belongs to the store and must not be deleted by the caller.
    delete second;
}

TEST_F(SequenceObjects, AReplacedKeyframeArrayKeepsTheGivenOrder) {
    auto* store = new CKeyFrameStore<CGraphicTrackKey>();
    for (float frame : {0.0f, 5.0f, 10.0f}) store->AddKeyframe(frame, 1, false, false, OneKey(0));
    // The array runs backwards and names the keyframe at frame 0 twice. SetKeyframes must accept
    // both, whereas AddKeyframe sorts and refuses an equal frame.
    std::vector<KeyframeBase*> descending = {store->keyframes[2], store->keyframes[1], store->keyframes[0], store->keyframes[0]};
    const int32_t stamp = store->changeStamp;
    store->SetKeyframes(descending.data(), int32_t(descending.size()));
    EXPECT_EQ(Frames(store), (std::vector<float>{10, 5, 0, 0}));
    EXPECT_EQ(store->capacity, 4);
    // Replacing the array does not set a new stamp, so code that needs the change to be noticed
    // has to mark the store itself.
    EXPECT_EQ(store->changeStamp, stamp);
    store->SetKeyframes(nullptr, 0);
    EXPECT_EQ(store->count, 0);
}

TEST_F(SequenceObjects, AStoreOfAnotherKeyClassIsNotReadAsItsOwn) {
    auto* graphic = new CKeyFrameStore<CGraphicTrackKey>();
    auto* real = new CKeyFrameStore<CRealTrackKey>();
    real->AddKeyframe(0, 1, false, false, new Keyframe<CRealTrackKey>::ChannelMap(1));
    KeyframeBase* foreign = real->keyframes[0];
    // The array holds base pointers, so a keyframe of another key class can get in. It is counted,
    // but At gives null for it, so an index below the count does not guarantee a keyframe.
    graphic->SetKeyframes(&foreign, 1);
    EXPECT_EQ(graphic->GetCount(), 1);
    EXPECT_EQ(graphic->At(0), nullptr);
}

TEST_F(SequenceObjects, ARealKeyUsesItsEmbeddedCurveOnlyWhenFlagged) {
    CAnimCurve* indexed = NewCurve("indexed", {});
    auto* embedded = new CAnimCurve();
    auto* key = new CRealTrackKey();
    EXPECT_EQ(key->curve.Get(), nullptr);
    key->curve.curveIndex = indexed->id;
    key->curve.embeddedCurve = embedded;
    // With both curves set and the flag off, the index wins.
    EXPECT_EQ(key->curve.Get(), indexed);
    key->curve.embedded = 1;
    EXPECT_EQ(key->curve.Get(), embedded);
    // With the flag on but no embedded curve, Get falls back to the index and does not return
    // null.
    key->curve.embeddedCurve = nullptr;
    EXPECT_EQ(key->curve.Get(), indexed);
}

TEST_F(SequenceObjects, KeysStartWithTheirDefaults) {
    EXPECT_EQ((new CGraphicTrackKey())->spriteIndex, -1);
    EXPECT_EQ((new CColorTrackKey())->colour, -1);
    EXPECT_EQ((new CSpriteFramesTrackKey())->imageIndex, 0);
    EXPECT_EQ((new CTextTrackKey())->fontIndex, -1);
    auto* moment = new CMomentEventKey();
    EXPECT_EQ(moment->channel, -1);
    EXPECT_STREQ(moment->className, "SequenceKeyframeData");
    EXPECT_EQ(moment->FindMember(Variable_Find("event"))->real, -1.0);
    EXPECT_STREQ((new CParticleTrackKey())->className, "SequenceParticleKeyframeData");
}

}  // namespace
