/*
 * Calls drawing builtins by name, or the GR_Draw functions behind them, and compares the vertex
 * batches that reach the capture with worked-out positions, counts and colours. Colour, alpha and
 * circle precision are global state in g_DrawState, so the fixture sets them before each test and
 * clears the capture last. The shapes tested here shift some or all of their points by one pixel,
 * which is why many expected positions are one more than the arguments; user primitives are not
 * shifted. The remaining tests need no batches: they cover colour arithmetic, drawing defaults and
 * the argument counts under which the builtins are registered.
 */
#include "functions/BuiltinCalls.h"
#include "graphics/GraphicsModule.h"
#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/drawing/UserPrimitive.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/ReportCapture.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The shape builtins and back-ends seen through the batch capture; no display is needed.
class ShapeDrawTest : public BuiltinCalls {
protected:
    // The base set-up runs first, then the graphics builtins are registered so that Call and Real
    // can find them by name. The capture is cleared last, so a test starts with no batches left
    // from the steps before it.
    void SetUp() override {
        BuiltinCalls::SetUp();
        Function_Graphics_Init();
        GR_Draw_Set_Alpha(1);
        GR_Draw_Set_Colour(0);
        GR_Draw_Reset_Circle_Precision();
        capture.Clear();
    }
    // Alpha is global and outlives the fixture, so a test that lowered it must not pass it on to
    // the next.
    void TearDown() override {
        GR_Draw_Set_Alpha(1);
        BuiltinCalls::TearDown();
    }
    // This hands out a reference, not a copy. The tests finish reading a batch before they clear
    // the capture.
    const std::vector<CapturedBatch>& Take() { return capture.Take(); }
    // T and C read vertex i in a fixed layout, so the caller must pick the one the batch was
    // written in: T for rectangles, bars and arrow heads, C for circles.
    static VertexTextured T(const CapturedBatch& b, int i) { return b.At<VertexTextured>(i); }
    static VertexColour C(const CapturedBatch& b, int i) { return b.At<VertexColour>(i); }

    BatchCapture capture;
};

TEST_F(ShapeDrawTest, CirclePrecisionIsAMultipleOfFourFromFourToSixtyFour) {
    // The request is rounded down to a multiple of four and held between 4 and 64: 30 becomes 28,
    // 3 would become 0 and is raised to 4, and 100 is cut to 64.
    const std::pair<int32_t, double> cases[] = {{3, 4}, {30, 28}, {100, 64}, {-5, 4}, {24, 24}};
    for (const auto& [asked, stored] : cases) {
        GR_Draw_Set_Circle_Precision(asked);
        EXPECT_EQ(Real("draw_get_circle_precision", {}), stored) << asked;
        // The tables close the circle at the last entry.
        EXPECT_NEAR(g_DrawState.cosTable[int(stored)], 1.0f, 1e-6f) << asked;
        // Entry number "stored" is the full turn, cosine 1 and sine 0. A table therefore holds one
        // entry more than the precision, 65 at the maximum.
        EXPECT_NEAR(g_DrawState.sinTable[int(stored)], 0.0f, 1e-6f) << asked;
    }
}

TEST_F(ShapeDrawTest, AlphaIsTruncatedAndKeptApartFromTheColour) {
    Call("draw_set_alpha", {0.5});
    // 0.5 * 255 is 127.5, and the fraction is cut off. Reading alpha back therefore gives 127 /
    // 255, about 0.498, and not the 0.5 that was set.
    EXPECT_EQ(g_DrawState.alpha, 127u);
    EXPECT_DOUBLE_EQ(Real("draw_get_alpha", {}), double(127.0f / 255.0f));
    Call("draw_set_colour", {double(0x40ff8020)});  // a stray alpha byte is dropped
    // The stored alpha 127, 0x7f, fills the top byte in place of the 0x40 that was passed in; the
    // low 24 bits are the colour.
    EXPECT_EQ(GR_Draw_Get_Colour(), 0x7fff8020u);
    EXPECT_EQ(Real("draw_get_colour", {}), double(0xff8020));
    Call("draw_set_color", {1});
    EXPECT_EQ(GR_Draw_Get_Colour(), 0x7f000001u);
    // The setter returns the new alpha joined to the current colour, here still 1. Values outside
    // 0 to 1 are clamped: -0.5 gives a top byte of 0 and 2 gives 0xff.
    EXPECT_EQ(GR_Draw_Set_Alpha(-0.5f), 0x00000001u);
    EXPECT_EQ(GR_Draw_Set_Alpha(2.0f), 0xff000001u);
}

