// Baked rows of real and colour tracks, their evaluation and integration, and the frame lookup of
// sprite-frames tracks.
#include "SequenceTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using sequences::SequenceTest;
using ParameterTrack = SequenceTest;

// With a curveIndex of -1 the key holds its plain value; otherwise the named curve supplies the
// values over the keyframe.
struct RealKey {
    float frame;
    float length;
    float value;
    bool stretch = false;
    int32_t curveIndex = -1;
};

// Interpolation 1 ramps from one keyframe to the next, and 0 holds each value until the next
// keyframe starts.
CSequenceRealTrack* RealTrack(std::initializer_list<RealKey> keys, int32_t interpolation = 1) {
    auto* track = static_cast<CSequenceRealTrack*>(Track_Create(TRACK_REAL));
    track->interpolation = interpolation;
    for (const RealKey& k : keys) {
        auto* channels = new Keyframe<CRealTrackKey>::ChannelMap(1);
        auto* key = new CRealTrackKey();
        key->channel = 0;
        key->value = k.value;
        key->curve.curveIndex = k.curveIndex;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(k.frame, k.length, k.stretch, false, channels);
    }
    return track;
}

// Copies a row as the last evaluation left it, so the tests evaluate the track before looking at
// its points. A negative pointCount is read as empty, because it would otherwise give a reversed
// range.
std::vector<CurveSample> Points(CSequenceParameterTrack* track, int32_t row) {
    const ParameterRow* baked = track->Row(row);
    return std::vector<CurveSample>(baked->points, baked->points + std::max(baked->pointCount, 0));
}

MATCHER_P2(PointIs, x, y, "") { return arg.x == x && arg.y == y; }

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function that returns void. After a failed
// evaluation the -999 shows up in the caller's comparison too.
float At(CSequenceParameterTrack* track, float head, float length = 60, int32_t row = 0) {
    float value = -999;
    EXPECT_TRUE(track->EvaluateRow(row, head, length, &value)) << head;
    return value;
}

TEST_F(ParameterTrack, PlainKeysBakeFlatSpansAndRampBetween) {
    CSequenceRealTrack* track = RealTrack({{0, 10, 0}, {20, 10, 100}});
    // A plain keyframe bakes a point at its first frame and one at frame + length - 1, here 0 and
    // 9. The ramp therefore runs from 9 to 20, and 14.5 is its middle: 50.
    EXPECT_EQ(At(track, 14.5f), 50.0f);
    EXPECT_THAT(Points(track, 0), ::testing::ElementsAre(PointIs(0, 0), PointIs(9, 0), PointIs(20, 100), PointIs(29, 100)));
    const struct {
        float head, linear, stepped;
    } cases[] = {{-5, 0, 0}, {5, 0, 0}, {14.5f, 50, 0}, {20, 100, 100}, {40, 100, 100}};
    for (const auto& c : cases) {
        // The interpolation is switched without marking a change, so evaluation has to read it
        // each time instead of relying on the bake.
        track->interpolation = 1;
        EXPECT_EQ(At(track, c.head), c.linear) << c.head;
        track->interpolation = 0;
        EXPECT_EQ(At(track, c.head), c.stepped) << c.head;
    }
}

TEST_F(ParameterTrack, ShortAndStretchedKeys) {
    CSequenceRealTrack* single = RealTrack({{5, 1, 7}});
    for (float head : {-3.0f, 5.0f, 50.0f}) EXPECT_EQ(At(single, head), 7.0f);
    // For a length of 1 the first and last frames are the same, so only one point is baked and it
    // answers for every head.
    EXPECT_THAT(Points(single, 0), ::testing::ElementsAre(PointIs(5, 7)));

    CSequenceRealTrack* stretched = RealTrack({{0, 1, 3}, {50, 1, 4, true}});
    // Evaluated only to bake the row; the sequence length of 60 is what puts the last point at 61.
    At(stretched, 0);
    EXPECT_THAT(Points(stretched, 0), ::testing::ElementsAre(PointIs(0, 3), PointIs(50, 4), PointIs(61, 4)))
        << "a stretched last keyframe holds to the end, one past the length";

    CSequenceRealTrack* inner = RealTrack({{0, 1, 3, true}, {10, 1, 4}});
    At(inner, 0);
    // A stretched keyframe with a successor holds up to one frame before it, 10 - 1 = 9.
    EXPECT_THAT(Points(inner, 0), ::testing::ElementsAre(PointIs(0, 3), PointIs(9, 3), PointIs(10, 4)));
}

