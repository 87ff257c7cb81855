// Animation curves: the bakes of each type, evaluation, the curve table and the script properties.
#include "SequenceTestSupport.h"

#include "core/services/AssetNames.h"
#include "runtime/code/ArgumentReaders.h"

#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sequences::SequenceTest;
using AnimCurves = SequenceTest;

// A script array of the values, left to the collector.
RValue MakeArray(std::initializer_list<RValue> values) {
    auto* array = new RefDynamicArrayOfRValue();
    FillArray(array, values);
    return ArrayValue(array);
}

// Inputs outside the points take the nearest end's value: -1 gives 0 and 2 gives 10. Between them
// the value is proportional, so 0.25 gives 2.5.
TEST_F(AnimCurves, ALinearChannelInterpolatesAndClampsItsInput) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    const struct {
        float x;
        float value;
    } cases[] = {{0.25f, 2.5f}, {-1, 0}, {2, 10}, {1, 10}, {0, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(channel->Evaluate(c.x), c.value) << c.x;
    // A linear bake holds one sample per point and does not use the 16 iterations. Evaluate made
    // the bake itself, as nothing here calls Bake.
    EXPECT_EQ(channel->bakedCount, 2);
}

// A bezier bakes 2 * iterations samples per segment and a catmull-rom bakes iterations per
// segment, each with one more for the last point. Three bezier points at 16 iterations give 2 * 2
// * 16 + 1 = 65, and three catmull-rom points give 2 * 16 + 1 = 33. Zero or negative iterations
// leave only that last sample.
TEST_F(AnimCurves, BakesHoldTheirSampleCounts) {
    const struct {
        const char* name;
        int32_t type;
        int32_t iterations;
        std::initializer_list<std::pair<float, float>> points;
        int32_t samples;
    } cases[] = {
        {"bezier of 3 points", ANIMCURVE_BEZIER, 16, {{0, 0}, {0.5f, 1}, {1, 0}}, 65},
        {"bezier of 2 points", ANIMCURVE_BEZIER, 16, {{0, 0}, {1, 1}}, 33},
        {"catmull-rom of 3 points", ANIMCURVE_CATMULL_ROM, 16, {{0, 0}, {0.5f, 4}, {1, 2}}, 33},
        {"catmull-rom of 2 points, 4 iterations", ANIMCURVE_CATMULL_ROM, 4, {{0, 0}, {1, 1}}, 5},
        {"an unknown type bakes linear", 7, 16, {{0, 0}, {0.5f, 1}, {1, 0}}, 3},
        {"no iterations keep the last point", ANIMCURVE_BEZIER, 0, {{0, 0}, {1, 3}}, 1},
        {"negative iterations keep the last point", ANIMCURVE_CATMULL_ROM, -5, {{0, 0}, {1, 3}}, 1},
    };
    for (const auto& c : cases) {
        CAnimCurveChannel* channel = NewChannel(c.type, c.iterations, c.points);
        channel->Bake();
        EXPECT_EQ(channel->bakedCount, c.samples) << c.name;
        // The comparison is exact on purpose: the final sample has to equal the last point without
        // rounding from the curve formula, whatever the type or iteration count.
        const CCurvePoint* last = channel->points[channel->pointCount - 1];
        EXPECT_EQ(channel->baked[channel->bakedCount - 1].x, last->posx) << c.name;
        EXPECT_EQ(channel->baked[channel->bakedCount - 1].y, last->value) << c.name;
    }
}

// The uneven spacing (0.3, then 0.7) and the rise and fall in value put a strain on the x values
// as well as on y.
TEST_F(AnimCurves, ACatmullRomBakeStartsAtTheFirstPointAndNeverStepsBack) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_CATMULL_ROM, 16, {{0, -3}, {0.3f, 8}, {1, 2}});
    channel->Bake();
    ASSERT_EQ(channel->bakedCount, 33);
    EXPECT_NEAR(channel->baked[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(channel->baked[0].y, -3.0f, 1e-5f);
    // With 16 iterations the first segment fills samples 0 to 15, so sample 16 is the start of the
    // second segment.
    EXPECT_NEAR(channel->baked[16].x, 0.3f, 1e-6f) << "the second segment starts at the middle point";
    EXPECT_NEAR(channel->baked[16].y, 8.0f, 1e-5f);
    // Equal neighbours are allowed; only a step back in x fails.
    for (int32_t i = 1; i < channel->bakedCount; ++i) EXPECT_GE(channel->baked[i].x, channel->baked[i - 1].x) << i;
}

TEST_F(AnimCurves, ABezierWithHandlesPassesThroughItsEnds) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_BEZIER, 2, {{0, 0}, {1, 1}});
    // Handles are offsets from their own point, not positions. 0 + 0.5 and 1 - 0.5 put both
    // control points at x = 0.5.
    channel->points[0]->outHandleX = 0.5f;
    channel->points[1]->inHandleX = -0.5f;
    channel->Bake();
    ASSERT_EQ(channel->bakedCount, 5);
    // t = 0.5 of P0 (0,0), C1 (0.5,0), C2 (0.5,1), P3 (1,1).
    EXPECT_FLOAT_EQ(channel->baked[2].x, 0.5f);
    EXPECT_FLOAT_EQ(channel->baked[2].y, 0.5f);
    // Two iterations give four steps, so sample 1 is at t = 0.25. With y control values 0, 0, 1, 1
    // that is 3 * 0.75 * 0.0625 + 0.015625 = 0.15625.
    EXPECT_FLOAT_EQ(channel->baked[1].y, 0.15625f);
}