TEST_F(ShapeDrawTest, RectanglesOffsetOnlyTheirFarCornerAndReachPastWholeEdges) {
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        float left, right;
    };
    // One is added to x2 first, then the corners are ordered, then a far edge on a whole number
    // gets 0.01 more. From 10 to 0, x2 becomes 1, so the span is 1 to 10 and the right edge ends
    // at 10.01. 9.5 becomes 10.5, which is not whole and stays as it is.
    const Case cases[] = {
        {"ordered", 0, 0, 10, 10, 0, 11.01f},
        {"swapped: x2 is offset before ordering", 10, 0, 0, 10, 1, 10.01f},
        {"fractional far edge", 0, 0, 9.5, 10, 0, 10.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        Call("draw_rectangle", {c.x1, c.y1, c.x2, c.y2, 0});
        const auto& batches = Take();
        ASSERT_EQ(batches.size(), 1u);
        const CapturedBatch& b = batches[0];
        EXPECT_EQ(b.kind, PRIMITIVE_TRIANGLE_FAN);
        // The fan holds the four corners and the first one again; vertex 2 is the corner opposite
        // vertex 0, so it carries the right and bottom edges.
        ASSERT_EQ(b.count, 5);
        EXPECT_FLOAT_EQ(T(b, 0).x, c.left);
        EXPECT_FLOAT_EQ(T(b, 2).x, c.right);
        EXPECT_FLOAT_EQ(T(b, 2).y, 11.01f);
        EXPECT_EQ(T(b, 4).x, T(b, 0).x);  // closed
    }
    capture.Clear();
    // With the last argument set, the outline is a closed strip of five vertices, followed by a
    // separate point for each of the four corners.
    Call("draw_rectangle", {0, 0, 10, 10, 1});
    const auto& outline = Take();
    ASSERT_EQ(outline.size(), 2u);
    EXPECT_EQ(outline[0].kind, PRIMITIVE_LINE_STRIP);
    EXPECT_EQ(outline[0].count, 5);
    EXPECT_EQ(outline[1].kind, PRIMITIVE_POINT_LIST);
    EXPECT_EQ(outline[1].count, 4);
}

TEST_F(ShapeDrawTest, ARoundRectangleNarrowerThanItsRadiusStaysInsideIt) {
    Call("draw_roundrect", {0, 0, 6, 20, 0});
    const CapturedBatch b = Take().at(0);
    // At a precision of 24 this adds up as the centre, four arcs of 24 / 4 + 1 = 7 points and one
    // closing point, 30 in all.
    ASSERT_EQ(b.count, 24 + 6);
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < b.count; ++i) minX = std::min(minX, T(b, i).x), maxX = std::max(maxX, T(b, i).x);
    // Unlike the plain rectangle, both corners are offset: 0 to 6 becomes 1 to 7.01. The centre
    // lies halfway, at 8.01 / 2 = 4.005. Arcs with a radius wider than the shape would push a
    // point beyond these limits.
    EXPECT_NEAR(minX, 1, 1e-4);
    EXPECT_NEAR(maxX, 7.01f, 1e-4);
    EXPECT_EQ(T(b, b.count - 1).x, T(b, 1).x);  // closed on the first arc point
    EXPECT_FLOAT_EQ(T(b, 0).x, 4.005f);  // filled: the fan starts at the centre
}

