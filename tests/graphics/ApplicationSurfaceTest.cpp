// The application surface's settings and the GUI transform on the 64 x 48 offscreen display: what
// the GUI size follows, how window points map to GUI units, how the surface is letterboxed into the
// window, and what surface_resize refuses for it.
#include "DisplayFixture.h"

#include "graphics/cameras/ViewHost.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/surfaces/ApplicationSurface.h"
#include "graphics/surfaces/DisplayBuiltins.h"
#include "graphics/surfaces/GuiTransform.h"
#include "graphics/surfaces/SurfaceBuiltins.h"
#include "graphics/surfaces/SurfaceDraw.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/values/Value.h"
#include "support/BatchCapture.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

class ApplicationSurfaceTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        g_ViewHost = ViewHost();
        g_GuiSettings = GuiSettings();
        g_ApplicationSurface = ApplicationSurfaceState();
    }
    void TearDown() override {
        GR_Surface_Reset();
        g_GuiSettings = GuiSettings();
        g_ApplicationSurface = ApplicationSurfaceState();
        DisplayTest::TearDown();
    }

    // As the frame makes it, recording its size.
    static void MakeApplicationSurface(int32_t width, int32_t height) {
        g_ApplicationSurface.id = GR_Surface_Create(width, height, -1, SURFACE_RGBA8);
        ASSERT_GE(g_ApplicationSurface.id, 0);
        g_ApplicationSurface.width = width;
        g_ApplicationSurface.height = height;
    }

    // The builtin called as a script calls it; its real result, or -999 for another kind.
    static double Real(const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args;
        for (double real : reals) Value_InitReal(&args.emplace_back(), real);
        RValue result;
        Value_InitUnset(&result);
        bool found = false;
        // The display bodies are registered by the platform builtins, which this program leaves out.
        const BuiltinFunctionRecord display[] = {
            {"application_surface_enable", application_surface_enable, 1},
            {"application_surface_is_enabled", application_surface_is_enabled, 0},
            {"application_surface_draw_enable", application_surface_draw_enable, 1},
            {"display_get_gui_width", display_get_gui_width, 0},
            {"display_get_gui_height", display_get_gui_height, 0},
            {"display_set_gui_size", display_set_gui_size, 2},
            {"display_set_gui_maximise", display_set_gui_maximise, 2},
        };
        for (std::span<const BuiltinFunctionRecord> table : {std::span<const BuiltinFunctionRecord>(display), Surface_Builtins}) {
            for (const BuiltinFunctionRecord& record : table) {
                if (std::strcmp(record.name, name) != 0) continue;
                record.function(result, nullptr, nullptr, int(args.size()), args.data());
                found = true;
            }
        }
        EXPECT_TRUE(found) << name << " is not registered";
        const double answer = Value_Kind(&result) == VALUE_REAL ? result.real : -999;
        Value_Free(&result);
        return answer;
    }
};

// The GUI follows the application surface, or the window without one; a set size wins; the
// maximised GUI is the window divided by its scale, from the window's corner. Window points map back
// through the same transform.
TEST_F(ApplicationSurfaceTest, TheGuiSizeFollowsTheSurfaceOrTheWindowAndMapsWindowPoints) {
    MakeApplicationSurface(32, 24);
    struct Case {
        const char* name;
        std::initializer_list<double> size;  // empty: maximised at scale 2
        bool surface;
        double guiWidth, guiHeight;
        float centreX, centreY;
    };
    const Case cases[] = {
        {"follows the surface", {-1, -1}, true, 32, 24, 16, 12},
        {"follows the window without a surface", {-1, -1}, false, kWidth, kHeight, 32, 24},
        {"a set size", {128, 96}, true, 128, 96, 64, 48},
        {"maximised at scale 2", {}, true, kWidth / 2, kHeight / 2, 16, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.surface) GR_Surface_Free(g_ApplicationSurface.id, true);
        if (c.size.size() == 0) {
            Real("display_set_gui_maximise", {2, 2});
        } else {
            EXPECT_EQ(Real("display_set_gui_size", c.size), 0);
        }
        EXPECT_EQ(Real("display_get_gui_width", {}), c.guiWidth);
        EXPECT_EQ(Real("display_get_gui_height", {}), c.guiHeight);
        float view[16], inverse[16], sx, sy, ox, oy;
        Draw_BuildGUIMatrices(view, inverse, &sx, &sy, &ox, &oy);
        float gx = 0, gy = 0;
        Display_TransformPoint(kWidth / 2.0f, kHeight / 2.0f, &gx, &gy);
        EXPECT_FLOAT_EQ(gx, c.centreX);
        EXPECT_FLOAT_EQ(gy, c.centreY);
    }
}

TEST_F(ApplicationSurfaceTest, EnablingAnswersAtOnceAndKeepsTheSizeForLater) {
    g_ApplicationSurface.width = 320;
    g_ApplicationSurface.height = 180;
    Real("application_surface_enable", {0});
    EXPECT_EQ(Real("application_surface_is_enabled", {}), 0);
    EXPECT_EQ(g_ApplicationSurface.savedWidth, 320);
    EXPECT_EQ(g_ApplicationSurface.savedHeight, 180);
    Real("application_surface_enable", {0.6});
    EXPECT_EQ(Real("application_surface_is_enabled", {}), 1);
    Real("application_surface_draw_enable", {0.5});
    EXPECT_FALSE(g_ApplicationSurface.drawToWindow) << "0.5 is not above one half";
}

TEST_F(ApplicationSurfaceTest, ResizingTheApplicationSurfaceToNothingIsRefused) {
    MakeApplicationSurface(32, 24);
    ReportCapture capture;
    Real("surface_resize", {double(g_ApplicationSurface.id), 0, 16});
    EXPECT_TRUE(std::find(capture.Lines().begin(), capture.Lines().end(),
                          "ERROR!!! :: Invalid surface dimensions\n") != capture.Lines().end());
    EXPECT_FALSE(g_ApplicationSurface.resizePending);
    EXPECT_EQ(GR_Surface_Get_Width(g_ApplicationSurface.id), 32);
}

// A 640 x 480 surface kept in aspect in a 1280 x 720 window is 960 x 720 at x = 160; without
// aspect keeping it covers the window.
TEST_F(ApplicationSurfaceTest, TheSurfaceIsLetterboxedIntoTheWindowWhenKeepingItsAspect) {
    MakeApplicationSurface(640, 480);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        BatchCapture capture;
        GR_Surface_Draw_Application(g_ApplicationSurface.id, 0, 0, 1280, 720, keep, true);
        const std::vector<CapturedBatch>& batches = capture.Take();
        ASSERT_FALSE(batches.empty());
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (int32_t i = 0; i < batches[0].count; ++i) {
            const VertexTextured v = batches[0].At<VertexTextured>(i);
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::min(top, v.y);
            bottom = std::max(bottom, v.y);
        }
        EXPECT_EQ(left, keep ? 160 : 0);
        EXPECT_EQ(right - left, keep ? 960 : 1280);
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bottom, 720);
    }
}

}  // namespace
