/*
 * Calls the matrix and light built-ins by name and compares their answers, their error reports and
 * the global state they leave. The fixture copies the matrix stack and both light tables before a
 * test and puts them back afterwards. Edge cases sit in one table: a case runs its preparing
 * calls, then a last call whose answer is checked along with the reports. Other tests follow the
 * stack to its limit, look at the device's copy of a light, and invert matrices directly without
 * the fixture.
 */
#include "GraphicsCalls.h"

#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/MatrixStack.h"
#include "graphics/device/StateManager.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/state/ScriptLights.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The matrix stack and both light tables are process-wide: each test starts from a cleared stack
// and gives the tables back as they were.
class MatrixLightBuiltinsTest : public GraphicsCalls {
protected:
    void SetUp() override {
        // The stack has to be copied before Clear, or TearDown would give back an empty one.
        savedStack_ = std::make_unique<ScriptMatrixStack>(g_MatrixStack);
        savedLights_ = g_ScriptLights;
        savedDeviceLights_ = g_DeviceLights;
        g_MatrixStack.Clear();
    }
    void TearDown() override {
        g_MatrixStack = *savedStack_;
        g_ScriptLights = savedLights_;
        g_DeviceLights = savedDeviceLights_;
    }

    // Matrices are sixteen numbers, row by row, and vertices are row vectors, so the offset stands
    // in the last row, in elements 12 to 14.
    static std::vector<double> Translation(double x, double y, double z) {
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }
    static std::vector<double> Identity() { return Translation(0, 0, 0); }

    std::unique_ptr<ScriptMatrixStack> savedStack_;
    ScriptLightTable savedLights_{};
    DeviceLightState savedDeviceLights_{};
};

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected) {
    // ASSERT leaves only this helper: a wrong size keeps the loop from reading past the shorter
    // vector, while the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6) << "element " << i;
}

TEST_F(MatrixLightBuiltinsTest, EveryNameIsRegisteredWithItsCount) {
    // A count of -1 stands for a number of arguments that may vary: matrix_stack_push works with
    // none or one, matrix_transform_vertex with a matrix and one or more coordinates.
    const Registration names[] = {
        {"matrix_get", 1}, {"matrix_set", 2}, {"matrix_build_identity", 0}, {"matrix_build", 9},
        {"matrix_build_lookat", 9}, {"matrix_build_projection_ortho", 4},
        {"matrix_build_projection_perspective", 4}, {"matrix_build_projection_perspective_fov", 4},
        {"matrix_multiply", 2}, {"matrix_transform_vertex", -1}, {"matrix_stack_push", -1},
        {"matrix_stack_pop", 0}, {"matrix_stack_set", 1}, {"matrix_stack_top", 0}, {"matrix_stack_clear", 0},
        {"matrix_stack_is_empty", 0}, {"draw_light_define_direction", 5}, {"draw_light_define_point", 6},
        {"draw_light_enable", 2}, {"draw_light_define_ambient", 1}, {"draw_light_get_ambient", 0},
        {"draw_light_get", 1}, {"draw_set_lighting", 1}, {"draw_get_lighting", 0},
    };
    EXPECT_EQ(std::size(names), 24u);
    ExpectRegisteredOnceInOrder(names);
}

// Calls made in order, then one whose answer is checked, and the one report expected.
struct EdgeCase {
    const char* what;
    // Their answers are dropped, but their reports count, since the capture covers them as well as
    // the last call.
    std::vector<NamedCall> calls;
    NamedCall last;
    std::vector<double> answer;  // empty: no answer
    const char* report;          // empty: none at all
};

