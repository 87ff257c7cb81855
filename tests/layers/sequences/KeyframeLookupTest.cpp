// Which keyframe a head stands in, which keyframes a step crossed, and the queues they go to.
#include "layers/sequences/SequenceQueues.h"

#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sequences::SequenceTest;
using KeyframeLookup = SequenceTest;

// One keyframe to build: where it starts, how many frames it covers, and whether it stretches to
// the next keyframe instead of using that length.
struct Span {
    float frame;
    float length;
    bool stretch = false;
};

// Each keyframe gets a single message key on channel 0, as the tests vary only the spans.
CKeyFrameStore<CMessageEventKey>* StoreOf(std::initializer_list<Span> spans) {
    auto* store = new CKeyFrameStore<CMessageEventKey>();
    for (const Span& span : spans) {
        auto* channels = new Keyframe<CMessageEventKey>::ChannelMap(1);
        channels->Insert(0, new CMessageEventKey());
        store->AddKeyframe(span.frame, span.length, span.stretch, false, channels);
    }
    return store;
}

// The frames of the keyframes of both ranges, in the order they are reported; -1 stands for an
// empty range.
std::vector<float> Crossed(const IKeyframeStore* store, int32_t mode, float step, float length, float previous, float head,
                           float direction, bool wrapped = false, bool inclusive = true) {
    // FindCrossedKeys takes steps per frame, hence 1 / step, with 0 kept as 0 to avoid a division
    // by zero. It also takes inclusive before wrapped, the reverse of this helper's own order.
    // When it returns false the result is an empty list, which differs from a list holding -1.
    int32_t first[2], last[2];
    std::vector<float> frames;
    if (!store->FindCrossedKeys(mode, step > 0 ? 1 / step : 0, length, previous, head, direction, first, last, inclusive,
                                wrapped))
        return frames;
    for (int r = 0; r < 2; ++r) {
        if (first[r] < 0) {
            frames.push_back(-1);  // an empty range
            continue;
        }
        // A backward move reports its range from the higher index to the lower one, so the walk
        // follows that direction. Both ends belong to the range, and the loop therefore tests for
        // the end after adding a frame.
        const int32_t by = first[r] <= last[r] ? 1 : -1;
        for (int32_t i = first[r];; i += by) {
            frames.push_back(store->keyframes[i]->frame);
            if (i == last[r]) break;
        }
    }
    return frames;
}

