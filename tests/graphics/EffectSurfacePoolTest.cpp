#include "DisplayFixture.h"

#include "graphics/effects/EffectsManager.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

namespace {

class EffectSurfacePoolTest : public DisplayTest {
protected:
    void TearDown() override {
        g_EffectsManager.FreeTempSurfaces();
        GR_Surface_Reset();
        DisplayTest::TearDown();
    }
};

}  // namespace

TEST_F(EffectSurfacePoolTest, ASurfaceIsReusedWithinAFrameAndFreedAfterTwoUnusedFrames) {
    EffectsManager& fx = g_EffectsManager;
    const int32_t first = fx.GetTempSurface(32, 16);
    ASSERT_GE(first, 0);
    EXPECT_EQ(GR_Surface_Get_Width(first), 32);
    // In use: the same size asks for another surface; another size never shares one.
    const int32_t second = fx.GetTempSurface(32, 16);
    EXPECT_NE(second, first);
    fx.ReleaseTempSurface(first);
    EXPECT_EQ(fx.GetTempSurface(32, 16), first);
    const int32_t other = fx.GetTempSurface(16, 16);
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);
    fx.ReleaseTempSurface(first);
    fx.ReleaseTempSurface(second);
    fx.ReleaseTempSurface(other);
    EXPECT_EQ(fx.TempSurfaceCount(), 3);

    // Released in frame f: still there after the sweeps of f and f + 1, gone after that of f + 2.
    fx.AdvanceFrame();
    fx.AdvanceFrame();
    EXPECT_EQ(fx.TempSurfaceCount(), 3);
    EXPECT_TRUE(GR_Surface_Exists(first));
    // Used again in the meantime, a surface starts its two frames over.
    EXPECT_EQ(fx.GetTempSurface(16, 16), other);
    fx.ReleaseTempSurface(other);
    fx.AdvanceFrame();
    EXPECT_EQ(fx.TempSurfaceCount(), 1);
    EXPECT_FALSE(GR_Surface_Exists(first));
    EXPECT_FALSE(GR_Surface_Exists(second));
    EXPECT_TRUE(GR_Surface_Exists(other));
}

TEST_F(EffectSurfacePoolTest, ASurfaceFreedElsewhereIsNeitherHandedOutNorKept) {
    EffectsManager& fx = g_EffectsManager;
    const int32_t id = fx.GetTempSurface(8, 8);
    fx.ReleaseTempSurface(id);
    GR_Surface_Free(id, false);
    const int32_t fresh = fx.GetTempSurface(8, 8);
    EXPECT_NE(fresh, id);
    EXPECT_TRUE(GR_Surface_Exists(fresh));
    fx.AdvanceFrame();
    EXPECT_EQ(fx.TempSurfaceCount(), 1);
}

TEST_F(EffectSurfacePoolTest, ReleasingASurfaceNotInUseChangesNothingAndWarns) {
    EffectsManager& fx = g_EffectsManager;
    const int32_t id = fx.GetTempSurface(8, 8);
    fx.ReleaseTempSurface(id);
    fx.AdvanceFrame();
    ReportCapture capture;
    fx.ReleaseTempSurface(id);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Temporary surface " + std::to_string(id) +
                                                         " released while not in use\n"}));
    // The second release did not restart its unused frames: two sweeps after the first it is gone.
    fx.AdvanceFrame();
    EXPECT_EQ(fx.TempSurfaceCount(), 1);
    fx.AdvanceFrame();
    EXPECT_EQ(fx.TempSurfaceCount(), 0);
}

TEST_F(EffectSurfacePoolTest, FreeingThePoolFreesEverySurface) {
    EffectsManager& fx = g_EffectsManager;
    const int32_t busy = fx.GetTempSurface(8, 8);
    const int32_t idle = fx.GetTempSurface(4, 4);
    fx.ReleaseTempSurface(idle);
    fx.FreeTempSurfaces();
    EXPECT_EQ(fx.TempSurfaceCount(), 0);
    EXPECT_FALSE(GR_Surface_Exists(busy));
    EXPECT_FALSE(GR_Surface_Exists(idle));
}
