#pragma once

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The display opened on a 64 x 48 offscreen window, with the runner core's values held here: no
// frame waits for vertical sync unless a test asks, and nothing sleeps for real.
class DisplayTest : public ::testing::Test {
protected:
    static constexpr int32_t kWidth = 64, kHeight = 48;

    void SetUp() override;
    void TearDown() override;

    // One frame: begin, the drawing, end and present.
    template <class Draw>
    void Frame(Draw draw) {
        GR_D3D_Start_Frame();
        draw();
        GR_D3D_Finish_Frame(true);
    }
    testimage::Image BackBuffer();
    uint64_t Draws() const;
    // A 4-vertex strip of a rectangle in room coordinates, in the 16-byte format.
    static void Rectangle(float x0, float y0, float x1, float y1, uint32_t colour);

    struct Core {
        int32_t countdown = 0;
        bool focus = true;
        bool verticalSync = false;
        bool vsyncFallback = false;
        float refreshRate = 60.0f;
        int32_t targetRate = 60;
        int32_t vblanksPerFrame = 0;
        uint8_t timingMethod = 1;
    };
    static Core s_core;
    static std::vector<int64_t> s_sleeps;
    static std::vector<std::string> s_reports;
    static int32_t s_clientWidth, s_clientHeight;

private:
    // What the fixture replaces, given back at the end so that later tests see the process as it was.
    DisplayHost savedHost_;
    int32_t savedModeWord_ = 0;
};