// Two samples at one x leave a span of zero width with no slope to interpolate over. The input
// 0.75 lies past both, and the result is 5 from the earlier sample, not 9 from the later one.
TEST_F(AnimCurves, SamplesOfEqualXGiveTheFirstY) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 1}, {0.5f, 5}, {0.5f, 9}});
    EXPECT_EQ(channel->Evaluate(0.75f), 5.0f);
}

// A channel that leaves fewer than two samples, or samples out of order, never reads outside them.
TEST_F(AnimCurves, ShortAndUnorderedBakesStayInsideTheirSamples) {
    ReportCapture capture;
    const struct {
        const char* name;
        int32_t type;
        int32_t iterations;
        std::initializer_list<std::pair<float, float>> points;
        float x;
        float value;
        // The text expected in the one report of the case; null means that the case must report
        // nothing.
        const char* line;
    } cases[] = {
        {"no points", ANIMCURVE_LINEAR, 16, {}, 0.5f, 0, nullptr},
        {"one linear point", ANIMCURVE_LINEAR, 16, {{0.2f, 7}}, 0.9f, 7, nullptr},
        {"one bezier point", ANIMCURVE_BEZIER, 16, {{0.2f, 7}}, 0.5f, 0,
         "Cannot evaluate bezier animation curve, a minimum of 2 points is required"},
        {"one catmull-rom point", ANIMCURVE_CATMULL_ROM, 16, {{0.2f, 7}}, 0.5f, 0,
         "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required"},
        {"a bake of 10^9 iterations", ANIMCURVE_BEZIER, 1000000000, {{0, 1}, {1, 2}}, 0.5f, 0, "not baked"},
        {"points out of order", ANIMCURVE_LINEAR, 16, {{1, 1}, {0, 2}, {0.5f, 3}, {0.2f, 4}}, 0.3f, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The capture runs across all cases, so each one is judged by the lines added since this
        // count.
        const size_t before = capture.Lines().size();
        CAnimCurveChannel* channel = NewChannel(c.type, c.iterations, c.points);
        const float value = channel->Evaluate(c.x);
        // Interpolating over points out of order gives no meaningful number, so for that case only
        // the sample bound and the absence of a report are checked.
        if (std::string(c.name) != "points out of order") {
            EXPECT_EQ(value, c.value) << c.name;
        }
        // Four is the largest bake here, one sample for each of the four unordered points. The
        // bezier of 10^9 iterations would need 2 * 10^9 + 1 samples, and this shows that the bake
        // is refused rather than attempted.
        EXPECT_LE(channel->bakedCount, 4) << c.name;
        if (c.line) {
            ASSERT_EQ(capture.Lines().size(), before + 1) << c.name;
            EXPECT_NE(capture.Lines().back().find(c.line), std::string::npos) << capture.Lines().back();
        } else {
            EXPECT_EQ(capture.Lines().size(), before) << c.name;
        }
    }
}

// Evaluate bakes on demand and keeps the samples, so a direct write to a point's field has to be
// followed by MarkChanged for the new value to be used.
TEST_F(AnimCurves, AChannelRebakesOnlyAfterAPointChanged) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 5.0f);
    EXPECT_FALSE(channel->NeedsBake());
    channel->points[1]->value = 20;
    channel->points[1]->MarkChanged();
    EXPECT_TRUE(channel->NeedsBake()) << "a point changed right after an evaluation";
    // Half way between 0 and the new 20. The old samples would still give 5.
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 10.0f);
    EXPECT_FALSE(channel->NeedsBake());
}

