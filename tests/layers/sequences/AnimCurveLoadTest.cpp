// Curves of the data file's "ACRV" chunk, found by name as assets.
#include "core/BuiltinWorld.h"

#include "core/builtins/ResourceBuiltins.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

namespace {

// The channel list is taken by value and moved into the record, so a caller can pass a braced list
// or an empty one.
datafile::AnimCurveDef Curve(const char* name, std::vector<datafile::CurveChannelDef> channels) {
    return {name, std::move(channels)};
}

class AnimCurveLoad : public world::BuiltinWorld {
protected:
    // The chunk writer has to be assigned before Load, which builds the world from it. The lambda
    // captures by copy because both channels are locals of this function.
    void SetUp() override {
        BuiltinWorld::SetUp();
        datafile::CurveChannelDef rise{"x", 0, 16, {{0, 0}, {1, 10}}};
        // After x and value, a point record holds its in handle and then its out handle. So 0.25
        // is read back as the first point's outHandleX and -0.25 as the second point's inHandleX.
        datafile::CurveChannelDef swing{"y", 2, 8, {{0, 1, 0, 0, 0.25f, 0}, {1, 3, -0.25f, 0, 0, 0}}};
        extraChunks = [=](datafile::DataFileWriter& writer) {
            datafile::WriteAnimCurves(writer, {Curve("ac_rise", {rise, swing}), Curve("ac_flat", {})});
        };
        ASSERT_TRUE(Load({world::ObjectOf("obj")}));
    }
};

TEST_F(AnimCurveLoad, CurvesLoadInRecordOrderWithTheirChannelsAndPoints) {
    EXPECT_EQ(g_AnimCurveManager.curves.count, 2);
    EXPECT_EQ(g_AnimCurveManager.fromDataCount, 2);
    CAnimCurve* rise = g_AnimCurveManager.GetCurve(0);
    ASSERT_NE(rise, nullptr);
    EXPECT_STREQ(rise->name, "ac_rise");
    EXPECT_EQ(rise->fromData, 1);
    ASSERT_EQ(rise->channelCount, 2);
    CAnimCurveChannel* swing = rise->Channel(1);
    EXPECT_STREQ(swing->name, "y");
    EXPECT_EQ(swing->type, ANIMCURVE_BEZIER);
    EXPECT_EQ(swing->iterations, 8);
    ASSERT_EQ(swing->pointCount, 2);
    EXPECT_EQ(swing->points[0]->outHandleX, 0.25f);
    EXPECT_EQ(swing->points[1]->inHandleX, -0.25f);
    EXPECT_FLOAT_EQ(rise->Channel(0)->Evaluate(0.5f), 5.0f);
    // A curve without channels still takes its own slot, so ids keep matching record positions.
    EXPECT_EQ(g_AnimCurveManager.GetCurve(1)->channelCount, 0);
}

TEST_F(AnimCurveLoad, CurvesAreAssetsOfKindTwelve) {
    const struct {
        const char* name;
        double index;
        double kind;
    } cases[] = {
        {"ac_rise", 0, ASSET_ANIMCURVE},
        {"ac_flat", 1, ASSET_ANIMCURVE},
        {"AC_RISE", -1, ASSET_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("asset_get_index", nullptr, {StringValue(c.name)}).real, c.index) << c.name;
        EXPECT_EQ(Call("asset_get_type", nullptr, {StringValue(c.name)}).real, c.kind) << c.name;
    }
    // The table above compares against the constant by name and would pass with another number, so
    // the number itself is pinned here.
    EXPECT_EQ(ASSET_ANIMCURVE, 12);
}

}  // namespace
