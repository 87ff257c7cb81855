/*
 * Calls the gpu_* state builtins and the two flush builtins by name, and checks their answers,
 * their console reports and the states they leave in the process-wide g_RenderStates. The fixture
 * puts that manager into its default states before a test and copies the earlier one back
 * afterwards, so a test may change states freely. Snapshot flattens the wanted render and sampler
 * states into one list, which lets a test compare them together after a refused call, a map round
 * trip or a push and pop. Tables drive the broad checks, with a row holding the calls, the numbers
 * expected back and the exact report text.
 */
#include "GraphicsCalls.h"

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "graphics/state/GpuStateBuiltins.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

// Starts every test from the default states with an empty stack, and gives the process-wide
// manager back as it was.
class GpuStateBuiltinsTest : public GraphicsCalls {
protected:
    // The copy must be taken before SetDefaults, or TearDown would hand back the defaults instead
    // of the states found here. The builtins are already registered at this point, by the
    // constructor of the GraphicsCaller base.
    void SetUp() override {
        saved_ = std::make_unique<RenderStateManager>(g_RenderStates);
        g_RenderStates.SetDefaults();
        // The stack depth is cleared by hand, so that a push in a test starts from the bottom of
        // the stack.
        g_RenderStates.depth = 0;
    }
    // Assigns the whole manager, so pushed entries and changed states of a test do not reach the
    // next one. It needs the copy made in SetUp.
    void TearDown() override {
        g_RenderStates = *saved_;
    }

    // Every wanted state, render states first.
    static std::vector<uint32_t> Snapshot() {
        // Fixes the layout that the sampler key test indexes into: render state s is at s, and
        // sampler kind k of stage t is at kRenderStates + t * kSamplerKinds + k.
        std::vector<uint32_t> words(g_RenderStates.wantRender, g_RenderStates.wantRender + kRenderStates);
        words.insert(words.end(), g_RenderStates.wantSampler, g_RenderStates.wantSampler + kSamplerStates);
        return words;
    }

    // Matches a whole captured line, so the text passed in must carry its prefix and its closing
    // newline.
    static bool Has(const ReportCapture& capture, const std::string& line) {
        return std::find(capture.Lines().begin(), capture.Lines().end(), line) != capture.Lines().end();
    }

    // Empty until SetUp runs, since the copy has to be made at the start of the test and not when
    // the fixture is built.
    std::unique_ptr<RenderStateManager> saved_;
};