TEST_F(ShapeDrawTest, HealthBarsDrawTheirBackAndBlendTheirColourByAmount) {
    const double red = 0x0000ff, green = 0x00ff00;
    // The fifth argument is the amount, and the last two switch the back and the border on. With
    // an amount of 0 there is no bar, so the three batches belong to the back alone.
    Call("draw_healthbar", {0, 0, 100, 10, 0, 0x202020, red, green, 0, 1, 1});
    EXPECT_EQ(Take().size(), 3u);  // back, its outline and corner points
    capture.Clear();
    Call("draw_healthbar", {0, 0, 100, 10, 0, 0x202020, red, green, 0, 0, 0});
    EXPECT_TRUE(Take().empty());
    capture.Clear();
    Call("draw_healthbar", {0, 0, 100, 10, 75, 0x202020, red, green, 0, 0, 0});
    // Between 50 and 100, red falls from 128 to 0 and green rises from 128 to 255. Halfway, red is
    // 64, 0x40, and green is 191.5, rounded to 192, 0xc0. The bar's right edge is 75 percent of
    // 100 plus the offset 1.01.
    const CapturedBatch bar = Take().at(0);
    // The middle colour is half red, half green; 75 is halfway from it to green.
    EXPECT_EQ(T(bar, 0).colour, 0xff00c040u);
    EXPECT_FLOAT_EQ(T(bar, 2).x, 76.01f);
}

TEST_F(ShapeDrawTest, AnArrowHeadIsNoLongerThanItsLine) {
    // The asked head size of 50 is cut to the line's length, 9. After the offset the line runs
    // from (1, 1) to (10, 1), so the tip is at x = 10 and the upper base corner at y = 1 + 3.
    Call("draw_arrow", {0, 0, 9, 0, 50});
    const auto& batches = Take();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].kind, PRIMITIVE_LINE_LIST);
    EXPECT_EQ(batches[0].format, VERTEX_FORMAT_COLOUR);
    const CapturedBatch& head = batches[1];
    EXPECT_EQ(head.kind, PRIMITIVE_TRIANGLE_LIST);
    EXPECT_EQ(head.format, VERTEX_FORMAT_TEXTURED);
    EXPECT_FLOAT_EQ(T(head, 0).x, 1);  // the base reaches back to the line's start
    EXPECT_FLOAT_EQ(T(head, 0).y, 4);  // half-width 9 / 3
    EXPECT_FLOAT_EQ(T(head, 1).x, 10);
    capture.Clear();
    // A line of no length has no direction from which a head or a width could be laid out, so
    // neither call may produce a batch.
    Call("draw_arrow", {5, 5, 5, 5, 10});
    Call("draw_line_width", {5, 5, 5, 5, 3});
    EXPECT_TRUE(Take().empty());
}

TEST_F(ShapeDrawTest, CircleAndEllipseTessellateByThePrecision) {
    GR_Draw_Set_Circle_Precision(8);
    Call("draw_circle", {10, 10, 5, 0});
    Call("draw_circle", {10, 10, 5, 1});
    const auto& batches = Take();
    ASSERT_EQ(batches.size(), 2u);
    // Eight segments of three vertices each make 24 for the filled circle. The outline needs one
    // vertex per segment and a ninth to close it. The first rim point is at angle 0, so its x is
    // 11 + 5.
    EXPECT_EQ(batches[0].count, 24);
    EXPECT_FLOAT_EQ(C(batches[0], 0).x, 11);  // the centre, offset
    EXPECT_FLOAT_EQ(C(batches[0], 1).x, 16);
    EXPECT_EQ(batches[1].kind, PRIMITIVE_LINE_STRIP);
    EXPECT_EQ(batches[1].count, 9);
}

