/*
 * Tests how voices that finish or are stopped become end events. Voices are added to slots that
 * map to mixer sources, ends are reported by source or by slot, and nothing is posted until Update
 * runs. RecordedEnds collects the posted events for comparison.
 */
#include "AudioEventsSupport.h"

#include <gtest/gtest.h>

namespace {

// Two voice slots on mixer sources 11 and 12.
class EndOfPlaybackEvents : public ::testing::Test {
protected:
    void SetUp() override { EndOfPlayback_SetSourceTable(kSources, 2); }

    // Reports by source id, as a list of one, while AddVoice and VoiceStopped take the slot:
    // source 11 is slot 0.
    static void Finished(uint32_t source) { EndOfPlayback().SourcesFinished(&source, 1); }

    static constexpr int32_t kSources[2] = {11, 12};
    RecordedEnds ends;
};

struct Expected {
    double soundId;
    double wasStopped;
};

void ExpectPosted(const std::vector<PostedEnd>& posted, std::initializer_list<Expected> expected) {
    // The size is asserted first because the loop indexes posted by the expected count.
    ASSERT_EQ(posted.size(), expected.size());
    size_t i = 0;
    for (const Expected& e : expected) {
        EXPECT_EQ(posted[i].subtype, 80) << i;
        EXPECT_EQ(posted[i].soundId, e.soundId) << i;
        EXPECT_EQ(posted[i].wasStopped, e.wasStopped) << i;
        ++i;
    }
}

TEST_F(EndOfPlaybackEvents, AVoiceThatPlaysToItsEndGivesOneEvent) {
    EndOfPlayback().AddVoice(0, 400001, 5);
    EndOfPlayback().Update();
    EXPECT_TRUE(ends.Posted().empty()) << "nothing ended yet";
    Finished(11);
    // The second report finds no voice left to end and must add no event.
    Finished(11);
    EndOfPlayback().Update();
    ExpectPosted(ends.Posted(), {{400001, 0}});
    EXPECT_EQ(ends.Posted()[0].assetId, 5.0);
}

TEST_F(EndOfPlaybackEvents, AStoppedVoiceGivesOneStoppedEventWhateverElseReportsIt) {
    EndOfPlayback().AddVoice(1, 400002, 5);
    EndOfPlayback().VoiceStopped(1);
    EndOfPlayback().VoiceStopped(1);
    Finished(12);
    EndOfPlayback().Update();
    ExpectPosted(ends.Posted(), {{400002, 1}});
}

TEST_F(EndOfPlaybackEvents, VoicesOnOneSourceEndInStartOrder) {
    EndOfPlayback().AddVoice(0, 400003, 1);
    Finished(11);
    // The first voice has finished but is not yet posted, so the stop has to reach this second
    // one.
    EndOfPlayback().AddVoice(0, 400004, 1);
    EndOfPlayback().VoiceStopped(0);
    EndOfPlayback().Update();
    ExpectPosted(ends.Posted(), {{400003, 0}, {400004, 1}});
}

TEST_F(EndOfPlaybackEvents, FlushingEndsEveryUnreportedVoiceAsStoppedAtTheNextUpdate) {
    EndOfPlayback().AddVoice(1, 400006, 2);
    EndOfPlayback().AddVoice(0, 400005, 2);
    EndOfPlayback().AddVoice(0, 400007, 2);
    Finished(11);
    EndOfPlayback().FlushAll();
    EXPECT_TRUE(ends.Posted().empty());
    EndOfPlayback().Update();
    // Events come slot by slot, and within a slot in start order, so 400006 is last though it was
    // added first. 400005 had finished but not been posted, so it too counts as stopped.
    ExpectPosted(ends.Posted(), {{400005, 1}, {400007, 1}, {400006, 1}});
    EndOfPlayback().Update();
    EXPECT_EQ(ends.Posted().size(), 3u);
}

}  // namespace