TEST_F(ParameterTrack, CurveDrivenKeysStretchTheCurveOverTheKeyframe) {
    CAnimCurve* curve = NewCurve("ramp", {NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 1}})});
    CSequenceRealTrack* real = RealTrack({{10, 20, 0, false, curve->id}});
    // The keyframe covers 10 to 30, so head 20 is at 0.5 of the curve. Unlike a plain keyframe,
    // the curve's last point is at frame + length, 30, with no frame taken off.
    EXPECT_EQ(At(real, 20), 0.5f);
    std::vector<CurveSample> points = Points(real, 0);
    ASSERT_GE(points.size(), 2u);
    EXPECT_THAT(points.front(), PointIs(10, 0));
    EXPECT_THAT(points.back(), PointIs(30, 1));

    auto* colour = static_cast<CSequenceColorTrack*>(Track_Create(TRACK_COLOUR));
    auto* channels = new Keyframe<CColorTrackKey>::ChannelMap(1);
    auto* key = new CColorTrackKey();
    key->curve.curveIndex = curve->id;
    channels->Insert(0, key);
    colour->Store()->AddKeyframe(10, 20, false, false, channels);
    float value = 0;
    ASSERT_TRUE(colour->EvaluateRow(2, 30, 60, &value));
    // The curve ends at 1, which a colour track reads as one step of 255, while its rows hold
    // fractions from 0 to 1.
    EXPECT_FLOAT_EQ(value, 1.0f / 255.0f) << "a colour track's curve gives bytes";

    CSequenceRealTrack* missing = RealTrack({{0, 5, 0, false, 77}, {10, 5, 2}});
    // The first keyframe bakes no points, so the second one's value also holds before its own
    // start.
    EXPECT_EQ(At(missing, 0), 2.0f) << "a curve index that names no curve adds nothing";
}

TEST_F(ParameterTrack, ColourRowsPackWithClamping) {
    auto* colour = static_cast<CSequenceColorTrack*>(Track_Create(TRACK_COLOUR));
    auto* channels = new Keyframe<CColorTrackKey>::ChannelMap(1);
    auto* key = new CColorTrackKey();
    key->colour = int32_t(0x80402010u);  // alpha 0x80, blue 0x40, green 0x20, red 0x10
    channels->Insert(0, key);
    colour->Store()->AddKeyframe(0, 10, false, false, channels);
    double packed = 0;
    ASSERT_TRUE(colour->Evaluate(0, 3, 60, &packed));
    EXPECT_EQ(uint32_t(packed), 0x80402010u);

    // Rows of out-of-range values, as a curve can give them: alpha 1.2, red -0.1.
    colour->Row(0)->pointCount = 0;
    colour->AddRowPoint(0, 0, 1.2f);
    colour->Row(1)->pointCount = 0;
    colour->AddRowPoint(1, 0, -0.1f);
    // Stamps the rows as current. Without it the evaluation could bake them again from the
    // keyframe and lose the values set by hand.
    colour->rowCheckGeneration = SequenceChangeCounter;
    ASSERT_TRUE(colour->Evaluate(0, 3, 60, &packed));
    // Alpha 1.2 is limited to 0xFF and red -0.1 to 0, while blue 0x40 and green 0x20 still come
    // from the keyframe.
    EXPECT_EQ(uint32_t(packed), 0xFF402000u);
}

TEST_F(ParameterTrack, AChangedKeyframeRebakesTheRows) {
    CSequenceRealTrack* track = RealTrack({{0, 10, 1}});
    EXPECT_EQ(At(track, 3), 1.0f);
    Keyframe<CRealTrackKey>* keyframe = track->Store()->At(0);
    // Writes the key's field directly, which changes nothing in the baked row until the keyframe
    // itself is marked.
    keyframe->channels->Find(0)->value->value = 9;
    EXPECT_EQ(At(track, 3), 1.0f) << "nothing said the keyframe changed";
    keyframe->MarkChanged();
    EXPECT_EQ(At(track, 3), 9.0f);
}