TEST_F(AnimCurves, ScriptWritesToAChannelDropItsBake) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    channel->Evaluate(0.5f);
    ASSERT_EQ(channel->bakedCount, 2);
    // A write through the script property needs no separate MarkChanged: it empties the bake at
    // once, which is why bakedCount is already 0 before the next evaluation.
    WriteMember(channel, "iterations", RealValue(4));
    EXPECT_EQ(channel->iterations, 4);
    EXPECT_EQ(channel->bakedCount, 0);
    WriteMember(channel, "type", RealValue(ANIMCURVE_BEZIER));
    EXPECT_FLOAT_EQ(channel->Evaluate(1), 10.0f);
    // One segment at 2 * 4 samples plus the last point makes 9, which shows that both property
    // writes reached the bake.
    EXPECT_EQ(channel->bakedCount, 9) << "rebaked as a bezier of 4 iterations";

    CCurvePoint* point = channel->points[1];
    // Script numbers are doubles and the field is a float, so a value too large for it is limited
    // to the largest finite float instead of becoming infinite.
    WriteMember(point, "value", RealValue(1e300));
    EXPECT_EQ(point->value, 3.4028234663852886e38f) << "beyond the float range: its largest value";
    EXPECT_EQ(ReadMember(point, "posx").real, 1.0);
}

TEST_F(AnimCurves, TheListPropertiesReadAndReplaceWholeArrays) {
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    CAnimCurve* curve = NewCurve("c", {channel});
    // Read without an index, the property gives a whole array whose items are the curve's own
    // channel objects, not copies. The caller frees the array value.
    RValue channels = ReadMember(curve, "channels");
    ASSERT_EQ(Value_Kind(&channels), uint32_t(VALUE_ARRAY));
    ASSERT_EQ(channels.array->length, 1);
    EXPECT_EQ(channels.array->items[0].object, channel);
    Value_Free(&channels);
    // With an index, the same kind of property gives the single element instead of an array.
    RValue first = ReadMember(channel, "points", 0);
    EXPECT_EQ(first.object, channel->points[0]);

    // Baking first gives the array write below something to drop; otherwise a bakedCount of 0
    // would prove nothing.
    channel->Evaluate(0.5f);
    RValue points = MakeArray({ObjectValue(NewPoint(0, 3)), ObjectValue(NewPoint(1, 3))});
    WriteMember(channel, "points", points);
    EXPECT_EQ(channel->bakedCount, 0);
    // Both new points have the value 3, so the result is 3, where the replaced points would give
    // 5.
    EXPECT_FLOAT_EQ(channel->Evaluate(0.5f), 3.0f);

    RValue renamed = StringValue("renamed");
    WriteMember(curve, "name", renamed);
    // The value is released before the name is checked, so the curve must not depend on the caller
    // still holding the string.
    Value_Free(&renamed);
    EXPECT_STREQ(curve->name, "renamed");
    RValue name = ReadMember(curve, "name");
    EXPECT_STREQ(Value_GetArgString(&name, 0), "renamed");
    Value_Free(&name);
}