TEST_F(KeyframeLookup, TheKeyframeUnderAHead) {
    IKeyframeStore* store = StoreOf({{0, 5}, {10, 0, true}, {12, 3}, {20, 10}});
    // A span includes its start and leaves out its end: the keyframe at 0 with length 5 holds 4.9
    // but not 5. The exception is head 30, where the last keyframe's end, 20 + 10, is also the
    // sequence length.
    const struct {
        float head;
        int32_t index;
    } cases[] = {
        {0, 0},   {4.9f, 0}, {5, -1},  {10, 1}, {11.9f, 1},  // a stretch keyframe ends at the next one
        {12, 2},  {15, -1},  {25, 3},  {30, 3},             // exactly at the end, which the last keyframe reaches
        {31, -1}, {-1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(store->FindKeyAt(c.head, 30), c.index) << c.head;
    EXPECT_EQ(store->FindKeyAt(30, 40), -1) << "the end of the sequence lies past the last keyframe";
    EXPECT_EQ(StoreOf({})->FindKeyAt(0, 10), -1);
    EXPECT_EQ(StoreOf({{3, 2}})->FindKeyAt(4, 10), 0);
    // The next keyframe starts at 12, so 12 - 10 - 1 = 1. The lookup does not use this shortened
    // length, as head 11.9 above is still inside the stretched keyframe.
    EXPECT_EQ(store->GetKeyLength(1, 30), 1.0f) << "up to the next keyframe, less one";
    EXPECT_EQ(store->GetKeyLength(3, 30), 10.0f);
    // There is no keyframe 4, and an index past the last gives a length of 0.
    EXPECT_EQ(store->GetKeyLength(4, 30), 0.0f);
}

TEST_F(KeyframeLookup, AStepCrossesTheKeyframesItsMoveOverlaps) {
    IKeyframeStore* marks = StoreOf({{0, 1}, {10, 1}, {20, 1}});
    IKeyframeStore* pair = StoreOf({{10, 1}, {11, 1}});
    IKeyframeStore* late = StoreOf({{0, 1}, {10, 1}, {20, 1}, {28, 1}});
    // Mode 0 plays once and mode 1 loops. A wrapped step has two ranges, up to the end met and on
    // from the other one: 25 to 5 in 30 frames covers 25 to 30, then 0 to 5. The keyframe at 28
    // falls in the first range, while the one at 20 has ended by 21.
    const struct {
        const char* name;
        const IKeyframeStore* store;
        int32_t mode;
        float length, previous, head, direction;
        bool wrapped;
        std::vector<float> frames;
    } cases[] = {
        {"loop wraps: nothing before the end, then the keyframe at 0", marks, 1, 30, 25, 5, 1, true, {-1, 0}},
        {"loop wraps past a late keyframe", late, 1, 30, 25, 5, 1, true, {28, 0}},
        {"once: the upper bound is left out", pair, 0, 30, 9, 11, 1, false, {10, -1}},
        {"once: up to an end that counts", pair, 0, 11, 9, 11, 1, false, {10, 11, -1}},
        {"a backward step meets the later keyframe first", pair, 0, 30, 11, 9, -1, false, {11, 10, -1}},
        {"once: nothing crossed", marks, 0, 30, 2, 8, 1, false, {}},
        {"a loop backward across 0, short of the keyframe at 20", marks, 1, 30, 5, 25, -1, true, {0, -1}},
        {"an unknown mode", marks, 3, 30, 0, 15, 1, false, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crossed(c.store, c.mode, 1, c.length, c.previous, c.head, c.direction, c.wrapped), c.frames) << c.name;
    }
}

TEST_F(KeyframeLookup, APingPongBounceSplitsTheStepAtTheEndItMet) {
    IKeyframeStore* store = StoreOf({{0, 1}, {59, 1}});
    // Previous and current head are both 59, so positions alone show no movement. The direction of
    // -1 and the step of two frames (passed as 0.5) reveal the path 59, 60, 59, which meets the
    // last keyframe once each way.
    int32_t first[2], last[2];
    // Forward at 2 frames a step, the head bounced at 60 and came back to 59.
    ASSERT_TRUE(store->FindCrossedKeys(2, 0.5f, 60, 59, 59, -1, first, last, true, false));
    EXPECT_EQ(first[0], 1) << "59 -> 60 forward";
    EXPECT_EQ(last[0], 1);
    EXPECT_EQ(first[1], 1) << "60 -> 59 backward";
    // The path is 1, 0, 1, so the keyframe at 0 is met on the way down and again on the way up.
    EXPECT_EQ(Crossed(store, 2, 2, 60, 1, 1, 1), (std::vector<float>{0, 0})) << "a bounce at 0";
    EXPECT_EQ(Crossed(store, 2, 2, 60, 20, 30, 1), std::vector<float>{}) << "a plain move crosses nothing";
}

TEST_F(KeyframeLookup, QueuedKeyframesAndInstancesLiveUntilTheQueueEmpties) {
    auto* sequence = new CSequence();
    sequence->length = 30;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    auto* channels = new Keyframe<CMomentEventKey>::ChannelMap(1);
    channels->Insert(0, new CMomentEventKey());
    sequence->moments->AddKeyframe(5, 1, false, false, channels);
    auto* instance = new CSequenceInstance();
    instance->previousHeadPosition = 4;
    instance->headPosition = 6;
    // The head moved from 4 to 6, past the moment at frame 5, so exactly one entry is queued. It
    // records both the keyframe and the instance that it belongs to.
    SequenceInstance_QueueMoments(instance, sequence, 0, 60);
    ASSERT_EQ(MomentQueue.count, 1);
    KeyframeBase* keyframe = MomentQueue.items[0].keyframe;
    EXPECT_EQ(keyframe->frame, 5.0f);
    EXPECT_EQ(MomentQueue.items[0].owner, instance);

    // Nothing else holds them; the moment's "event" is -1, so running it does nothing.
    for (int i = 0; i < 3; ++i) CollectVerified(-1);
    EXPECT_TRUE(IsLive(keyframe));
    EXPECT_TRUE(IsLive(instance));
    Sequence_RunMoments();
    MomentQueue.Clear();
    GC_CollectAll();
    GC_CollectAll();
    // Once the queue is cleared both may be collected. The pointers are used only as arguments to
    // IsLive from here on.
    EXPECT_FALSE(IsLive(keyframe));
    EXPECT_FALSE(IsLive(instance));
}

}  // namespace