TEST_F(MatrixLightBuiltinsTest, EdgeCasesByName) {
    const std::vector<double> translation = Translation(10, 20, 30);
    // Scales of 2, 3, 4 and an offset of 1, 2, 3 make the order of a product visible. Base times
    // translation ends in 1 + 10, 2 + 20, 3 + 30, while pushing translation onto base gives 10 * 2
    // + 1 = 21, 20 * 3 + 2 = 62 and 30 * 4 + 3 = 123.
    const std::vector<double> base = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1};
    const std::vector<double> shortMatrix(15, 1.0);
    // Light colours have red in the lowest byte and come back with the top byte set to 0xFF, so
    // 255 reads as 0xFF0000FF and 0x80FF8040 as 0xFFFF8040.
    const double kOpaqueRed = double(0xFF0000FFu);
    // draw_light_get answers the enabled flag, the kind (0 direction, 1 point), three numbers of
    // direction or position, the range (1 for a direction) and the colour. A direction is kept
    // negated and at length one: 3, 0, -4 has length 5 and reads back as -0.6, 0, 0.8.
    // matrix_transform_vertex answers a fourth number only when a fourth coordinate is passed, and
    // a 0 there cancels the offset. matrix_build takes degrees: 90 about z sends the point 1, 0, 0
    // to 0, -1, 0.
    const EdgeCase cases[] = {
        {"a translation", {}, {"matrix_build", {1.0, 2.0, 3.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0}},
         Translation(1, 2, 3), ""},
        {"a quarter turn about z", {}, {"matrix_build", {0.0, 0.0, 0.0, 0.0, 0.0, 90.0, 1.0, 1.0, 1.0}},
         {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, ""},
        {"scales scale the columns", {}, {"matrix_build", {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 2.0, 3.0, 4.0}},
         {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, ""},
        {"a build needs all nine", {}, {"matrix_build", {1.0, 2.0}}, {}, "Illegal argument count or type"},
        {"a point is moved", {}, {"matrix_transform_vertex", {translation, 1.0, 2.0, 3.0}}, {11, 22, 33}, ""},
        {"a direction is not moved", {}, {"matrix_transform_vertex", {translation, 1.0, 2.0, 3.0, 0.0}},
         {1, 2, 3, 0}, ""},
        {"arguments after the fifth are not read", {},
         {"matrix_transform_vertex", {translation, 1.0, 2.0, 3.0, 1.0, 99.0}}, {11, 22, 33, 1}, ""},
        {"left-out coordinates are zero", {}, {"matrix_transform_vertex", {translation, 1.0}}, {11, 20, 30}, ""},
        {"a short matrix is no matrix", {}, {"matrix_transform_vertex", {shortMatrix, 1.0, 2.0, 3.0}}, {},
         "Illegal matrix"},
        {"a vertex needs a matrix", {}, {"matrix_transform_vertex", {1.0, 2.0, 3.0, 4.0}}, {}, "Illegal argument type"},
        {"a product", {}, {"matrix_multiply", {base, translation}}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 11, 22, 33, 1}, ""},
        {"a product of one", {}, {"matrix_multiply", {base}}, {}, "Illegal argument count expected 2 got 1"},
        {"a product of a number", {}, {"matrix_multiply", {base, 1.0}}, {}, "Illegal argument type expected array"},
        {"a product of a short matrix", {}, {"matrix_multiply", {base, shortMatrix}}, {},
         "Illegal matrix expected array with 16 elements"},
        {"a flat perspective", {}, {"matrix_build_projection_perspective", {0.0, 10.0, 1.0, 100.0}}, {},
         "matrix_build_projection_perspective() - can't have width or height of zero"},
        {"a field of view of nothing", {}, {"matrix_build_projection_perspective_fov", {0.0, 1.0, 1.0, 100.0}}, {},
         "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero"},
        {"no fourth matrix", {}, {"matrix_get", {3.0}}, {}, "Illegal matrix type"},
        {"a set without its matrix", {}, {"matrix_set", {2.0}}, {}, "Illegal argument type, expecting matrix"},
        {"a set of a short matrix", {}, {"matrix_set", {2.0, shortMatrix}}, {}, "Illegal matrix"},
        {"a pushed matrix applies first", {{"matrix_stack_set", {base}}, {"matrix_stack_push", {translation}}},
         {"matrix_stack_top", {}}, {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 21, 62, 123, 1}, ""},
        {"a plain push copies the top", {{"matrix_stack_set", {base}}, {"matrix_stack_push", {}}},
         {"matrix_stack_top", {}}, base, ""},
        {"a bad push still raises the stack", {{"matrix_stack_push", {shortMatrix}}}, {"matrix_stack_is_empty", {}},
         {0}, "matrix_stack_push() - matrix not valid"},
        {"a push of a number", {{"matrix_stack_push", {1.0}}}, {"matrix_stack_is_empty", {}}, {0},
         "matrix_stack_push() - argument must be matrix"},
        {"a stack set needs a matrix", {}, {"matrix_stack_set", {1.0}}, {}, "matrix_stack_set() - expects matrix"},
        {"a stack set of a short matrix", {}, {"matrix_stack_set", {shortMatrix}}, {},
         "matrix_stack_set() - Illegal matrix"},
        {"a direction is stored towards the light",
         {{"draw_light_define_direction", {2.0, 0.0, 0.0, 1.0, 255.0}}}, {"draw_light_get", {2.0}},
         {0, 0, 0, 0, -1, 1, kOpaqueRed}, ""},
        {"a direction is normalised", {{"draw_light_define_direction", {0.0, 3.0, 0.0, -4.0, 0.0}}},
         {"draw_light_get", {0.0}}, {0, 0, -0.6, 0, 0.8, 1, double(0xFF000000u)}, ""},
        {"a zero direction stays zero", {{"draw_light_define_direction", {1.0, 0.0, 0.0, 0.0, 255.0}}},
         {"draw_light_get", {1.0}}, {0, 0, 0, 0, 0, 1, kOpaqueRed}, ""},
        {"a point light's range comes sixth",
         {{"draw_light_define_point", {3.0, 10.0, 20.0, 30.0, 400.0, double(0x80FF8040u)}},
          {"draw_light_enable", {3.0, 1.0}}},
         {"draw_light_get", {3.0}}, {1, 1, 10, 20, 30, 400, double(0xFFFF8040u)}, ""},
        {"light 8 does not exist", {}, {"draw_light_define_point", {8.0, 0.0, 0.0, 0.0, 1.0, 0.0}}, {},
         "Light index out of range - must be between 0 and 7 (inclusive)"},
        {"light -1 does not exist", {}, {"draw_light_enable", {-1.0, 1.0}}, {},
         "Light index out of range - must be between 0 and 7 (inclusive)"},
        {"a light by index", {}, {"draw_light_get", {}}, {},
         "draw_light_get() - wrong number of arguments - should take light index"},
        {"no ninth light", {}, {"draw_light_get", {8.0}}, {}, "draw_light_get() - light index out of range"},
        {"the ambient word as given", {{"draw_light_define_ambient", {double(0x00102030)}}},
         {"draw_light_get_ambient", {}}, {double(0x00102030)}, ""},
        {"lighting on", {{"draw_set_lighting", {1.0}}}, {"draw_get_lighting", {}}, {1}, ""},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the stack is cleared between cases. Light settings carry over, so a light case that
        // expects an answer first defines the light, ambient colour or lighting flag it reads.
        g_MatrixStack.Clear();
        ReportCapture capture;
        for (const NamedCall& call : c.calls) Call(call);
        const std::vector<double> answer = Numbers(Call(c.last));
        // An empty list stands for a call that gave nothing back, as the refused ones do. An
        // answer of zero is a list with one element, so the two cannot be confused.
        if (c.answer.empty()) {
            EXPECT_TRUE(answer.empty()) << answer.size() << " numbers";
        } else {
            ExpectNear(answer, c.answer);
        }
        if (*c.report == 0) {
            EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
        } else {
            // Comparing the whole list also catches a second report. The prefix and the newline
            // are added here, so the table holds the bare message.
            EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + c.report + "\n"});
        }
    }
}