TEST_F(ShapeDrawTest, UserPrimitivesKeepAtMostTheirStoreAndNeedOneWholePrimitive) {
    // Two vertices are one short of a triangle, so the end call has nothing to draw.
    Call("draw_primitive_begin", {PRIMITIVE_TRIANGLE_LIST});
    Call("draw_vertex", {0, 0});
    Call("draw_vertex", {1, 0});
    Call("draw_primitive_end", {});
    EXPECT_TRUE(Take().empty());

    Call("draw_primitive_begin", {PRIMITIVE_POINT_LIST});
    // More vertices are sent than the test indexes, and the captured count must equal the store's
    // limit. Each carries its own alpha, 0.5, which becomes 0x7f as in draw_set_alpha, whatever
    // the current alpha is.
    for (int i = 0; i < 1002; ++i) Call("draw_vertex_colour", {double(i), 0, 0x123456, 0.5});
    Call("draw_primitive_end", {});
    const CapturedBatch points = Take().at(0);
    EXPECT_EQ(points.count, kPrimitiveVertexMax);
    EXPECT_FLOAT_EQ(T(points, 1000).x, 1000);  // no offset
    EXPECT_EQ(T(points, 0).colour, 0x7f123456u);
    capture.Clear();
    Call("draw_primitive_end", {});  // the store stays until the next begin
    EXPECT_EQ(Take().size(), 1u);

    capture.Clear();
    // 99 is no primitive kind. A single vertex would be enough for the point list used before, so
    // an empty capture also shows that the earlier kind is not kept.
    Call("draw_primitive_begin", {99});
    Call("draw_vertex", {0, 0});
    Call("draw_primitive_end", {});
    EXPECT_TRUE(Take().empty());
}

TEST_F(ShapeDrawTest, APrimitiveTextureThatIsNoTextureIsReported) {
    // The capture must exist before the first call, since it collects only what is reported while
    // it is there.
    ReportCapture reports;
    GR_Draw_Primitive_Begin(PRIMITIVE_TRIANGLE_LIST, 500);
    GR_Draw_Primitive_Begin(PRIMITIVE_TRIANGLE_LIST, int64_t(1) << 40);  // not a page entry: never read
    // Here -1 stands for no texture and passes without a report, so three calls leave two matching
    // lines.
    GR_Draw_Primitive_Begin(PRIMITIVE_TRIANGLE_LIST, -1);
    const auto& lines = reports.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("Illegal texture supplied.") != std::string::npos; }),
              2);
}

TEST_F(ShapeDrawTest, ColoursAreBuiltTakenApartAndMerged) {
    // Red is the lowest byte. Components are added without masking, so a red of 256 lands in
    // green. Hue runs from 0 to 255 for a full turn, which puts green at 255 / 3 = 85. Merging
    // rounds a half to the even number: 127.5 becomes 128, 0x80, and 382.5 becomes 382, of which
    // the low byte, 126, is kept.
    const RealAnswerCase cases[] = {
        {"rgb", "make_colour_rgb", {255, 0, 0}, 255},
        {"rgb spills into green", "make_colour_rgb", {256, 0, 0}, 256},
        {"rgb by the other name", "make_color_rgb", {1, 2, 3}, 1 + 2 * 256 + 3 * 65536},
        {"hsv white", "make_colour_hsv", {0, 0, 255}, 0xffffff},
        {"hsv hue 255 is red", "make_colour_hsv", {255, 255, 255}, 0x0000ff},
        {"hsv clamps", "make_color_hsv", {-5, 300, 300}, 0x0000ff},
        {"hue of green", "colour_get_hue", {0x00ff00}, 85},
        {"hue of grey", "colour_get_hue", {0x808080}, 0},
        {"saturation of grey", "colour_get_saturation", {0x808080}, 0},
        {"red ignores alpha", "colour_get_red", {double(0xff000012)}, 0x12},
        {"green", "color_get_green", {0x3400}, 0x34},
        {"blue", "colour_get_blue", {0x560000}, 0x56},
        {"merge halves to even", "merge_colour", {0, 0xffffff, 0.5}, 0x808080},
        {"merge past one wraps", "merge_color", {0, 0xffffff, 1.5}, double(382 & 0xff) * 0x010101},
    };
    for (const RealAnswerCase& c : cases) EXPECT_EQ(Real(c.name, c.args), c.expected) << c.what;
}

