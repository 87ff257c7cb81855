/*
 * Runs surfaces through creation, resizing, the target stack, pixel access, drawing and device
 * loss on an offscreen display, calling both the script builtins and the functions beneath them.
 * SetUp opens a frame and TearDown unwinds the target stack before finishing it, so a test that
 * renders a frame of its own must start another at its end. Cameras, render states, the
 * application surface and the view rectangle are globals shared by the tests, which is why they
 * are reset around them. The later tests compare draw counts as well as pixels, because a draw may
 * be copied, skipped or narrowed only if the picture stays the same.
 */
#include "DisplayFixture.h"

#include "data/buffers/BufferGraphics.h"
#include "data/files/SavePaths.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/ApplicationSurface.h"
#include "graphics/surfaces/SurfaceBuiltins.h"
#include "graphics/surfaces/SurfaceDraw.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureTable.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "runtime/ReportCapture.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "support/BatchCapture.h"

#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Surfaces on the 64 x 48 offscreen display, their builtins called as scripts call them.
class SurfaceTest : public DisplayTest {
protected:
    // The view and camera globals outlive a test, so they are put back to a known state before the
    // frame starts. The full-size viewport set last is what the first pushed target saves and
    // later restores.
    void SetUp() override {
        DisplayTest::SetUp();
        g_ViewHost = ViewHost();
        Camera_ResetForGameData();
        Camera_ClearViewCache();
        Surface_ConnectBuffers();
        // The lost-device test expects its surface to be gone without freeing it itself, so the
        // display host is given the function that frees them all.
        g_DisplayHost.freeSurfaces = GR_Surface_Free_All;
        Value_InitUnset(&result_);
        GR_D3D_Start_Frame();
        GR_D3D_Set_Viewport(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        // A failed assertion can leave a test with targets still set. The loop also ends when a
        // reset fails, since the depth might then never reach zero.
        while (GR_Surface_Stack_Depth() > 0 && GR_Surface_Reset_Target()) {
        }
        GR_D3D_Finish_Frame(false);
        Value_Free(&result_);
        GR_Surface_Stack_Reset();
        GR_Surface_Reset();
        g_CameraManager.Clear();
        DefaultCameraId = -1;
        DisplayTest::TearDown();
    }

    // Looks the name up in both builtin tables and takes over the arguments: they are freed once
    // the builtin has returned, so callers must not free them. The returned reference is to
    // result_ and holds only until the next Call, which frees it first.
    const RValue& Call(const char* name, std::vector<RValue> args) {
        Value_Free(&result_);
        Value_InitUnset(&result_);
        for (auto table : {Surface_Builtins, SurfaceDraw_Builtins}) {
            for (const BuiltinFunctionRecord& record : table) {
                if (std::strcmp(record.name, name) != 0) continue;
                record.function(result_, nullptr, nullptr, int(args.size()), args.data());
                for (RValue& arg : args) Value_Free(&arg);
                return result_;
            }
        }
        ADD_FAILURE() << name << " is not registered";
        return result_;
    }
    // An answer that is not a real number comes back as -999, which is how a test sees that a
    // builtin gave no result.
    double Real(const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args;
        for (double real : reals) Value_InitReal(&args.emplace_back(), real);
        const RValue& answer = Call(name, std::move(args));
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : -999;
    }
    int32_t Create(int32_t width, int32_t height) { return int32_t(Real("surface_create", {double(width), double(height)})); }
    // Clears the surface to one colour word (0xAABBGGRR).
    void Fill(int32_t id, uint32_t colour) {
        // A failed assertion here leaves only Fill, not the test that called it, so the test would
        // go on with an unfilled surface.
        ASSERT_TRUE(GR_Surface_Set_Target(0, id));
        GR_D3D_Clear(colour, 1, 0, 1);
        ASSERT_TRUE(GR_Surface_Reset_Target());
    }

    // The reported errors among the console lines (surfaces also log their creation).
    static std::vector<std::string> Errors(const ReportCapture& capture) {
        std::vector<std::string> errors;
        for (const std::string& line : capture.Lines()) {
            // Searching backwards from position 0 can match only at the start of the line, so an
            // ERROR further in does not count.
            if (line.rfind("ERROR", 0) == 0) errors.push_back(line);
        }
        return errors;
    }

    // The latest builtin's answer. It is made unset in SetUp because the first Call already frees
    // it.
    RValue result_;
};

// The freed first id is followed by first + 1 and first + 2, and both refused requests answer 0.
// The expected list also fixes the order of the two messages and shows that creating and freeing
// valid surfaces reports no error.
TEST_F(SurfaceTest, IdsOnlyGrowAndBadSizesOrFormatsAreRefused) {
    ReportCapture capture;
    const int32_t first = Create(8, 8);
    Real("surface_free", {double(first)});
    EXPECT_EQ(Create(8, 8), first + 1) << "a freed id is not handed out again";
    EXPECT_EQ(Create(8, 8), first + 2);
    EXPECT_EQ(Create(0, 8), 0);
    EXPECT_EQ(Real("surface_create", {8, 8, 7}), 0);
    EXPECT_EQ(Real("surface_exists", {double(first)}), 0);
    const std::vector<std::string> expected = {
        "ERROR!!! :: Can't create a surface with either a width or height with a value less than or equal to zero\n",
        "ERROR!!! :: Surface can't be created with format 7\n\n",
    };
    EXPECT_EQ(Errors(capture), expected);
}

// The surface starts as R16F so that the change to RGBA8 can be seen. A width of 8193 is refused
// and 8192 accepted, which pins the limit from both sides.
TEST_F(SurfaceTest, ResizingChecksTheSizeAndTheStackAndGivesRgba8) {
    const int32_t id = int32_t(Real("surface_create", {8, 8, SURFACE_R16F}));
    ASSERT_EQ(GR_Surface_Get_Format(id), SURFACE_R16F);
    ReportCapture capture;
    EXPECT_EQ(Real("surface_resize", {double(id), 8193, 8}), -999) << "no result";
    // The same surface is refused while it has an entry on the stack and accepted once that entry
    // is popped, so only the stack stands in the way.
    ASSERT_TRUE(GR_Surface_Set_Target(0, id));
    EXPECT_EQ(Real("surface_resize", {double(id), 16, 16}), -999);
    ASSERT_TRUE(GR_Surface_Reset_Target());
    EXPECT_EQ(Real("surface_resize", {double(id), 8192, 4}), 1);
    EXPECT_EQ(GR_Surface_Get_Width(id), 8192);
    EXPECT_EQ(GR_Surface_Get_Format(id), SURFACE_RGBA8);
    // The count is asserted before the lines are indexed, or a missing message would read past the
    // end of the vector.
    ASSERT_EQ(Errors(capture).size(), 2u);
    EXPECT_EQ(Errors(capture)[0], "ERROR!!! :: Invalid surface dimensions\n");
    EXPECT_EQ(Errors(capture)[1],
              "ERROR!!! :: Surface in use via surface_set_target(). It can not be resized until it has been removed "
              "from the surface stack.\n");
}

// Two separate limits are reached in turn, and their messages differ only in the first letter,
// "Surface" against "surface".
TEST_F(SurfaceTest, TheStackTakesSeventeenEntriesAndTheDeviceEightChanges) {
    const int32_t app = Create(16, 16), a = Create(8, 8), b = Create(8, 8);
    ReportCapture capture;
    ASSERT_TRUE(GR_Surface_Set_Target(0, app));
    // One push and these sixteen make seventeen entries. Pushing the same target again changes
    // nothing on the device, so the stack limit is met before the device's.
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(GR_Surface_Set_Target(0, app)) << i;
    EXPECT_FALSE(GR_Surface_Set_Target(0, app));
    ASSERT_EQ(Errors(capture).size(), 1u);
    EXPECT_EQ(Errors(capture)[0],
              "ERROR!!! :: Surface stack is full - ensure surface_reset_target() is called for each "
              "surface_set_target().\n");
    while (GR_Surface_Stack_Depth() > 0) ASSERT_TRUE(GR_Surface_Reset_Target());
    // The application surface's push and seven changes fill the device's eight levels.
    ASSERT_TRUE(GR_Surface_Set_Target(0, app));
    // The targets alternate so that each push is a real change: b, a, b and so on, ending with b
    // at i = 6. The push of a after the loop is therefore a ninth change, one more than the device
    // takes.
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(GR_Surface_Set_Target(0, i % 2 ? a : b)) << i;
    EXPECT_FALSE(GR_Surface_Set_Target(0, a));
    ASSERT_EQ(Errors(capture).size(), 2u);
    EXPECT_EQ(Errors(capture)[1],
              "ERROR!!! :: surface stack is full - ensure surface_reset_target() is called for each "
              "surface_set_target().\n");
    EXPECT_EQ(GR_Surface_Stack_Depth(), 9) << "the refused entry stays pushed";
}

TEST_F(SurfaceTest, SettingTheSameTargetAgainSavesAnEntryButRestoresNothing) {
    const int32_t id = Create(8, 8);
    ReportCapture capture;
    EXPECT_EQ(Real("surface_reset_target", {}), 0) << "nothing to pop";
    ASSERT_TRUE(GR_Surface_Set_Target(0, id));
    EXPECT_EQ(g_Viewport.width, 8);
    // These values differ from both the surface's viewport and the frame's, so x = 1 later on
    // proves that neither was written over them.
    GR_D3D_Set_Viewport(1, 2, 3, 4);
    ASSERT_TRUE(GR_Surface_Set_Target(0, id));
    EXPECT_EQ(g_Viewport.x, 1) << "an unchanged target leaves the viewport";
    ASSERT_TRUE(GR_Surface_Reset_Target());
    EXPECT_EQ(g_Viewport.x, 1) << "and its reset restores nothing";
    ASSERT_TRUE(GR_Surface_Reset_Target());
    EXPECT_EQ(g_Viewport.width, kWidth) << "the first entry saved the frame's viewport";
    ASSERT_EQ(Errors(capture).size(), 1u);
    EXPECT_EQ(Errors(capture)[0],
              "ERROR!!! :: Unbalanced surface stack. you are trying to pop a surface that has not been set.\n");
}

// Extra slots belong to the stack entry of slot 0. Slot 1 is filled after that push, so the entry
// still holds it as empty and the one reset clears both slots.
TEST_F(SurfaceTest, ExtraTargetSlotsAreSetWithoutEntries) {
    const int32_t main = Create(8, 8), extra = Create(8, 8);
    ReportCapture capture;
    EXPECT_EQ(Real("surface_set_target_ext", {4, double(extra)}), 0);
    EXPECT_TRUE(Errors(capture).empty()) << "slot 4 fails silently";
    ASSERT_TRUE(GR_Surface_Set_Target(0, main));
    EXPECT_EQ(Real("surface_set_target_ext", {1, double(extra)}), 1);
    EXPECT_EQ(GR_Surface_Stack_Depth(), 1) << "no entry of its own";
    EXPECT_EQ(Real("surface_get_target_ext", {1}), extra);
    // The slot-0 entry saved slot 1 empty, so its reset empties it again.
    ASSERT_TRUE(GR_Surface_Reset_Target());
    EXPECT_EQ(GR_Surface_Get_Target_Ext(1), -1);
    EXPECT_EQ(GR_Surface_Get_Target_Ext(0), -1);
    // The id and the device's own binding are kept apart, so the binding is checked as well.
    EXPECT_EQ(g_RenderTargets.colour[1], nullptr);
}

TEST_F(SurfaceTest, AnEntryWhoseCameraWasDestroyedRestoresThroughItsRectangle) {
    const int32_t id = Create(8, 8);
    CCamera* camera = g_CameraManager.CreateCamera();
    Camera_SetViewRect(10, 20, 30, 40, 0, camera);
    // The camera has to be active before the push for the stack entry to refer to it. It is
    // destroyed while the entry is waiting, so the reset can only work from the saved rectangle.
    g_CameraManager.active = camera;
    ASSERT_TRUE(GR_Surface_Set_Target(0, id));
    g_CameraManager.DestroyCamera(camera->id);
    ASSERT_TRUE(GR_Surface_Reset_Target());
    EXPECT_FLOAT_EQ(g_CurrentViewRect.x, 10);
    EXPECT_FLOAT_EQ(g_CurrentViewRect.y, 20);
    EXPECT_FLOAT_EQ(g_CurrentViewRect.width, 30);
    EXPECT_FLOAT_EQ(g_CurrentViewRect.height, 40);
    // The visible bounds are worked out again too, reaching almost a pixel past the view: 10 -
    // 0.999 = 9.001.
    EXPECT_FLOAT_EQ(g_VisibleBounds.left, 10 - 0.999f);
}

TEST_F(SurfaceTest, PixelsComeBackWithOrWithoutAlpha) {
    const int32_t id = Create(4, 4);
    Fill(id, 0x80332211);
    EXPECT_EQ(Real("surface_getpixel", {double(id), 1, 1}), 0x332211);
    // With the alpha bit 0x80 set the word passes the signed 32-bit range, so the answer must be
    // the positive 2150834705 and not a negative number.
    EXPECT_EQ(Real("surface_getpixel_ext", {double(id), 1, 1}), double(0x80332211u));
    // A rectangle reaching past the left edge keeps transparent black there.
    TBitmap* part = GR_Surface_Screenshot_Part(id, -2, 0, 4, 1);
    // The rectangle covers columns -2 to 1, so entries 0 and 1 lie outside the surface while 2 and
    // 3 are its columns 0 and 1.
    ASSERT_NE(part, nullptr);
    uint8_t* row = nullptr;
    int32_t stride = 0;
    part->LockPixels(0, &row, &stride);
    uint32_t pixels[4];
    std::memcpy(pixels, row, sizeof pixels);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0u);
    EXPECT_EQ(pixels[2], 0x80332211u);
    EXPECT_EQ(pixels[3], 0x80332211u);
    // The screenshot belongs to the caller. Its row was copied out before this, so the checks do
    // not depend on the bitmap's memory.
    delete part;
}