TEST_F(MatrixLightBuiltinsTest, FiftyPushesFitAndPoppingBelowTheBaseResetsIt) {
    const std::vector<double> base = Translation(5, 6, 7);
    // At depth 0 this sets the base matrix itself, the one the pops further down come back to.
    Call("matrix_stack_set", {base});
    ReportCapture capture;
    for (int i = 0; i < 50; ++i) Call("matrix_stack_push", {Translation(1, 0, 0)});
    EXPECT_TRUE(capture.Lines().empty());
    // Fifty steps of 1 along x on top of the base give 5 + 50 = 55, while y and z stay as they
    // were.
    ExpectNear(Numbers("matrix_stack_top", {}), Translation(55, 6, 7));
    Call("matrix_stack_push", {});
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: matrix_stack_push() - stack is full\n"});
    // The refused push leaves the depth alone, so exactly fifty pops lead back to the base.
    EXPECT_EQ(g_MatrixStack.depth, 50);
    for (int i = 0; i < 50; ++i) Call("matrix_stack_pop", {});
    EXPECT_EQ(Numbers("matrix_stack_is_empty", {}), std::vector<double>{1});
    ExpectNear(Numbers("matrix_stack_top", {}), base);
    // With nothing left to remove, this pop puts the identity in place of the base.
    Call("matrix_stack_pop", {});
    ExpectNear(Numbers("matrix_stack_top", {}), Identity());
    EXPECT_EQ(capture.Lines().size(), 1u) << "popping below the base is no error";
    Call("matrix_stack_push", {base});
    Call("matrix_stack_clear", {});
    EXPECT_EQ(Numbers("matrix_stack_is_empty", {}), std::vector<double>{1});
    ExpectNear(Numbers("matrix_stack_top", {}), Identity());
}