TEST_F(ShapeDrawTest, VectorAntiAliasingStartsOffWithAOnePixelFringe) {
    // A new object is checked instead of g_DrawState, which other tests may have changed.
    const DrawState fresh{};
    EXPECT_FALSE(fresh.swfAntiAliasing);
    EXPECT_EQ(fresh.swfAntiAliasLevel, 1.0f);
}

TEST_F(ShapeDrawTest, TheBuiltinsAreRegisteredWithTheirArgumentCounts) {
    // Both spellings of a name are listed where both exist, since each is registered as an entry
    // of its own and could have a wrong count by itself.
    const std::pair<const char*, int32_t> names[] = {
        {"draw_getpixel", 2}, {"draw_getpixel_ext", 2}, {"draw_get_color", 0}, {"draw_get_colour", 0},
        {"draw_get_alpha", 0}, {"draw_clear", 1}, {"draw_clear_alpha", 2}, {"draw_point", 2}, {"draw_line", 4},
        {"draw_line_width", 5}, {"draw_rectangle", 5}, {"draw_roundrect", 5}, {"draw_roundrect_ext", 7},
        {"draw_triangle", 7}, {"draw_circle", 4}, {"draw_ellipse", 5}, {"draw_arrow", 5}, {"draw_button", 5},
        {"draw_healthbar", 11}, {"draw_point_color", 3}, {"draw_point_colour", 3}, {"draw_line_color", 6},
        {"draw_line_colour", 6}, {"draw_line_width_color", 7}, {"draw_line_width_colour", 7},
        {"draw_rectangle_color", 9}, {"draw_rectangle_colour", 9}, {"draw_roundrect_color", 7},
        {"draw_roundrect_colour", 7}, {"draw_roundrect_color_ext", 9}, {"draw_roundrect_colour_ext", 9},
        {"draw_triangle_color", 10}, {"draw_triangle_colour", 10}, {"draw_circle_color", 6},
        {"draw_circle_colour", 6}, {"draw_ellipse_color", 7}, {"draw_ellipse_colour", 7},
        {"draw_get_circle_precision", 0}, {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2},
        {"draw_primitive_end", 0}, {"draw_vertex", 2}, {"draw_vertex_color", 4}, {"draw_vertex_colour", 4},
        {"draw_vertex_texture", 4}, {"draw_vertex_texture_color", 6}, {"draw_vertex_texture_colour", 6},
        {"shader_enable_corner_id", 1}, {"draw_enable_skeleton_blendmodes", 1},
        {"draw_get_enable_skeleton_blendmodes", 0}, {"draw_enable_swf_aa", 1}, {"draw_get_swf_aa_level", 0},
        {"draw_set_color", 1}, {"draw_set_colour", 1}, {"draw_set_alpha", 1},
        {"make_color_rgb", 3}, {"make_colour_rgb", 3}, {"make_color_hsv", 3}, {"make_colour_hsv", 3},
        {"color_get_red", 1}, {"colour_get_red", 1}, {"color_get_green", 1}, {"colour_get_green", 1},
        {"color_get_blue", 1}, {"colour_get_blue", 1}, {"color_get_hue", 1}, {"colour_get_hue", 1},
        {"color_get_saturation", 1}, {"colour_get_saturation", 1}, {"color_get_value", 1},
        {"colour_get_value", 1}, {"merge_color", 3}, {"merge_colour", 3},
    };
    for (const auto& [name, count] : names) {
        // The starting values match no entry in the list, so a lookup that leaves its outputs
        // unwritten cannot pass for a correct count.
        int32_t id = -1, registered = -99;
        const char* found = nullptr;
        BuiltinFunction function = nullptr;
        // The lookups are asserted, not just expected, because the id found here is needed for the
        // next call.
        ASSERT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        ASSERT_TRUE(Code_Function_Get(id, &found, &function, &registered));
        EXPECT_EQ(registered, count) << name;
    }
}

}  // namespace