// The fourth argument is the width. The second draw differs only in that and gives one batch,
// which proves that the empty capture comes from the zero width.
TEST_F(SurfaceTest, AStretchedDrawOfNoWidthDrawsNothing) {
    const int32_t id = Create(4, 4);
    BatchCapture capture;
    Real("draw_surface_stretched", {double(id), 0, 0, 0, 10});
    EXPECT_TRUE(capture.Take().empty());
    Real("draw_surface_stretched", {double(id), 0, 0, 8, 10});
    EXPECT_EQ(capture.Take().size(), 1u);
}

// A 2 x 2 texture with red at the top left keeps red at the top left through a surface and onto
// the frame; the saved PNG and a buffer round trip hold the same pixels as the read-back.
TEST_F(SurfaceTest, PixelsKeepTheirOrientationThroughSurfacesFilesAndBuffers) {
    // Red and green form the top row, blue and white the bottom one. On a little-endian machine
    // each word lies in memory as R, G, B, A, which lets the 16 bytes be compared directly with
    // the read-back and the PNG.
    const uint32_t image[4] = {0xff0000ff, 0xff00ff00, 0xffff0000, 0xffffffff};
    const int32_t texture = GR_Texture_Create_From_Pixels(2, 2, reinterpret_cast<const uint8_t*>(image), 16, SURFACE_RGBA8);
    const int32_t id = Create(2, 2);
    ASSERT_TRUE(GR_Surface_Set_Target(0, id));
    GR_D3D_Clear(0, 1, 0, 1);
    g_RenderStates.SetRenderState(12, 0);  // no blending: the texels as they are
    GR_Texture_Draw(texture, 0, 0);
    ASSERT_TRUE(GR_Surface_Reset_Target());
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(g_BufferGraphics.readSurface(id, &pixels));
    ASSERT_EQ(pixels.size(), 16u);
    EXPECT_EQ(std::memcmp(pixels.data(), image, 16), 0);

    const std::filesystem::path area = std::filesystem::temp_directory_path() / "surface_save_area";
    // Anything left by an earlier run is removed, so the image read below must come from this
    // save.
    std::filesystem::remove_all(area);
    SavePaths_SetSavePrefix(area.string() + "/");
    const std::string path = (area / "orientation.png").string();
    std::vector<RValue> args(2);
    Value_InitReal(&args[0], id);
    Value_InitString(&args[1], "orientation.png");
    // Call frees the string argument along with the number after the save.
    Call("surface_save", std::move(args));
    testimage::Image saved;
    ASSERT_TRUE(testimage::ReadPng(path, &saved));
    EXPECT_EQ(saved.width, 2u);
    ASSERT_EQ(saved.rgba.size(), 16u);
    EXPECT_EQ(std::memcmp(saved.rgba.data(), image, 16), 0);
    std::filesystem::remove_all(area);

    // The pixels go into a second surface, so reading them back cannot simply return what the
    // first one already held.
    const int32_t copy = Create(2, 2);
    g_BufferGraphics.writeSurface(copy, pixels.data());
    std::vector<uint8_t> copied;
    ASSERT_TRUE(g_BufferGraphics.readSurface(copy, &copied));
    EXPECT_EQ(copied, pixels);

    Frame([&] {
        GR_Set_Screen_View(0, 0, kWidth, kHeight, 0);
        GR_Surface_Draw_Stretched(id, 0, 0, kWidth, kHeight, 0xffffff, 1);
    });
    const testimage::Image frame = BackBuffer();
    // Each texel covers 32 x 24 pixels of the frame. The samples sit near the outer corners, well
    // away from where neighbouring texels might mix.
    EXPECT_EQ(frame.At(2, 2), 0xff0000ffu) << "red at the top left";
    EXPECT_EQ(frame.At(kWidth - 3, 2), 0xff00ff00u);
    GR_D3D_Start_Frame();
}