TEST_F(MatrixLightBuiltinsTest, TheDeviceGetsTheDirectionAsGivenNormalised) {
    Call("draw_light_define_direction", {0.0, 0.0, 0.0, 1.0, double(0x00FF00)});
    // The device keeps the direction as passed, the script table its opposite. The colour 0x00FF00
    // is full green, and its alpha is filled in as 1.
    const DeviceLight& light = g_DeviceLights.lights[0];
    EXPECT_EQ(light.kind, 0);
    EXPECT_EQ((std::vector<float>(light.vector, light.vector + 3)), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ((std::vector<float>(light.colour, light.colour + 4)), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ((std::vector<float>(g_ScriptLights.direction[0], g_ScriptLights.direction[0] + 4)),
              (std::vector<float>{0, 0, -1, 1}));
    // A zero vector has no length to divide by, so it must come through as zeros and not as NaN.
    Call("draw_light_define_direction", {1.0, 0.0, 0.0, 0.0, 0.0});
    EXPECT_EQ((std::vector<float>(g_DeviceLights.lights[1].vector, g_DeviceLights.lights[1].vector + 3)),
              (std::vector<float>{0, 0, 0}));
    Call("draw_light_enable", {0.0, 1.0});
    EXPECT_TRUE(g_DeviceLights.lights[0].enabled);
    Call("draw_light_define_ambient", {double(0x000000FF)});
    EXPECT_EQ((std::vector<float>(g_DeviceLights.ambient, g_DeviceLights.ambient + 3)), (std::vector<float>{1, 0, 0}));
    Call("draw_set_lighting", {1.0});
    // The lighting flag shows up as render state 21. This fixture's TearDown does not restore that
    // state; the second call leaves it at 0.
    EXPECT_EQ(g_RenderStates.GetRenderState(21), 1u);
    Call("draw_set_lighting", {0.0});
    EXPECT_EQ(g_RenderStates.GetRenderState(21), 0u);
}

// Nothing in the test program defines the ambient colour without giving the old one back.
TEST_F(MatrixLightBuiltinsTest, TheAmbientColourStartsOpaqueWhite) {
    // The number is 0xFFFFFFFF, each byte at 255; a double holds any 32-bit value exactly.
    EXPECT_EQ(Numbers("draw_light_get_ambient", {}), std::vector<double>{4294967295.0});
}

TEST(MatrixInverseTest, ASingularMatrixIsLeftAsItWas) {
    // The second row is all zeros, so the determinant is 0 and there is no inverse.
    float m[16] = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 9, 1, 2, 3};
    float copy[16];
    std::memcpy(copy, m, sizeof m);
    EXPECT_FALSE(GR_Matrix_Inverse(m));
    EXPECT_EQ(std::memcmp(m, copy, sizeof m), 0);
    // The cameras still see the identity for a matrix without an inverse.
    float out[16], identity[16];
    GR_Matrix_Inverse_Or_Identity(out, copy);
    GR_Matrix_Identity(identity);
    EXPECT_EQ(std::memcmp(out, identity, sizeof out), 0);

    // The determinant here is 2 * 4 * 8 = 64, so an inverse exists. GR_Matrix_Inverse works in
    // place, which is why it gets a copy and the original stays for the product.
    float a[16] = {2, 0, 0, 0, 0, 4, 1, 0, 0, 0, 8, 0, 3, 5, 7, 1}, inverse[16], product[16];
    std::memcpy(inverse, a, sizeof a);
    EXPECT_TRUE(GR_Matrix_Inverse(inverse));
    GR_Matrix_Multiply(product, a, inverse);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], identity[i], 1e-6) << i;
}

}  // namespace