TEST_F(AnimCurves, RefusedPropertyWritesReportAndChangeNothing) {
    ReportCapture capture;
    CAnimCurveChannel* channel = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 10}});
    CAnimCurve* curve = NewCurve("c", {channel});
    CCurvePoint* point = channel->points[0];
    const struct {
        const char* name;
        TVObjectBase* object;
        const char* property;
        RValue value;
        // PROPERTY_NO_INDEX addresses the property as a whole; any other number asks for one
        // element, which a scalar property refuses even for 0.
        int32_t index;
        // Chooses the direction of the access. The value column is not used when reading.
        bool read;
        const char* report;
    } cases[] = {
        {"an index on a scalar", point, "posx", RealValue(5), 0, false, "trying to index a property which is not an array"},
        {"an index on a read of a scalar", curve, "name", RealValue(0), 1, true, "trying to index a property which is not an array"},
        {"a channel out of range", curve, "channels", RealValue(0), 3, true, "Trying to access entry 3 in an array with 1 elements"},
        {"one channel written", curve, "channels", ObjectValue(channel), 0, false,
         "Can't currently set an individual element of the channels property"},
        {"a point among the channels", curve, "channels", MakeArray({ObjectValue(channel), ObjectValue(point)}), PROPERTY_NO_INDEX,
         false, "Entry 1 in array passed to channels property is not an animation curve channel"},
        {"a channel among the points", channel, "points", MakeArray({ObjectValue(channel)}), PROPERTY_NO_INDEX, false,
         "Entry 0 in array passed to points property is not a point"},
    };
    for (const auto& c : cases) {
        const size_t before = capture.Lines().size();
        if (c.read) {
            RValue result = ReadMember(c.object, c.property, c.index);
            Value_Free(&result);
        } else {
            WriteMember(c.object, c.property, c.value, c.index);
        }
        // Each refusal must report exactly once. For an array with a bad entry the report names
        // the entry's position, so the valid channel at entry 0 does not hide the point at entry
        // 1.
        ASSERT_EQ(capture.Lines().size(), before + 1) << c.name;
        EXPECT_NE(capture.Lines().back().find(c.report), std::string::npos) << c.name << ": " << capture.Lines().back();
    }
    // Checked after all the cases: the refused 5 never reached posx, and neither list took over
    // part of a rejected array.
    EXPECT_EQ(point->posx, 0.0f);
    EXPECT_EQ(curve->channelCount, 1);
    EXPECT_EQ(channel->pointCount, 2);
    RValue notAnArray = RealValue(3);
    WriteMember(curve, "channels", notAnArray);
    EXPECT_EQ(curve->channelCount, 1) << "a value that is not an array is ignored";
}

// A curve's id is its slot in the table. A search by name returns the first slot that matches, so
// duplicate names are allowed and the later one stays hidden until the earlier one is destroyed.
TEST_F(AnimCurves, TheTableFindsByNameReusesFreedSlotsAndGrows) {
    CAnimCurve* first = NewCurve("twin", {});
    CAnimCurve* second = NewCurve("twin", {});
    CAnimCurve* third = NewCurve("other", {});
    EXPECT_EQ(AnimCurve_Find("twin"), first->id);
    EXPECT_EQ(AnimCurve_Find("Twin"), -1) << "names are case-sensitive";
    EXPECT_EQ(AnimCurve_Find("other"), third->id);
    EXPECT_STREQ(AnimCurve_GetName(second->id), "twin");
    EXPECT_EQ(g_AnimCurveManager.curves.capacity, 4);

    const int32_t freed = first->id;
    g_AnimCurveManager.DestroyCurve(first);
    // Destroying the same curve again must do nothing. The count below goes from 3 to 2, not to 1,
    // and the freed slot is handed out only once.
    g_AnimCurveManager.DestroyCurve(first);
    EXPECT_FALSE(AnimCurve_Exists(freed));
    EXPECT_EQ(AnimCurve_Find("twin"), second->id);
    EXPECT_EQ(g_AnimCurveManager.curves.count, 2);
    CAnimCurve* again = g_AnimCurveManager.CreateCurve();
    EXPECT_EQ(again->id, freed);
    EXPECT_EQ(g_AnimCurveManager.GetCurve(-1), nullptr);
    // Valid ids end at capacity - 1, so an id equal to the capacity is the first one outside the
    // table.
    EXPECT_EQ(g_AnimCurveManager.GetCurve(g_AnimCurveManager.curves.capacity), nullptr);

    GC_CollectAll();
    GC_CollectAll();
    // The freed slot belongs to the new curve by now, so the table no longer refers to the old
    // one. The pointer may be dangling here and is only passed to IsLive, never followed.
    EXPECT_FALSE(IsLive(first)) << "a destroyed curve is left to the collector";
    EXPECT_TRUE(IsLive(second)) << "the table keeps its curves alive";
}

}  // namespace