// The application surface put on the frame: where the draw would write every pixel with its
// texel it is copied instead (no draw reaches the device), and in every case the frame holds the
// pixels that the same draw with the plain states set by hand gives.
TEST_F(SurfaceTest, TheApplicationSurfaceIsCopiedOnlyWhereTheDrawGivesTheSamePixels) {
    // The states switched off for the draw by hand; 12 is blending and 13 is fog, as the tests
    // around this one use them.
    static constexpr int32_t kStatesOff[] = {8, 1, 21, 13, 12, 5, 25};
    struct Case {
        const char* name;
        int32_t width, height;
        float viewX;
        int32_t writeMask;
        bool keepAspect;
        bool copied;
    };
    // Each case after the first breaks one condition for a copy: position, written channels or
    // size. Keeping the aspect does not stop the first case, because surface and frame have the
    // same shape.
    const Case cases[] = {
        {"one to one", kWidth, kHeight, 0, 15, true, true},
        {"moved by a pixel", kWidth, kHeight, 1, 15, false, false},
        {"alpha not written", kWidth, kHeight, 0, 7, false, false},
        {"scaled up", kWidth / 2, kHeight / 2, 0, 15, false, false},
        {"letterboxed", kWidth, kHeight / 2, 0, 15, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t id = Create(c.width, c.height);
        std::vector<uint32_t> pattern(size_t(c.width) * size_t(c.height));
        // The multiplication makes neighbouring pixels differ, so a shift or a swapped row shows
        // up. The added bit keeps every alpha at 1 or more.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint32_t(i * 2654435761u) | 0x01000000u;
        g_BufferGraphics.writeSurface(id, reinterpret_cast<const uint8_t*>(pattern.data()));
        g_ApplicationSurface.id = id;
        uint64_t drawn = 0;
        // With false the states are switched off by hand and the surface is drawn; with true the
        // function resets them itself and may copy instead. Each run overwrites drawn, so it must
        // be checked before the next render.
        const auto render = [&](bool resetStates) {
            Frame([&] {
                // Pixels that the draw leaves alone, such as letterbox bars, keep this colour and
                // so take part in the comparison.
                GR_D3D_Clear(0x80102030, 1, 0, 1);
                GR_Set_Screen_View(c.viewX, 0, kWidth, kHeight, 0);
                GR_D3D_Set_Viewport(0, 0, kWidth, kHeight);
                GR_D3D_Set_Render_State(24, c.writeMask);
                if (!resetStates)
                    for (int32_t state : kStatesOff) GR_D3D_Set_Render_State(state, 0);
                // Counted after the clear, so that only work done for the application surface is
                // included.
                const uint64_t before = Draws();
                GR_Surface_Draw_Application(id, 0, 0, kWidth, kHeight, c.keepAspect, resetStates);
                drawn = Draws() - before;
            });
            return BackBuffer();
        };
        const testimage::Image drawnByHand = render(false);
        EXPECT_EQ(drawn, 1u);
        const testimage::Image put = render(true);
        EXPECT_EQ(drawn, c.copied ? 0u : 1u);
        EXPECT_TRUE(put.rgba == drawnByHand.rgba);
        if (c.copied) {
            // Pixel (5, 7) is entry 7 x 64 + 5 = 453 of the pattern, which shows that the copy
            // keeps rows and columns in place. The comparison above could not, had both pictures
            // been wrong alike.
            EXPECT_EQ(put.At(5, 7), pattern[7 * size_t(c.width) + 5]);
        }
        // The write mask and the application surface are global, so both go back to their defaults
        // before the next case.
        GR_D3D_Set_Render_State(24, 15);
        g_ApplicationSurface = ApplicationSurfaceState();
    }
    GR_D3D_Start_Frame();
}

// Drawing a surface that holds nothing but a clear to transparent black changes no pixel when
// blending keeps the destination, so no draw reaches the device; any other state, clear or content
// is drawn as always.
TEST_F(SurfaceTest, ASurfaceHoldingOnlyATransparentClearIsDrawnOnlyWhereItWouldShow) {
    // Blend factors as the render states 6, 7, 34 and 35 take them.
    enum : int32_t { ZERO = 1, ONE = 2, SRC_ALPHA = 5, INV_SRC_ALPHA = 6 };
    struct Case {
        const char* name;
        int32_t source, destination;
        uint32_t clear;  // 0xAABBGGRR
        bool fog, drawnInto;
        bool drawn;
        uint32_t after;
    };
    constexpr uint32_t kBelow = 0xFF336699;
    // A source of all zeros adds nothing, and the destination is kept when its factor is ONE or 1
    // - 0 = 1, as in the first three cases. With ZERO it becomes 0, and with a source alpha of 255
    // its factor is 1 - 1 = 0, leaving opaque black. The fog and drawn-into cases would not show
    // either, but are drawn all the same.
    const Case cases[] = {
        {"normal blending", SRC_ALPHA, INV_SRC_ALPHA, 0, false, false, false, kBelow},
        {"additive blending", SRC_ALPHA, ONE, 0, false, false, false, kBelow},
        {"premultiplied blending", ONE, INV_SRC_ALPHA, 0, false, false, false, kBelow},
        {"replacing", ONE, ZERO, 0, false, false, true, 0},
        {"fog on", SRC_ALPHA, INV_SRC_ALPHA, 0, true, false, true, kBelow},
        {"cleared to black with alpha", SRC_ALPHA, INV_SRC_ALPHA, 0xFF000000, false, false, true, 0xFF000000},
        {"drawn into after the clear", SRC_ALPHA, INV_SRC_ALPHA, 0, false, true, true, kBelow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t below = Create(4, 4), above = Create(4, 4);
        Fill(below, kBelow);
        Fill(above, c.clear);
        if (c.drawnInto) {
            ASSERT_TRUE(GR_Surface_Set_Target(0, above));
            // The rectangle is itself transparent and changes no visible pixel; it only ends the
            // state of holding nothing but a clear.
            Rectangle(0, 0, 1, 1, 0);
            ASSERT_TRUE(GR_Surface_Reset_Target());
        }
        ASSERT_TRUE(GR_Surface_Set_Target(0, below));
        GR_D3D_Set_Render_State(12, 1);
        GR_D3D_Set_Render_State(6, c.source);
        GR_D3D_Set_Render_State(34, c.source);
        GR_D3D_Set_Render_State(7, c.destination);
        GR_D3D_Set_Render_State(35, c.destination);
        GR_D3D_Set_Render_State(13, c.fog);
        // Filling the surfaces and the rectangle may draw too, so the count starts only here.
        const uint64_t before = Draws();
        Real("draw_surface", {double(above), 0, 0});
        ASSERT_TRUE(GR_Surface_Reset_Target());
        EXPECT_EQ(Draws() - before, c.drawn ? 1u : 0u);
        // Alpha is compared as well, since a wrong blend could leave the colour right and change
        // only that.
        EXPECT_EQ(Real("surface_getpixel_ext", {double(below), 2, 2}), double(c.after));
        GR_D3D_Set_Render_State(13, 0);
        Real("surface_free", {double(below)});
        Real("surface_free", {double(above)});
    }
}

// A surface that holds a little on transparent black, drawn scaled with blending that keeps the
// destination, is rasterised only around what it holds: the pixels come out as a whole draw gives
// them, and what the target knows it holds grows by that part only. Content next to the surface's
// edge, where a wrapping sampler would reach it from the other side, is drawn whole.
TEST_F(SurfaceTest, ASurfaceHoldingALittleIsRasterisedOnlyAroundIt) {
    constexpr uint32_t kBelow = 0xFF336699, kRed = 0xFF0000FF;
    // At twice the size the inner rectangle, 6 to 9 by 4 to 7, lands on 12 to 18 by 8 to 14 of the
    // 32 x 24 target. The other one touches the surface's left and top edges.
    const struct {
        const char* name;
        float x0, y0, x1, y1;  // the red rectangle in the 16 x 12 surface
        bool narrowed;
    } cases[] = {
        {"inside", 6, 4, 9, 7, true},
        {"at the edge", 0, 0, 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t below = Create(32, 24), above = Create(16, 12);
        Fill(below, kBelow);
        Fill(above, 0);
        ASSERT_TRUE(GR_Surface_Set_Target(0, above));
        Rectangle(c.x0, c.y0, c.x1, c.y1, kRed);
        ASSERT_TRUE(GR_Surface_Reset_Target());
        ASSERT_TRUE(GR_Surface_Set_Target(0, below));
        GR_D3D_Set_Render_State(12, 1);
        for (int32_t state : {6, 34}) GR_D3D_Set_Render_State(state, 5);  // source alpha
        for (int32_t state : {7, 35}) GR_D3D_Set_Render_State(state, 6);  // inverse source alpha
        Real("draw_surface_ext", {double(above), 0, 0, 2, 2, 0, 0xFFFFFF, 1});
        ASSERT_TRUE(GR_Surface_Reset_Target());
        for (int32_t y = 0; y < 24; y += 1) {
            for (int32_t x = 0; x < 32; x += 1) {
                // The right and bottom edges are exclusive: for the inner case columns 12 to 17
                // are red and column 18 is not. Every pixel is checked, so a draw narrowed too far
                // or a blurred border would fail.
                const bool red = x >= 2 * c.x0 && x < 2 * c.x1 && y >= 2 * c.y0 && y < 2 * c.y1;
                ASSERT_EQ(Real("surface_getpixel_ext", {double(below), double(x), double(y)}), double(red ? kRed : kBelow))
                    << x << ", " << y;
            }
        }
        const DeviceTexture* texture = GR_Texture_Get_Device_Texture(GR_Surface_Get(below)->texture);
        platform::KnownPixels known;
        // Asks the display device which part of the target has changed since its clear; this tells
        // a narrowed draw from a whole one when the pixels are equal.
        ASSERT_TRUE(platform::DisplayDevice_KnownPixels(g_Display.context, texture->device->texture, &known));
        const int32_t changedWidth = known.changed.right - known.changed.left;
        if (c.narrowed) {
            // The bounds may be somewhat wider than the red part, but must contain it from 12 to
            // 18 and stay under 20 pixels.
            EXPECT_LT(changedWidth, 20) << "around the 6 pixels drawn red, not the 32 of the target";
            EXPECT_LE(known.changed.left, int32_t(2 * c.x0));
            EXPECT_GE(known.changed.right, int32_t(2 * c.x1));
        } else {
            // Drawn whole, the scaled surface covers 16 x 2 = 32 pixels, the full width of the
            // target.
            EXPECT_EQ(changedWidth, 32);
        }
        Real("surface_free", {double(below)});
        Real("surface_free", {double(above)});
    }
}

TEST_F(SurfaceTest, ALostDeviceFreesEverySurface) {
    const int32_t id = Create(8, 8);
    // The frame opened by SetUp is finished first, so the loss falls between two frames.
    GR_D3D_Finish_Frame(false);
    platform::DisplayDevice_InjectLoss(platform::DXGI_ERROR_DEVICE_REMOVED, platform::DXGI_ERROR_DEVICE_HUNG);
    // An empty frame is enough for the loss to be noticed and handled.
    Frame([] {});
    // Surfaces are not made again after a loss: the old id no longer exists, and the application
    // surface is back to having none.
    EXPECT_EQ(Real("surface_exists", {double(id)}), 0);
    EXPECT_EQ(g_ApplicationSurface.id, ApplicationSurfaceState::NONE);
    // TearDown finishes a frame, so one has to be open when the test ends.
    GR_D3D_Start_Frame();
}

}  // namespace