// The count beside a name is the number of arguments it is registered with, and -1 stands for a
// builtin that checks the count itself. Both spellings of a name, such as texfilter and
// tex_filter, have rows of their own. The rows are compared in order, so a new builtin belongs at
// its place in the registration order.
TEST_F(GpuStateBuiltinsTest, EveryNameIsRegisteredWithItsCount) {
    // The getters take no arguments (`_ext`: the stage); the array forms take a choice of counts.
    const Registration names[] = {
        {"gpu_get_alphatestenable", 0}, {"gpu_get_alphatestref", 0}, {"gpu_get_blendenable", 0},
        {"gpu_get_blendmode", 0}, {"gpu_get_blendmode_src", 0}, {"gpu_get_blendmode_dest", 0},
        {"gpu_get_blendmode_srcalpha", 0}, {"gpu_get_blendmode_destalpha", 0}, {"gpu_get_blendmode_ext", 0},
        {"gpu_get_blendmode_ext_sepalpha", 0}, {"gpu_get_colorwriteenable", 0}, {"gpu_get_colourwriteenable", 0},
        {"gpu_get_cullmode", 0}, {"gpu_get_fog", 0}, {"gpu_get_zfunc", 0}, {"gpu_get_ztestenable", 0},
        {"gpu_get_zwriteenable", 0}, {"gpu_get_texfilter", 0}, {"gpu_get_tex_filter", 0},
        {"gpu_get_texfilter_ext", 1}, {"gpu_get_tex_filter_ext", 1}, {"gpu_get_texrepeat", 0},
        {"gpu_get_tex_repeat", 0}, {"gpu_get_texrepeat_ext", 1}, {"gpu_get_tex_repeat_ext", 1},
        {"gpu_get_tex_max_aniso", 0}, {"gpu_get_tex_max_aniso_ext", 1}, {"gpu_get_tex_max_mip", 0},
        {"gpu_get_tex_max_mip_ext", 1}, {"gpu_get_tex_min_mip", 0}, {"gpu_get_tex_min_mip_ext", 1},
        {"gpu_get_tex_mip_bias", 0}, {"gpu_get_tex_mip_bias_ext", 1}, {"gpu_get_tex_mip_enable", 0},
        {"gpu_get_tex_mip_enable_ext", 1}, {"gpu_get_tex_mip_filter", 0}, {"gpu_get_tex_mip_filter_ext", 1},
        {"gpu_set_alphatestenable", 1}, {"gpu_set_alphatestref", 1}, {"gpu_set_blendenable", 1},
        {"gpu_set_blendmode", 1}, {"gpu_set_blendmode_ext", -1}, {"gpu_set_blendmode_ext_sepalpha", -1},
        {"gpu_set_colorwriteenable", -1}, {"gpu_set_colourwriteenable", -1}, {"gpu_set_cullmode", 1},
        {"gpu_set_fog", -1}, {"gpu_set_zfunc", 1}, {"gpu_set_ztestenable", 1}, {"gpu_set_zwriteenable", 1},
        {"gpu_set_texfilter", 1}, {"gpu_set_tex_filter", 1}, {"gpu_set_texfilter_ext", 2},
        {"gpu_set_tex_filter_ext", 2}, {"gpu_set_texrepeat", 1}, {"gpu_set_tex_repeat", 1},
        {"gpu_set_texrepeat_ext", 2}, {"gpu_set_tex_repeat_ext", 2}, {"gpu_set_tex_max_aniso", 1},
        {"gpu_set_tex_max_aniso_ext", 2}, {"gpu_set_tex_max_mip", 1}, {"gpu_set_tex_max_mip_ext", 2},
        {"gpu_set_tex_min_mip", 1}, {"gpu_set_tex_min_mip_ext", 2}, {"gpu_set_tex_mip_bias", 1},
        {"gpu_set_tex_mip_bias_ext", 2}, {"gpu_set_tex_mip_enable", 1}, {"gpu_set_tex_mip_enable_ext", 2},
        {"gpu_set_tex_mip_filter", 1}, {"gpu_set_tex_mip_filter_ext", 2}, {"gpu_push_state", 0},
        {"gpu_pop_state", 0}, {"gpu_get_state", 0}, {"gpu_set_state", 1}, {"draw_flush", 0},
        {"draw_texture_flush", 0},
    };
    // Pins the size of the table itself, so adding or removing a row also means changing this
    // number.
    EXPECT_EQ(std::size(names), 76u);
    ExpectRegisteredOnceInOrder(names);
}

// Calls made in order, then a getter whose answer is checked, and the one report expected.
struct EdgeCase {
    // Shown through SCOPED_TRACE when a check of the row fails.
    const char* what;
    // Run in order before the getter. An empty list makes the row test the getter on the default
    // states.
    std::vector<NamedCall> calls;
    // Often another builtin than the setter's twin, such as the sepalpha getter after a plain
    // blend mode, because it shows more of what was stored.
    NamedCall getter;
    // In the form Numbers gives: one element for a single real answer, several for an array.
    std::vector<double> answer;
    std::string report;  // a line of the console; empty: none at all
};

