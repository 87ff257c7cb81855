// What sprite_get_info reads of a sprite's sequence: its playback, the messages of its message
// keyframes and the frames of its first track, keyframes without a key left out.
#include "layers/sequences/SequenceSpriteFacts.h"
#include "layers/sequences/Track.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/SpriteInfoBuiltins.h"

#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SequenceSpriteFacts = sequences::SequenceTest;

// A message keyframe at the frame holding the texts in one channel; no channel when there are none.
void AddMessages(CSequence* sequence, float frame, const std::vector<const char*>& texts) {
    // The map is made and stored even when there are no texts, so the sequence then gets a
    // keyframe with an empty channel map.
    auto* channels = new Keyframe<CMessageEventKey>::ChannelMap(1);
    if (!texts.empty()) {
        auto* key = new CMessageEventKey();
        key->eventCount = int32_t(texts.size());
        key->events = static_cast<char**>(MemoryManager_Alloc(texts.size() * sizeof(char*), __FILE__, __LINE__, true));
        for (size_t i = 0; i < texts.size(); ++i) key->events[i] = MemoryManager_StrDup(texts[i], __FILE__, __LINE__);
        // Channel 3 instead of 0: the messages are found only if the reader goes through the
        // channels present.
        channels->Insert(3, key);
    }
    sequence->messageEvents->AddKeyframe(frame, 1, false, false, channels);
}

// Both stores get a keyframe without a key between two that have one, so a reader that stops at
// the gap or counts it is noticed.
TEST_F(SequenceSpriteFacts, MessagesAndFramesInOrderKeyframesWithoutKeysLeftOut) {
    TVObjectBase* holder = NewHolder();
    auto* sequence = new CSequence();
    // Held before anything is added, so the sequence is reachable while the keys, keyframes and
    // track are allocated.
    Hold(holder, "sequence", sequence);
    sequence->playbackSpeed = 12;
    sequence->playbackSpeedType = 1;
    AddMessages(sequence, 2, {"start", "go"});
    AddMessages(sequence, 4, {});
    AddMessages(sequence, 7, {"end"});
    auto* frames = static_cast<CSequenceSpriteFramesTrack*>(Track_Create(TRACK_SPRITE_FRAMES));
    TrackList_PushFront(sequence, sequence->firstTrack, sequence->lastTrack, frames);
    for (int32_t i = 0; i < 3; ++i) {
        auto* channels = new Keyframe<CSpriteFramesTrackKey>::ChannelMap(1);
        // The keyframes stand at frames 0, 3 and 6; the one at 3 gets an empty channel map, the
        // others show images 10 and 12.
        if (i != 1) {
            auto* key = new CSpriteFramesTrackKey();
            key->imageIndex = 10 + i;
            channels->Insert(0, key);
        }
        frames->Store()->AddKeyframe(float(i * 3), 3, false, false, channels);
    }

    SpriteSequenceFacts facts;
    Sequence_ReadSpriteFacts(sequence, &facts);
    EXPECT_EQ(facts.speed, 12);
    EXPECT_EQ(facts.speedType, 1);
    ASSERT_TRUE(facts.hasMessageStore);
    std::vector<std::string> texts;
    std::vector<float> at;
    for (const SpriteSequenceFacts::Message& message : facts.messages) {
        texts.emplace_back(message.text);
        at.push_back(message.frame);
    }
    // Each text becomes a message of its own with the frame of its keyframe, so the two texts at
    // frame 2 give that frame twice and the empty keyframe at 4 gives nothing.
    EXPECT_EQ(texts, (std::vector<std::string>{"start", "go", "end"}));
    EXPECT_EQ(at, (std::vector<float>{2, 2, 7}));
    ASSERT_TRUE(facts.hasTrack);
    ASSERT_EQ(facts.frames.size(), 2u) << "the keyframe without a key is left out";
    // Entry 1 comes from the third keyframe, i = 2: frame 2 * 3 = 6 and image 10 + 2 = 12.
    EXPECT_EQ(facts.frames[1].frame, 6);
    EXPECT_EQ(facts.frames[1].duration, 3);
    EXPECT_EQ(facts.frames[1].imageIndex, 12);

    SpriteSequenceFacts bare;
    // A new sequence with no track and no message keyframe: reading it must leave the facts
    // without a track and without messages.
    auto* empty = new CSequence();
    Hold(holder, "empty", empty);
    Sequence_ReadSpriteFacts(empty, &bare);
    EXPECT_FALSE(bare.hasTrack) << "no track: frame_info is undefined";
    EXPECT_TRUE(bare.messages.empty());
    // The holder stays in the global container, so its members are overwritten to let go of the
    // sequences.
    Drop(holder, "sequence");
    Drop(holder, "empty");
}

}  // namespace
