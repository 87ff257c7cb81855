#include "DisplayFixture.h"

#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/state/RenderStateManager.h"
#include "platform/window/GameWindow.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "runtime/threads/Timing.h"

#include <cstring>

using namespace platform;

namespace {

constexpr uint32_t kBlue = 0xFFFF0000u;

}  // namespace

TEST_F(DisplayTest, MatricesAreKeptWithoutADeviceAndAProjectionAloneKeepsWorldView) {
    float before[16], after[16], projection[16];
    GR_D3D_Get_Matrix(MATRIX_WORLD_VIEW, before);
    GR_Matrix_Build_Ortho(projection, 10, 10, 1, 100);
    GR_D3D_Set_Matrices(nullptr, nullptr, projection);
    GR_D3D_Get_Matrix(MATRIX_WORLD_VIEW, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
    float expected[16];
    GR_Matrix_Multiply(expected, before, projection);
    GR_D3D_Get_Matrix(MATRIX_WORLD_VIEW_PROJECTION, after);
    EXPECT_EQ(std::memcmp(expected, after, sizeof after), 0);

    GR_D3D_Terminate();
    float view[16];
    GR_D3D_Get_Matrix(MATRIX_VIEW, before);
    GR_Matrix_Build_Rotation_Z(view, 30);
    GR_D3D_Set_Matrix(MATRIX_VIEW, view);
    GR_D3D_Get_Matrix(MATRIX_VIEW, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
}

TEST_F(DisplayTest, ScreenSizeIsClampedToTheClientAndRepeatingItFlushesNothing) {
    GR_Set_Screen_Size(1000, 1000);
    int32_t width, height;
    GR_Get_Screen_Size(&width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    GR_D3D_Start_Frame();
    Rectangle(0, 0, 4, 4, kBlue);
    const uint64_t before = Draws();
    GR_Set_Screen_Size(kWidth, kHeight);
    EXPECT_EQ(Draws(), before);
    GR_D3D_Finish_Frame(false);
}

TEST_F(DisplayTest, ALostDeviceAtPresentIsRecreatedAndDrawsTheSameFrame) {
    Frame([&] {
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        Rectangle(8, 8, 40, 30, kBlue);
    });
    const testimage::Image before = BackBuffer();
    // Held, so that the new device cannot be made at the old one's freed address.
    ID3D11Device* old = g_Display.device;
    old->AddRef();
    DisplayDevice_InjectLoss(DXGI_ERROR_DEVICE_REMOVED, DXGI_ERROR_DEVICE_HUNG);
    Frame([&] {});
    EXPECT_NE(g_Display.device, old);
    old->Release();
    EXPECT_TRUE(g_Display.deviceReady);
    EXPECT_EQ(g_DeviceState.dirty, 0xFFFFFFFFu);
    EXPECT_EQ(GR_VertexBuilder_Stats().ringEntries, 0);
    EXPECT_NE(GR_Frame_Target(), nullptr);
    EXPECT_TRUE(s_reports.empty());
    Frame([&] {
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        Rectangle(8, 8, 40, 30, kBlue);
    });
    EXPECT_TRUE(testimage::Matches(BackBuffer(), before, {}, "recovered"));
}

TEST_F(DisplayTest, AfterALostDeviceIsReportedFurtherFailuresStaySilent) {
    GR_D3D_Check_HResult(E_INVALIDARG, "GR_D3D_Device->CreateBuffer", "/src/graphics/batch/VertexBatch.cpp", 12);
    ASSERT_EQ(s_reports.size(), 1u);
    EXPECT_EQ(s_reports[0],
              "Win32 function failed: HRESULT: 0x80070057\n\nCall: GR_D3D_Device->CreateBuffer at line 12 in file "
              "/VertexBatch.cpp");
    GR_D3D_Check_HResult(DXGI_ERROR_DEVICE_REMOVED, "g_SwapChain->Present", "Display.cpp", 3);
    ASSERT_EQ(s_reports.size(), 2u);
    EXPECT_NE(s_reports[1].find("\nDevice lost - reason: 0x"), std::string::npos);
    GR_D3D_Check_HResult(E_FAIL, "GR_D3D_Device->CreateBlendState", "Display.cpp", 4);
    EXPECT_EQ(s_reports.size(), 2u);
}

TEST_F(DisplayTest, AnInvalidCallAtPresentWithFocusRemakesTheSwapChainAndFrameTarget) {
    DeviceTexture* frame = GR_Frame_Target();
    DisplayDevice_InjectLoss(DXGI_ERROR_INVALID_CALL, S_OK);
    Frame([&] {});
    EXPECT_NE(GR_Frame_Target(), frame);
    ASSERT_EQ(s_sleeps.size(), 1u);
    EXPECT_EQ(s_sleeps[0], 1000000);
    // Without focus nothing is remade.
    s_core.focus = false;
    frame = GR_Frame_Target();
    DisplayDevice_InjectLoss(DXGI_ERROR_INVALID_CALL, S_OK);
    Frame([&] {});
    EXPECT_EQ(GR_Frame_Target(), frame);
}

// A frame that ends with the reset countdown at 1 (display_reset was called in it) does not
// present: a failure waiting for the next present is only met by the frame after it.
TEST_F(DisplayTest, AFrameEndingAtTheLastCountdownFramePresentsNothing) {
    DisplayDevice_InjectLoss(DXGI_ERROR_INVALID_CALL, S_OK);
    s_core.countdown = 1;
    Frame([&] {});
    EXPECT_TRUE(s_sleeps.empty()) << "the swap chain was not presented";
    s_core.countdown = 0;
    Frame([&] {});
    EXPECT_EQ(s_sleeps.size(), 1u) << "the next frame's present meets the failure";
}

namespace {

// Each vertical blank takes a few microseconds of the monotonic clock, far beyond the tiny
// refresh period the test sets: every wait is over-long, and nothing sleeps.
class SlowBlankClock : public RefreshClock {
public:
    void WaitForVBlank(float) override {
        const int64_t start = Timing_Now();
        while (Timing_Now() - start < 3) {
        }
    }
};

}  // namespace

TEST_F(DisplayTest, TenOverLongVerticalBlankWaitsSwitchToSleepTiming) {
    SlowBlankClock clock;
    DisplayDevice_SetRefreshClock(&clock);
    s_core.refreshRate = 1000000.0f;  // a period of one microsecond
    s_core.vblanksPerFrame = 1;
    s_core.targetRate = 1;            // a second per frame: never late
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(GR_D3D_Wait_VSync());
        g_Display.lastFrameTime = Timing_Now();
        g_Display.drift = 0;
    }
    EXPECT_FALSE(s_core.vsyncFallback);
    EXPECT_FALSE(GR_D3D_Wait_VSync());
    EXPECT_TRUE(s_core.vsyncFallback);
    EXPECT_EQ(g_Display.overLongCount, 0);
    EXPECT_FALSE(GR_D3D_PresentBlocks());
    // The waits before each blank went to the sleep service, not to a real sleep.
    EXPECT_EQ(s_sleeps.size(), 10u);
}

TEST_F(DisplayTest, AResetAtTheEndOfTheCountdownResizesSwapChainAndFrameTarget) {
    s_clientWidth = 80;
    s_clientHeight = 40;
    s_core.countdown = 1;
    GR_Display_Full_Reset();
    s_core.countdown = 0;
    Frame([&] { GR_D3D_Clear(kBlue, 1.0f, 0, 1); });
    const testimage::Image image = BackBuffer();
    EXPECT_EQ(image.width, 80u);
    EXPECT_EQ(image.height, 40u);
    EXPECT_EQ(GR_Frame_Target()->width, 80);
    EXPECT_EQ(GR_Frame_Target()->height, 40);
    EXPECT_EQ(image.At(79, 39), kBlue);
}

// The frame target reaches a back buffer of its own size by a copy (no draw at present) and one of
// another size by the stretched full-screen quad.
TEST_F(DisplayTest, TheFrameTargetIsCopiedOntoABackBufferOfItsSizeAndStretchedOntoAnother) {
    struct Case {
        int32_t width, height;
        uint64_t presentDraws;
    };
    for (const Case& c : {Case{kWidth, kHeight, 0}, Case{kWidth * 2, kHeight * 2, 1}}) {
        SCOPED_TRACE(c.width);
        GR_D3D_Create_Swap_Chain(c.width, c.height, g_Display.flags);
        GR_D3D_Start_Frame();
        GR_D3D_Set_Viewport(0, 0, kWidth, kHeight);  // the frame target keeps its size
        GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
        Rectangle(8, 8, 40, 30, kBlue);
        GR_VertexBuilder_Flush();
        const uint64_t drawn = Draws();
        GR_D3D_Finish_Frame(true);
        EXPECT_EQ(Draws() - drawn, c.presentDraws);
        const testimage::Image image = BackBuffer();
        ASSERT_EQ(image.width, uint32_t(c.width));
        const uint32_t scale = uint32_t(c.width / kWidth);
        EXPECT_EQ(image.At(8 * scale, 8 * scale), kBlue);
        EXPECT_EQ(image.At(39 * scale, 29 * scale), kBlue);
        EXPECT_EQ(image.At(41 * scale, 29 * scale), 0xFF202020u);
    }
    GR_D3D_Create_Swap_Chain(kWidth, kHeight, g_Display.flags);
}

// Matrices equal to the ones the device already holds are not uploaded again: a world matrix set
// back to an earlier value, the same one set twice, and the same one after a device that was lost
// (its buffers made anew and empty) must each still place their rectangle.
TEST_F(DisplayTest, EveryDrawIsPlacedByItsMatricesWhenSomeRepeatTheLastOnesSent) {
    struct Step {
        float x, y;  // the world translation
        uint32_t colour;
        bool loseDevice;  // before the step's frame
    };
    const Step steps[] = {{0, 0, kBlue, false},        {16, 0, 0xFF00FF00u, false}, {0, 16, 0xFF0000FFu, false},
                          {0, 16, 0xFFFFFFFFu, false}, {0, 16, kBlue, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.colour);
        if (step.loseDevice) {
            DisplayDevice_InjectLoss(DXGI_ERROR_DEVICE_REMOVED, DXGI_ERROR_DEVICE_HUNG);
            Frame([&] {});
        }
        Frame([&] {
            GR_D3D_Clear(0xFF202020u, 1.0f, 0, 1);
            const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, step.x, step.y, 0, 1};
            GR_D3D_Set_Matrix(MATRIX_WORLD, world);
            Rectangle(0, 0, 8, 8, step.colour);
            GR_D3D_Set_Matrix(MATRIX_WORLD, world);
            Rectangle(8, 0, 16, 8, step.colour);
        });
        const testimage::Image image = BackBuffer();
        EXPECT_EQ(image.At(uint32_t(step.x) + 1, uint32_t(step.y) + 1), step.colour);
        EXPECT_EQ(image.At(uint32_t(step.x) + 14, uint32_t(step.y) + 6), step.colour);
        EXPECT_EQ(image.At(uint32_t(step.x) + 17, uint32_t(step.y) + 1), 0xFF202020u);
    }
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GR_D3D_Set_Matrix(MATRIX_WORLD, identity);
}