TEST_F(ParameterTrack, EvaluationFailsForDisabledOrEmptyTracks) {
    double out = 0;
    CSequenceRealTrack* empty = RealTrack({});
    EXPECT_FALSE(empty->Evaluate(0, 0, 60, &out));
    CSequenceRealTrack* disabled = RealTrack({{0, 1, 1}});
    disabled->AddTag(new TagDisable());
    EXPECT_FALSE(disabled->Evaluate(0, 0, 60, &out));
    // A graphic track has no value to give, so the general entry point reports failure rather than
    // returning 0 as a result.
    EXPECT_FALSE(Track_Evaluate(Track_Create(TRACK_GRAPHIC), 0, 0, 60, &out));
}

TEST_F(ParameterTrack, IntegrationCountsTheAreaUnderTheRow) {
    CSequenceRealTrack* constant = RealTrack({{0, 40, 1}});
    // Evaluated once so that the row is baked before it is integrated; the same goes for the ramp.
    At(constant, 0);
    CSequenceRealTrack* ramp = RealTrack({{0, 1, 0}, {10, 1, 10}});
    At(ramp, 0);
    // The ramp's value equals its frame, so 0 to 10 gives 10 * 10 / 2 = 50 and 5 to 10 gives 5 *
    // (5 + 10) / 2 = 37.5. Past the last point the value stays 10, which adds 2 * 10 = 20. A span
    // that runs backward counts as 0, not as a negative area.
    const struct {
        const char* name;
        CSequenceRealTrack* track;
        int32_t interpolation;
        float from, to, area;
    } cases[] = {
        {"constant speed", constant, 1, 10, 25, 15},
        {"backward span", constant, 1, 25, 10, 0},
        {"linear ramp", ramp, 1, 0, 10, 50},
        {"inside the ramp", ramp, 1, 5, 10, 37.5f},
        {"held value", ramp, 0, 0, 10, 0},
        {"beyond the last point", ramp, 1, 10, 12, 20},
    };
    for (const auto& c : cases) {
        c.track->interpolation = c.interpolation;
        // Starting at -1 proves that the cases expecting 0 really had it written.
        float area = -1;
        ASSERT_TRUE(c.track->IntegrateRow(0, c.from, c.to, &area)) << c.name;
        EXPECT_FLOAT_EQ(area, c.area) << c.name;
    }
}

TEST_F(ParameterTrack, SpriteFramesTrackInterpolatesFrames) {
    auto* track = static_cast<CSequenceSpriteFramesTrack*>(Track_Create(TRACK_SPRITE_FRAMES));
    for (const auto& [frame, length, image] : {std::tuple{0.0f, 10.0f, 2}, std::tuple{10.0f, 4.0f, 5}}) {
        auto* channels = new Keyframe<CSpriteFramesTrackKey>::ChannelMap(1);
        auto* key = new CSpriteFramesTrackKey();
        key->imageIndex = image;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(frame, length, false, false, channels);
    }
    // Half way through the first keyframe, between images 2 and 5: 2 + 3 * 0.5 = 3.5.
    EXPECT_EQ(SpriteFramesTrack_EvaluateFrame(track, 5), 3.5f);
    // The last keyframe has no next image to move towards, yet it still advances: 2 of its 4
    // frames give 5 + 0.5.
    EXPECT_EQ(SpriteFramesTrack_EvaluateFrame(track, 12), 5.5f);
    // The last keyframe ends at 14, and a head outside the keyframes gives -1.
    EXPECT_EQ(SpriteFramesTrack_EvaluateFrame(track, 20), -1.0f);
    EXPECT_EQ(Track_GetKeyframeCount(track), 2);
}

TEST_F(ParameterTrack, NamesGiveSubTypes) {
    // Names match without regard to case, and an unknown or null name gives 0.
    const struct {
        const char* name;
        int32_t subType;
    } cases[] = {{"Position", 14}, {"image_angle", 8}, {"IMAGE_BLEND", 10}, {"frameSize", 20}, {"line_spacing", 22},
                 {"colour", 0},    {nullptr, 0}};
    CSequenceBaseTrack* track = Track_Create(TRACK_REAL);
    for (const auto& c : cases) {
        // The track's name is memory from MemoryManager, so the old one is freed before a new copy
        // replaces it.
        MemoryManager_Free(track->name);
        track->name = c.name ? MemoryManager_StrDup(c.name) : nullptr;
        // Starts from a value that no case expects, so that a result of 0 must have been written
        // by the call.
        track->subType = -1;
        Track_NameToSubType(track);
        EXPECT_EQ(track->subType, c.subType) << (c.name ? c.name : "no name");
    }
}

}  // namespace