TEST_F(GpuStateBuiltinsTest, EdgeCasesByName) {
    const std::vector<double> none;
    // Some rows first move a state away from its default, because the result would otherwise prove
    // nothing. Mode 7 must give 5, 6, 5, 6, which are also the default factors, so the factors are
    // set to 1, 1 beforehand; likewise anisotropy goes to 1 before 16 is tried. In the fog row the
    // colour 0xAB123456 comes back as 0xFF123456, its top byte replaced, and the second call with
    // fog off leaves colour 0xFF123456 and range 10 to 20 as they were.
    const EdgeCase cases[] = {
        {"an unknown blend mode is normal",
         {{"gpu_set_blendmode_ext", {1.0, 1.0}}, {"gpu_set_blendmode", {7.0}}},
         {"gpu_get_blendmode_ext_sepalpha", {}}, {5, 6, 5, 6}, ""},
        {"a longer array gives its first two factors",
         {{"gpu_set_blendmode_ext", {std::vector<double>{2, 3, 9}}}},
         {"gpu_get_blendmode_ext_sepalpha", {}}, {2, 3, 2, 3}, ""},
        {"separate alpha factors need exactly four",
         {{"gpu_set_blendmode_ext_sepalpha", {std::vector<double>{1, 2, 3}}}},
         {"gpu_get_blendmode_ext_sepalpha", {}}, {5, 6, 5, 6},
         "ERROR!!! :: gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)\n"},
        {"separate alpha from an array",
         {{"gpu_set_blendmode_ext_sepalpha", {std::vector<double>{1, 2, 3, 4}}}},
         {"gpu_get_blendmode_ext_sepalpha", {}}, {1, 2, 3, 4}, ""},
        {"fog off keeps its colour and range",
         {{"gpu_set_fog", {1.0, double(0xAB123456), 10.0, 20.0}}, {"gpu_set_fog", {0.0, 255.0, 1.0, 2.0}}},
         {"gpu_get_fog", {}}, {0, double(0xFF123456u), 10, 20}, ""},
        {"fog from an array",
         {{"gpu_set_fog", {std::vector<double>{1, 255, 0.5, 8}}}},
         {"gpu_get_fog", {}}, {1, double(0xFF0000FFu), 0.5, 8}, ""},
        {"stage 8 has no filter", {}, {"gpu_get_texfilter_ext", {8.0}}, {0}, ""},
        {"stage 9 has no anisotropy", {}, {"gpu_get_tex_max_aniso_ext", {9.0}}, {-1}, ""},
        {"anisotropy 0 is refused on the console",
         {{"gpu_set_tex_max_aniso", {4.0}}, {"gpu_set_tex_max_aniso", {0.0}}},
         {"gpu_get_tex_max_aniso_ext", {7.0}}, {4},
         "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"},
        {"anisotropy is checked before the stage",
         {{"gpu_set_tex_max_aniso_ext", {9.0, 17.0}}},
         {"gpu_get_tex_max_aniso", {}}, {16},
         "gpu_set_tex_max_aniso() - value must be between 1 and 16\n"},
        {"anisotropy 16 is taken",
         {{"gpu_set_tex_max_aniso", {1.0}}, {"gpu_set_tex_max_aniso_ext", {2.0, 16.0}}},
         {"gpu_get_tex_max_aniso_ext", {2.0}}, {16}, ""},
        {"separate alpha factors are no blend mode",
         {{"gpu_set_blendmode_ext_sepalpha", {5.0, 6.0, 2.0, 1.0}}}, {"gpu_get_blendmode", {}}, {-1}, ""},
        {"one blend mode back from its factors",
         {{"gpu_set_blendmode", {3.0}}}, {"gpu_get_blendmode", {}}, {3}, ""},
        {"colour write red and blue", {{"gpu_set_colourwriteenable", {1.0, 0.0, 1.0, 0.0}}},
         {"gpu_get_colorwriteenable", {}}, {1, 0, 1, 0}, ""},
        {"filtering on one stage", {{"gpu_set_texfilter_ext", {3.0, 1.0}}}, {"gpu_get_tex_filter_ext", {3.0}}, {1}, ""},
        {"repeat off everywhere", {{"gpu_set_tex_repeat", {0.0}}}, {"gpu_get_texrepeat_ext", {6.0}}, {0}, ""},
        {"mip levels are floats", {{"gpu_set_tex_max_mip_ext", {5.0, 2.5}}}, {"gpu_get_tex_max_mip_ext", {5.0}}, {2.5}, ""},
        {"the blend switch keeps its number", {{"gpu_set_blendenable", {3.0}}}, {"gpu_get_blendenable", {}}, {1}, ""},
        {"the alpha reference is not clamped", {{"gpu_set_alphatestref", {300.0}}}, {"gpu_get_alphatestref", {}}, {300}, ""},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once for the whole table, so each row needs its own reset; without it a row
        // would start from the states of the row before.
        g_RenderStates.SetDefaults();
        // A fresh capture for the row, opened before the calls. It also covers the getter, so a
        // getter that reports something fails a row that expects silence.
        ReportCapture capture;
        for (const NamedCall& call : c.calls) Call(call);
        EXPECT_EQ(Numbers(Call(c.getter)), c.answer);
        if (c.report.empty()) {
            // The streamed text is evaluated only if the check fails, which means there is at
            // least one line, so front() has something to return.
            EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
        } else {
            // Here the check can fail with no line captured at all, hence the test for empty
            // before front(). Further lines beside the expected one are tolerated.
            EXPECT_TRUE(Has(capture, c.report)) << (capture.Lines().empty() ? "" : capture.Lines().front());
        }
    }
    // The mask itself, and what blend mode 7 leaves in the separate-alpha switch.
    Call("gpu_set_colorwriteenable", {1.0, 0.0, 1.0, 0.0});
    // The four switches are packed into bits in the order red, green, blue, alpha: 1, 0, 1, 0
    // gives 1 + 4 = 5.
    EXPECT_EQ(g_RenderStates.GetRenderState(24), 5u);
    Call("gpu_set_blendmode_ext_sepalpha", {5.0, 6.0, 2.0, 1.0});
    // The source and destination pairs differ (5, 6 against 2, 1), and state 33 is then on.
    EXPECT_EQ(g_RenderStates.GetRenderState(33), 1u);
    Call("gpu_set_blendmode", {7.0});
    // The fallback for an unknown mode must also switch separate alpha off again; otherwise the
    // alpha factors 2, 1 of the call before would stay in use.
    EXPECT_EQ(g_RenderStates.GetRenderState(33), 0u);
}

// Each wrong count is reported with the builtin's own text, answers the preset and changes nothing.
TEST_F(GpuStateBuiltinsTest, WrongCountsReportTheirOwnTexts) {
    // A builtin name, a wrong number of arguments for it, the report body without prefix and
    // newline, and the number it answers.
    struct Case {
        const char* name;
        int argc;
        const char* text;
        double preset;
    };
    // The texts are compared exactly, and several name another spelling than the builtin called:
    // gpu_get_tex_filter reports as gpu_get_texfilter(), and gpu_get_colourwriteenable as
    // gpu_get_colorwriteenable_r(). Four texts hold a form feed character between "true" and
    // "alse". The preset is mostly 0 or -1 by builtin, so it cannot be derived from the name
    // alone.
    const Case cases[] = {
        {"gpu_get_alphatestenable", 1, "gpu_get_alphatestenable() - shouldn't take any arguments", 0},
        {"gpu_get_alphatestref", 1, "gpu_get_alphatestref() - shouldn't take any arguments", 0},
        {"gpu_get_blendenable", 1, "gpu_get_blendenable() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode", 1, "gpu_get_blendmode() - shouldn't take any arguments", -1},
        {"gpu_get_blendmode_src", 1, "gpu_get_blendmode_src() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode_dest", 1, "gpu_get_blendmode_dest() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode_srcalpha", 1, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode_destalpha", 1, "gpu_get_blendmode_destalpha() - shouldn't take any arguments", 0},
        {"gpu_get_blendmode_ext", 1, "gpu_get_blendmode_ext() - shouldn't take any arguments", -1},
        {"gpu_get_blendmode_ext_sepalpha", 1, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments", -1},
        {"gpu_get_colourwriteenable", 1, "gpu_get_colorwriteenable_r() - shouldn't take any arguments", 0},
        {"gpu_get_cullmode", 1, "gpu_get_cullmode() - shouldn't take any arguments", 0},
        {"gpu_get_zfunc", 1, "gpu_get_zfunc() - shouldn't take any arguments", 0},
        {"gpu_get_ztestenable", 1, "gpu_get_ztestenable() - shouldn't take any arguments", 0},
        {"gpu_get_zwriteenable", 1, "gpu_get_zwriteenable() - shouldn't take any arguments", 0},
        {"gpu_get_tex_filter", 1, "gpu_get_texfilter() - shouldn't take any arguments", 0},
        {"gpu_get_texfilter_ext", 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index", 0},
        {"gpu_get_texrepeat", 1, "gpu_get_texrepeat() - shouldn't take any arguments", 0},
        {"gpu_get_tex_repeat_ext", 2, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index", 0},
        {"gpu_get_tex_max_aniso", 1, "gpu_get_texmaxaniso() - shouldn't take any parameters", -1},
        {"gpu_get_tex_max_aniso_ext", 0, "gpu_get_texmaxaniso_ext() - should take stage index", -1},
        {"gpu_get_tex_max_mip", 1, "gpu_get_texmaxmip() - shouldn't take any parameters", -1},
        {"gpu_get_tex_max_mip_ext", 0, "gpu_get_texmaxmip_ext() - should take stage index", -1},
        {"gpu_get_tex_min_mip", 1, "gpu_get_texminmip() - shouldn't take any parameters", -1},
        {"gpu_get_tex_min_mip_ext", 0, "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index", -1},
        {"gpu_get_tex_mip_bias", 1, "gpu_get_texmipbias() - shouldn't take any parameters", -1},
        {"gpu_get_tex_mip_bias_ext", 0, "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index", -1},
        {"gpu_get_tex_mip_enable", 1, "gpu_get_texmipenable() - shouldn't take any parameters", -1},
        {"gpu_get_tex_mip_enable_ext", 0, "gpu_get_texmipenable_ext() - should take stage index", -1},
        {"gpu_get_tex_mip_filter", 1, "gpu_get_texmipfilter() - shouldn't take any arguments", -1},
        {"gpu_get_tex_mip_filter_ext", 0, "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index", -1},
        {"gpu_set_alphatestenable", 0, "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\f"
                                       "alse parameter)", -1},
        {"gpu_set_alphatestref", 2, "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)", -1},
        {"gpu_set_blendenable", 0, "gpu_set_blendenable() - wrong number of parameters (takes a single true\f"
                                   "alse parameter)", -1},
        {"gpu_set_blendmode", 0, "gpu_set_blendmode() - should be passed a single parameter", -1},
        {"gpu_set_blendmode_ext", 3, "gpu_set_blendmode_ext() - should be passed two parameters", -1},
        {"gpu_set_blendmode_ext_sepalpha", 2, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters", -1},
        {"gpu_set_colorwriteenable", 3, "gpu_set_colourwriteenable() - should be passed four parameters", -1},
        {"gpu_set_cullmode", 0, "gpu_set_cullmode() - should be passed a single parameter", -1},
        {"gpu_set_fog", 0, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))", -1},
        {"gpu_set_zfunc", 2, "gpu_set_zfunc() - should be passed a single parameter", -1},
        {"gpu_set_ztestenable", 0, "gpu_set_ztestenable() - wrong number of parameters (takes a single true\f"
                                   "alse parameter)", -1},
        {"gpu_set_zwriteenable", 2, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\f"
                                    "alse parameter)", -1},
        {"gpu_set_texfilter", 0, "gpu_set_texfilter() - should be passed a single parameter", -1},
        {"gpu_set_tex_filter_ext", 1, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)", -1},
        {"gpu_set_tex_repeat", 2, "gpu_set_texrepeat() - should be passed a single parameter", -1},
        {"gpu_set_texrepeat_ext", 3, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)", -1},
        {"gpu_set_tex_max_aniso", 0, "gpu_set_texmaxaniso() - should be passed a single parameter", -1},
        {"gpu_set_tex_max_aniso_ext", 1, "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)", -1},
        {"gpu_set_tex_max_mip", 0, "gpu_set_texmaxmip() - should be passed a single parameter", -1},
        {"gpu_set_tex_max_mip_ext", 1, "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)", -1},
        {"gpu_set_tex_min_mip", 0, "gpu_set_texminmip() - should be passed a single parameter", -1},
        {"gpu_set_tex_min_mip_ext", 1, "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)", -1},
        {"gpu_set_tex_mip_bias", 0, "gpu_set_texmipbias() - should be passed a single parameter", -1},
        {"gpu_set_tex_mip_bias_ext", 1, "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)", -1},
        {"gpu_set_tex_mip_enable", 0, "gpu_set_texmipenable() - should be passed a single parameter", -1},
        {"gpu_set_tex_mip_enable_ext", 1, "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)", -1},
        {"gpu_set_tex_mip_filter", 0, "gpu_set_texmipfilter() - should be passed a single parameter", -1},
        {"gpu_set_tex_mip_filter_ext", 1, "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)", -1},
        {"gpu_set_state", 0, "gpu_set_state() - wrong number of arguments - should take ds_map", -1},
    };
    // Counts the rows with a form feed, as a check on the table's own strings.
    int formFeeds = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The comparison gives a bool, so a row adds 0 or 1 however often the character occurs in
        // it.
        formFeeds += std::strchr(c.text, '\f') != nullptr;
        // Taken anew for each row, right before the call, so a change is blamed on the builtin
        // that made it.
        const std::vector<uint32_t> before = Snapshot();
        ReportCapture capture;
        // Arguments that would change a state were they taken.
        const std::vector<CallArg> args(size_t(c.argc), CallArg{3.0});
        // One number is expected even from builtins that normally answer an array:
        // gpu_get_blendmode_ext gives just -1 here.
        EXPECT_EQ(Numbers(Call(c.name, args)), std::vector<double>{c.preset});
        // Stops the test if the count is off, because the next check reads the first line without
        // looking.
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0], std::string("ERROR!!! :: ") + c.text + "\n");
        EXPECT_EQ(Snapshot(), before);
    }
    // The rows are alphatestenable, blendenable, ztestenable and zwriteenable. If an editor or a
    // rewrite turned the escape into plain letters, this total would drop.
    EXPECT_EQ(formFeeds, 4);
    // The array forms' own texts.
    const std::pair<const char*, const char*> arrays[] = {
        {"gpu_set_blendmode_ext", "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_colourwriteenable", "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_fog", "gpu_set_fog() - invalid array (must be 4 values)"},
    };
    // With a single argument these builtins expect an array. An array that is too short and a
    // plain number in its place must give the same text, so two identical lines are captured per
    // name.
    for (const auto& [name, text] : arrays) {
        ReportCapture capture;
        Call(name, {std::vector<double>{1}});
        Call(name, {1.0});
        EXPECT_EQ(capture.Lines(), std::vector<std::string>(2, std::string("ERROR!!! :: ") + text + "\n")) << name;
    }
}

// Sets every state the map carries to a value of its own, different for each seed.
void Scramble(uint32_t seed) {
    // These are the 18 render states the map carries, by index. A state added to the map needs an
    // entry here as well, or the round trip test would not notice when it is lost.
    const int32_t renderStates[] = {12, 1, 9, 4, 13, 15, 17, 18, 8, 6, 7, 34, 35, 33, 24, 5, 10, 11};
    // Seed and index both go into the value: state 12 becomes 112 for seed 1 and 212 for seed 2,
    // so a swapped pair of states or a missed restore shows up.
    for (int32_t state : renderStates) g_RenderStates.SetRenderState(state, seed * 100 + uint32_t(state));
    // The same scheme for samplers: seed 1, stage 3, kind 6 gives 1036.
    for (int32_t stage = 0; stage < kTextureStages; ++stage)
        for (int32_t kind = 0; kind < kSamplerKinds; ++kind)
            g_RenderStates.SetSamplerState(stage, kind, seed * 1000 + uint32_t(stage * 10 + kind));
    // The float states hold floats, as they travel through the map as numbers.
    for (int32_t state : {17, 18}) g_RenderStates.SetRenderState(state, std::bit_cast<uint32_t>(float(seed) + 0.25f * float(state)));
    // Has to run after the integer loops, whose words it overwrites for kinds 5, 6 and 7. Seed 1,
    // stage 3, kind 6 gives 2.5 + 9 = 11.5, stored as the bits of the float; within a kind every
    // stage gets a different value.
    for (int32_t stage = 0; stage < kTextureStages; ++stage)
        for (int32_t kind : {5, 6, 7}) g_RenderStates.SetSamplerState(stage, kind, std::bit_cast<uint32_t>(float(seed) * 2.5f + float(stage + kind)));
}

TEST_F(GpuStateBuiltinsTest, AnExportedMapRestoresEveryStateOfEveryStage) {
    // Fills the states with recognisable values, so that the export cannot pass by carrying
    // defaults.
    Scramble(1);
    // The fog colour is a full 32-bit word: it must come back unclamped.
    g_RenderStates.SetRenderState(15, 0xFF8040C0u);
    // Taken after the fog colour is set, as this is the list the import has to reproduce.
    const std::vector<uint32_t> exported = Snapshot();
    // The builtin answers the map's handle as a real. The map stays alive until the test destroys
    // it.
    const int32_t handle = int32_t(Numbers("gpu_get_state", {}).at(0));
    const CDS_Map* map = DS_GetMap(handle);
    ASSERT_NE(map, nullptr);
    // The 18 render states of Scramble leave 80 entries for the samplers of the texture stages.
    EXPECT_EQ(map->Size(), 98);
    std::set<std::string> keys;
    // Reads each key as a string without checking its kind, which holds for a map made by
    // gpu_get_state.
    map->ForEachEntry([&](const DS_MapEntry* entry) { keys.insert(entry->key.str->text); });
    // A sample of names. Sampler keys end in their stage number, so magfilter0 belongs to the
    // first stage and mipenable7 to stage 7.
    for (const char* key : {"blendenable", "fogcolor", "alphatestfunc", "magfilter0", "mipenable7", "maxmip3", "mipmip5"})
        EXPECT_EQ(keys.count(key), 1u) << key;
    RValue key;
    Value_InitString(&key, "fogcolor");
    // 0xFF8040C0 is 4286595264, beyond the range of a signed 32-bit number but exact in a double.
    // A detour through int32_t would make it negative or clamp it.
    EXPECT_EQ(map->Find(&key)->value.real, double(0xFF8040C0u));
    Value_Free(&key);

    // Gives the carried states other values, so that the import has real work to do.
    Scramble(2);
    // Guards the test itself: if the second scramble changed nothing, the comparison after the
    // import would be worthless.
    EXPECT_NE(Snapshot(), exported);
    // The setter answers -1 on success too, so only the snapshot tells whether the import worked.
    EXPECT_EQ(Numbers("gpu_set_state", {double(handle)}), std::vector<double>{-1});
    EXPECT_EQ(Snapshot(), exported);
    DS_DestroyMapByIndex(handle);

    ReportCapture capture;
    // The handle now refers to a destroyed map, which must be reported and not followed.
    Call("gpu_set_state", {double(handle)});
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: gpu_set_state() - ds_map index is invalid\n"});
}

TEST_F(GpuStateBuiltinsTest, SamplerKeysNameTheirStageByTheDigitsThatFollow) {
    // The keys cover a valid stage (3), no digits, a stage out of range (9), two numbers too large
    // for 32 bits, and letters where digits are expected. Six entries are announced and six
    // follow; a null pointer closes each of them.
    const int32_t handle = DS_CreateMapFromPairs(6, "maxmip3", 3.0, nullptr, "maxmip", 10.0, nullptr, "maxmip9", 9.0,
                                                 nullptr, "maxmip99999999999", 99.0, nullptr, "maxmip4294967297",
                                                 42.0, nullptr, "maxmipmum", 5.0, nullptr);
    CDS_Map* map = DS_GetMap(handle);
    ASSERT_NE(map, nullptr);
    RValue number, value;
    Value_InitReal(&number, 6);
    Value_InitReal(&value, 77);
    // The numeric key 6 equals the sampler kind under test, yet 77 must not turn up in any state.
    // The import has to check a key's kind before reading it as text.
    map->Set(&number, &value);  // a key that is no string
    const std::vector<uint32_t> before = Snapshot();
    Call("gpu_set_state", {double(handle)});
    std::vector<uint32_t> expected = before;
    // Stage 0 takes both "maxmip" and "maxmipmum" (no digits); which one is last follows the map's order.
    const float stage0 = std::bit_cast<float>(g_RenderStates.GetSamplerState(0, 6));
    EXPECT_TRUE(stage0 == 10.0f || stage0 == 5.0f) << stage0;
    // Either value was accepted above, so the expected list takes over whatever stage 0 holds. The
    // remaining states are still compared strictly.
    expected[kRenderStates + 0 * kSamplerKinds + 6] = g_RenderStates.GetSamplerState(0, 6);
    // The digit 3 in maxmip3 selects stage 3, which must hold 3.0 as float bits.
    expected[kRenderStates + 3 * kSamplerKinds + 6] = std::bit_cast<uint32_t>(3.0f);
    // Digits past 32 bits name no stage: 4294967297 does not wrap round to stage 1.
    EXPECT_EQ(Snapshot(), expected);
    DS_DestroyMapByIndex(handle);
}

TEST_F(GpuStateBuiltinsTest, PopRestoresWhatPushSaved) {
    // Moves away from the default blend mode before the push, so a pop that merely reset to
    // defaults would fail.
    Call("gpu_set_blendmode", {1.0});
    Call("gpu_push_state", {});
    const std::vector<uint32_t> pushed = Snapshot();
    // Changes blending and fog, which are render states, as well as filtering, which is a sampler
    // state, so both parts of the snapshot have something to restore.
    Call("gpu_set_blendmode_ext_sepalpha", {1.0, 2.0, 3.0, 4.0});
    Call("gpu_set_texfilter", {1.0});
    Call("gpu_set_fog", {1.0, 255.0, 0.0, 100.0});
    Call("gpu_pop_state", {});
    EXPECT_EQ(Snapshot(), pushed);
    // The mode is asked for as a number too, and must be recognised again after the pop.
    EXPECT_EQ(Numbers("gpu_get_blendmode", {}), std::vector<double>{1});
}

// Stands outside the test because the listener below captures nothing and needs a place to store
// what it hears.
std::vector<std::string> s_debugMessages;

TEST_F(GpuStateBuiltinsTest, TheTextureFlushTellsTheDebuggerWhenOneListens) {
    EXPECT_EQ(Numbers("draw_texture_flush", {}), std::vector<double>{0}) << "no listener: the message is dropped";
    s_debugMessages.clear();
    // Joins text and category into one string, so a single comparison covers both: the text
    // "Flushed all textures" with category 4.
    g_GpuDebugMessages = [](const char* text, int32_t category) {
        s_debugMessages.push_back(text + std::string(" ") + std::to_string(category));
    };
    Call("draw_texture_flush", {});
    // The fixture restores only the render states, so the listener must be removed here, or it
    // would keep hearing flushes from later tests.
    g_GpuDebugMessages = nullptr;
    EXPECT_EQ(s_debugMessages, std::vector<std::string>{"Flushed all textures 4"});
}

}  // namespace
