/*
 * Gives scripts the gpu_* state functions and the two draw flush functions. Simple getters and
 * setters are template instances, each driven by a constant record holding a state number, a
 * conversion and the error text for a wrong argument count. State travels as 32-bit words through
 * g_RenderStates: Taken turns a script value into a word and Given turns a word back, so the
 * getter and setter records of one state must agree on its form. The table at the end ties script
 * names to functions and argument counts.
 */
#include "graphics/state/GpuStateBuiltins.h"

#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "graphics/GraphicsArrays.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/state/GpuStateMap.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <bit>

// Null means nobody listens; draw_texture_flush tests it before the call.
GpuDebugMessageSink g_GpuDebugMessages = nullptr;

namespace {

// How a state word reaches scripts: 1 or 0 by a test, the word as an unsigned number, or the float
// it holds.
enum class Give { NonZero, IsOne, IsZero, Word, Float };

// Float reinterprets the bits and Word converts the number: 0x3F800000 gives 1.0 as Float but
// 1065353216 as Word. Word is unsigned, so 0xFFFFFFFF reaches the script as 4294967295, not -1.
double Given(uint32_t word, Give give) {
    switch (give) {
    case Give::NonZero: return word != 0 ? 1 : 0;
    case Give::IsOne: return word == 1 ? 1 : 0;
    case Give::IsZero: return word == 0 ? 1 : 0;
    case Give::Word: return double(word);
    case Give::Float: return double(std::bit_cast<float>(word));
    }
    return 0;
}

// How a setter reads its value argument and turns it into a state word.
enum class Take { Bool, Int, Float, Linear, Repeat, Aniso };

// Reads argument `index` and encodes it. Repeat is inverted, true giving 0 and false 1, which
// Give::IsZero undoes in the getter. Float keeps the bit pattern, so 0.5 becomes 0x3F000000. Int
// keeps the bits of a negative number, so -1 becomes 0xFFFFFFFF.
uint32_t Taken(const RValue* args, int index, Take take) {
    switch (take) {
    case Take::Bool: return Value_GetArgBool(args, index) ? 1 : 0;
    case Take::Linear: return Value_GetArgBool(args, index) ? 1 : 0;
    case Take::Repeat: return Value_GetArgBool(args, index) ? 0 : 1;
    case Take::Float: return std::bit_cast<uint32_t>(Value_GetArgFloat(args, index));
    case Take::Int:
    case Take::Aniso: return uint32_t(Value_GetArgInt32(args, index));
    }
    return 0;
}

bool ValidStage(int32_t stage) { return stage >= 0 && stage < kTextureStages; }

// A wrong count is reported with the builtin's own text; the preset result is already in place.
bool CountIs(int argc, int expected, const char* text) {
    // The caller must return at once on false, as its arguments may not be there to read.
    if (argc == expected) return true;
    Error_ReportText(text);
    return false;
}

// Render-state getters without arguments.
struct RenderGetter {
    int32_t state;
    // Enable states use NonZero, so a script sees 1 or 0 whatever non-zero word is stored.
    Give give;
    const char* countText;
};

// The record is a template argument, so each record yields its own plain function that the builtin
// table can point to, with nothing to look up at run time.
template <const RenderGetter& kGetter>
void GetRender(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    // Set before the count check, so a call with wrong arguments still has a defined result, 0.
    Value_SetReal(&result, 0);
    if (!CountIs(argc, 0, kGetter.countText)) return;
    Value_SetReal(&result, Given(g_RenderStates.GetRenderState(kGetter.state), kGetter.give));
}

// The state number must match the one in the setter record of the same name; here both use 5.
constexpr RenderGetter kGetAlphaTestEnable{5, Give::NonZero, "gpu_get_alphatestenable() - shouldn't take any arguments"};
constexpr RenderGetter kGetAlphaTestRef{10, Give::Word, "gpu_get_alphatestref() - shouldn't take any arguments"};
constexpr RenderGetter kGetBlendEnable{12, Give::NonZero, "gpu_get_blendenable() - shouldn't take any arguments"};
// States 6 and 7 hold the source and destination factors, 34 and 35 those for alpha. The blend
// mode functions further down use the same four numbers.
constexpr RenderGetter kGetBlendSrc{6, Give::Word, "gpu_get_blendmode_src() - shouldn't take any arguments"};
constexpr RenderGetter kGetBlendDest{7, Give::Word, "gpu_get_blendmode_dest() - shouldn't take any arguments"};
constexpr RenderGetter kGetBlendSrcAlpha{34, Give::Word, "gpu_get_blendmode_srcalpha() - shouldn't take any arguments"};
constexpr RenderGetter kGetBlendDestAlpha{35, Give::Word,
                                          "gpu_get_blendmode_destalpha() - shouldn't take any arguments"};
constexpr RenderGetter kGetCullMode{8, Give::Word, "gpu_get_cullmode() - shouldn't take any arguments"};
constexpr RenderGetter kGetZFunc{9, Give::Word, "gpu_get_zfunc() - shouldn't take any arguments"};
constexpr RenderGetter kGetZTestEnable{1, Give::NonZero, "gpu_get_ztestenable() - shouldn't take any arguments"};
constexpr RenderGetter kGetZWriteEnable{4, Give::NonZero, "gpu_get_zwriteenable() - shouldn't take any arguments"};

// Sampler-state getters: the plain form reads stage 0, the `_ext` form the stage it is given; a
// stage outside 0..7 answers the preset without an error.
struct SamplerGetter {
    int32_t kind;
    Give give;
    // The result for a wrong count or a stage out of range: 0 for filter and repeat, -1 for the
    // others, where 0 could be a real value.
    double preset;
    const char* plainCountText;
    const char* extCountText;
};

// One record serves both forms; kExt picks the expected count, the error text and where the stage
// comes from.
template <const SamplerGetter& kGetter, bool kExt>
void GetSampler(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, kGetter.preset);
    if (!CountIs(argc, kExt ? 1 : 0, kExt ? kGetter.extCountText : kGetter.plainCountText)) return;
    // The plain form speaks for stage 0 only. After an `_ext` setter changed stage 3 alone, it
    // still answers with the value of stage 0.
    const int32_t stage = kExt ? Value_GetArgInt32(args, 0) : 0;
    if (!ValidStage(stage)) return;
    Value_SetReal(&result, Given(g_RenderStates.GetSamplerState(stage, kGetter.kind), kGetter.give));
}

// The setter writes the same word to kinds 0 and 1, so reading kind 0 is enough. Only a word of
// exactly 1 counts as filtered.
constexpr SamplerGetter kGetTexFilter{0, Give::IsOne, 0, "gpu_get_texfilter() - shouldn't take any arguments",
                                      "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"};
// A word of 0 means repeat, the reverse of the filter test, to match Take::Repeat. Kind 3 gets the
// same word from the setter and is not read.
constexpr SamplerGetter kGetTexRepeat{2, Give::IsZero, 0, "gpu_get_texrepeat() - shouldn't take any arguments",
                                      "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"};
constexpr SamplerGetter kGetMaxAniso{8, Give::Word, -1, "gpu_get_texmaxaniso() - shouldn't take any parameters",
                                     "gpu_get_texmaxaniso_ext() - should take stage index"};
// Float here must pair with Take::Float in the setter record; read as Word, a level of 2.0 would
// come out as 1073741824.
constexpr SamplerGetter kGetMaxMip{6, Give::Float, -1, "gpu_get_texmaxmip() - shouldn't take any parameters",
                                   "gpu_get_texmaxmip_ext() - should take stage index"};
constexpr SamplerGetter kGetMinMip{
    5, Give::Float, -1, "gpu_get_texminmip() - shouldn't take any parameters",
    "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"};
constexpr SamplerGetter kGetMipBias{
    7, Give::Float, -1, "gpu_get_texmipbias() - shouldn't take any parameters",
    "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"};
// The stored number comes back as it is, not reduced to 1 or 0 as the render enable states are.
constexpr SamplerGetter kGetMipEnable{9, Give::Word, -1, "gpu_get_texmipenable() - shouldn't take any parameters",
                                      "gpu_get_texmipenable_ext() - should take stage index"};
constexpr SamplerGetter kGetMipFilter{
    4, Give::Word, -1, "gpu_get_texmipfilter() - shouldn't take any arguments",
    "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"};

// Render-state setters of one value.
struct RenderSetter {
    int32_t state;
    // Decides whether a script's number is reduced to 1 or 0 before it is stored or kept as given.
    Take take;
    const char* countText;
};

// Counterpart of GetRender: checks the count, converts the one argument and stores the word.
template <const RenderSetter& kSetter>
void SetRender(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The result is -1 whether or not the state was set, so it tells a script nothing about
    // success.
    Value_SetReal(&result, -1);
    if (!CountIs(argc, 1, kSetter.countText)) return;
    g_RenderStates.SetRenderState(kSetter.state, Taken(args, 0, kSetter.take));
}

// Bool stores exactly 1 or 0.
constexpr RenderSetter kSetAlphaTestEnable{
    5, Take::Bool,
    "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)"};
constexpr RenderSetter kSetAlphaTestRef{
    10, Take::Int,
    "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"};
// Int stores the number as given. The getter tests for non-zero, so a stored 2 is still reported
// as 1.
constexpr RenderSetter kSetBlendEnable{
    12, Take::Int, "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)"};
constexpr RenderSetter kSetCullMode{8, Take::Int, "gpu_set_cullmode() - should be passed a single parameter"};
constexpr RenderSetter kSetZFunc{9, Take::Int, "gpu_set_zfunc() - should be passed a single parameter"};
constexpr RenderSetter kSetZTestEnable{
    1, Take::Int, "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)"};
constexpr RenderSetter kSetZWriteEnable{
    4, Take::Bool, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)"};

// Sampler-state setters: the plain form sets every stage, the `_ext` form the stage it is given
// first. Filtering and repeat set two kinds at once (-1: none).
struct SamplerSetter {
    // Kinds that receive the same word; a negative entry is skipped by the setter loop.
    int32_t kinds[2];
    Take take;
    const char* plainCountText;
    const char* extCountText;
};

// Checks run in the order count, value, stage, and nothing is written until all have passed. A
// refused call therefore never leaves some stages changed.
template <const SamplerSetter& kSetter, bool kExt>
void SetSampler(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!CountIs(argc, kExt ? 2 : 1, kExt ? kSetter.extCountText : kSetter.plainCountText)) return;
    // In the `_ext` form the stage comes first and moves the value to argument 1.
    const int valueArg = kExt ? 1 : 0;
    const uint32_t value = Taken(args, valueArg, kSetter.take);
    // The cast back to signed makes negative input fail the lower bound: -1 is stored as
    // 0xFFFFFFFF and compares as -1. So 1 and 16 pass, while 0 and 17 are refused with a console
    // line instead of a script error.
    if (kSetter.take == Take::Aniso && (int32_t(value) < 1 || int32_t(value) > 16)) {
        g_DebugConsole->Output("gpu_set_tex_max_aniso() - value must be between 1 and 16\n");
        return;
    }
    const int32_t stage = kExt ? Value_GetArgInt32(args, 0) : 0;
    // A bad stage is ignored without a message, as in the getters.
    if (!ValidStage(stage)) return;
    // Stage 3 in the `_ext` form gives the range 3 to 3; the plain form covers 0 to kTextureStages
    // - 1, both ends included.
    const int32_t first = kExt ? stage : 0, last = kExt ? stage : kTextureStages - 1;
    for (int32_t s = first; s <= last; ++s)
        for (int32_t kind : kSetter.kinds)
            if (kind >= 0) g_RenderStates.SetSamplerState(s, kind, value);
}

// Both kinds get the same word, so a script cannot set them apart through these functions.
constexpr SamplerSetter kSetTexFilter{{0, 1}, Take::Linear, "gpu_set_texfilter() - should be passed a single parameter",
                                      "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"};
constexpr SamplerSetter kSetTexRepeat{{2, 3}, Take::Repeat, "gpu_set_texrepeat() - should be passed a single parameter",
                                      "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"};
// The only record with Take::Aniso, which reads the value like Int but turns on the range check in
// SetSampler.
constexpr SamplerSetter kSetMaxAniso{
    {8, -1}, Take::Aniso, "gpu_set_texmaxaniso() - should be passed a single parameter",
    "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"};
// The level is stored as float bits, so fractions survive.
constexpr SamplerSetter kSetMaxMip{{6, -1}, Take::Float, "gpu_set_texmaxmip() - should be passed a single parameter",
                                   "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"};
constexpr SamplerSetter kSetMinMip{{5, -1}, Take::Float, "gpu_set_texminmip() - should be passed a single parameter",
                                   "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"};
constexpr SamplerSetter kSetMipBias{{7, -1}, Take::Float, "gpu_set_texmipbias() - should be passed a single parameter",
                                    "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"};
// Stored as the integer given, which the getter returns with Give::Word.
constexpr SamplerSetter kSetMipEnable{
    {9, -1}, Take::Int, "gpu_set_texmipenable() - should be passed a single parameter",
    "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"};
constexpr SamplerSetter kSetMipFilter{
    {4, -1}, Take::Int, "gpu_set_texmipfilter() - should be passed a single parameter",
    "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"};

// Setters that take their values either one by one or as one array. Answers where the values lie
// (the arguments, or the array's items), or null once the count or the array has been reported.
// The array must hold `count` items, or at least that many when `atLeast`.
const RValue* SpreadValues(int argc, RValue* args, int count, bool atLeast, const char* countText,
                           const char* arrayText) {
    // The callers ask for 2 or 4 values, so a single argument can only mean the array form and the
    // two forms never clash.
    if (argc == count) return args;
    if (argc != 1) {
        Error_ReportText(countText);
        return nullptr;
    }
    // An argument that is no array is treated like an array of the wrong length and reported with
    // the array text.
    const RefDynamicArrayOfRValue* array = Value_Kind(&args[0]) == VALUE_ARRAY ? args[0].array : nullptr;
    // For two values with `atLeast`, lengths 2 and 3 both pass and the extra item is ignored. For
    // four values without it, only length 4 passes.
    if (!array || (atLeast ? array->length < count : array->length != count)) {
        Error_ReportText(arrayText);
        return nullptr;
    }
    // This points at the array's own items, not a copy, so callers read the values at once and do
    // not keep the pointer.
    return array->items;
}

void gpu_set_blendmode(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!CountIs(argc, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
    GR_Set_Blend_Mode(Value_GetArgInt32(args, 0));
    // State 33 is 1 only after the separate alpha setter. Every other blend setter here puts it
    // back to 0, or the earlier alpha setting would stay in force.
    g_RenderStates.SetRenderState(33, 0);
}

void gpu_set_blendmode_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const RValue* values = SpreadValues(argc, args, 2, true, "gpu_set_blendmode_ext() - should be passed two parameters",
                                        "gpu_set_blendmode_ext() - invalid array (must be 2 values)");
    if (!values) return;
    // Both values are read before the first state is written.
    const uint32_t source = uint32_t(Value_GetArgInt32(values, 0));
    const uint32_t destination = uint32_t(Value_GetArgInt32(values, 1));
    g_RenderStates.SetRenderState(6, source);
    g_RenderStates.SetRenderState(7, destination);
    // Alpha takes the same pair as colour. This also lets gpu_get_blendmode recognise the mode:
    // factors 5 and 6 put 5 in states 6 and 34 and 6 in states 7 and 35, which it reports as mode
    // 0.
    g_RenderStates.SetRenderState(34, source);
    g_RenderStates.SetRenderState(35, destination);
    g_RenderStates.SetRenderState(33, 0);
}

void gpu_set_blendmode_ext_sepalpha(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const RValue* values =
        SpreadValues(argc, args, 4, false, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                     "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)");
    if (!values) return;
    // In argument order: source, destination, alpha source, alpha destination.
    // gpu_get_blendmode_ext_sepalpha lists the states in the same order.
    constexpr int32_t kStates[4] = {6, 7, 34, 35};
    for (int i = 0; i < 4; ++i) g_RenderStates.SetRenderState(kStates[i], uint32_t(Value_GetArgInt32(values, i)));
    // Marks the alpha factors as separate, even when they equal the colour factors.
    g_RenderStates.SetRenderState(33, 1);
}

void gpu_set_colourwriteenable(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const RValue* values =
        SpreadValues(argc, args, 4, false, "gpu_set_colourwriteenable() - should be passed four parameters",
                     "gpu_set_colourwriteenable() - invalid array (must be 4 values)");
    if (!values) return;
    uint32_t mask = 0;
    // Value i sets bit i, and any non-zero number counts as on: 1, 1, 1, 0 gives mask 7.
    for (int i = 0; i < 4; ++i)
        if (Value_GetArgInt32(values, i) != 0) mask |= 1u << i;
    g_RenderStates.SetRenderState(24, mask);
}

void gpu_set_fog(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const RValue* values =
        SpreadValues(argc, args, 4, false, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
                     "gpu_set_fog() - invalid array (must be 4 values)");
    if (!values) return;
    const int32_t enable = Value_GetArgInt32(values, 0);
    // The switch is written first, so turning fog off takes effect even though the other values
    // are then left unread.
    g_RenderStates.SetRenderState(13, uint32_t(enable));
    // Turning fog off keeps the colour and range for the next time it is turned on.
    if (enable == 0) return;
    // The top byte is dropped from the script's colour and forced to 0xFF: 0x112233 is stored as
    // 0xFF112233.
    g_RenderStates.SetRenderState(15, (uint32_t(Value_GetArgInt32(values, 1)) & 0xFFFFFFu) | 0xFF000000u);
    // Start and end are stored as float bits, which gpu_get_fog turns back with Give::Float.
    g_RenderStates.SetRenderState(17, std::bit_cast<uint32_t>(Value_GetArgFloat(values, 2)));
    g_RenderStates.SetRenderState(18, std::bit_cast<uint32_t>(Value_GetArgFloat(values, 3)));
}

// Works backwards from the stored factors to a mode number, since the mode itself is not kept
// here. The result stays -1 when no single mode describes the state.
void gpu_get_blendmode(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    Value_SetReal(&result, -1);
    if (!CountIs(argc, 0, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    const uint32_t source = g_RenderStates.GetRenderState(6), destination = g_RenderStates.GetRenderState(7);
    // Alpha factors that differ from the colour factors cannot come from a simple mode.
    if (source != g_RenderStates.GetRenderState(34) || destination != g_RenderStates.GetRenderState(35)) return;
    struct Mode {
        uint32_t source, destination;
        int32_t mode;
    };
    // Each row is source, destination, mode: factors 5 and 2 mean mode 1. The pairs are distinct,
    // so at most one row matches; a pair such as 1 and 1 matches none and leaves -1.
    static constexpr Mode kModes[] = {{1, 4, 3}, {5, 2, 1}, {5, 4, 2}, {5, 6, 0}};
    for (const Mode& mode : kModes)
        if (mode.source == source && mode.destination == destination) Value_SetReal(&result, mode.mode);
}

// The words of the listed render states as an array of unsigned numbers.
template <size_t kCount>
void RenderArray(RValue& result, const int32_t (&states)[kCount]) {
    double words[kCount];
    // Each word is widened as an unsigned number, the same form Give::Word gives.
    for (size_t i = 0; i < kCount; ++i) words[i] = g_RenderStates.GetRenderState(states[i]);
    Graphics_ArrayFromReals(result, int32_t(kCount), words);
}

void gpu_get_blendmode_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    Value_SetReal(&result, -1);
    if (!CountIs(argc, 0, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
    // The array length follows from the braced list, here 2. The result can go straight back to
    // gpu_set_blendmode_ext, which accepts one array.
    RenderArray(result, {6, 7});
}

void gpu_get_blendmode_ext_sepalpha(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    Value_SetReal(&result, -1);
    if (!CountIs(argc, 0, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments")) return;
    // Four items in the setter's order, matching the exact length it demands of an array.
    RenderArray(result, {6, 7, 34, 35});
}

void gpu_get_colourwriteenable(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    // A wrong count leaves the plain number 0 here, not an array.
    Value_SetReal(&result, 0);
    if (!CountIs(argc, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    const uint32_t mask = g_RenderStates.GetRenderState(24);
    // Undoes the setter's mask, lowest bit first: mask 7 gives 1, 1, 1, 0.
    const double channels[4] = {double(mask & 1), double((mask >> 1) & 1), double((mask >> 2) & 1),
                                double((mask >> 3) & 1)};
    Graphics_ArrayFromReals(result, 4, channels);
}

// Takes no notice of its arguments. The four items stand in the order gpu_set_fog expects, so a
// saved array can be passed back to it.
void gpu_get_fog(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    const double fog[4] = {Given(g_RenderStates.GetRenderState(13), Give::NonZero),
                           Given(g_RenderStates.GetRenderState(15), Give::Word),
                           Given(g_RenderStates.GetRenderState(17), Give::Float),
                           Given(g_RenderStates.GetRenderState(18), Give::Float)};
    Graphics_ArrayFromReals(result, 4, fog);
}

// Leaves the result untouched, as does gpu_pop_state. Scripts are expected to pair the two.
void gpu_push_state(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { g_RenderStates.PushState(); }

// The stage textures stay bound: scripts pop around their own drawing, which binds what it draws.
void gpu_pop_state(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { g_RenderStates.PopState(false); }

void gpu_get_state(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, GpuState_ExportMap());
}

void gpu_set_state(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!CountIs(argc, 1, "gpu_set_state() - wrong number of arguments - should take ds_map")) return;
    // Taken before the lookup and held until the function returns, so the map is found and read
    // under one lock. Moving it below DS_GetMap would leave the pointer unprotected in between.
    DsMutexLock lock;
    const CDS_Map* map = DS_GetMap(Value_GetArgInt32(args, 0));
    // An unknown index is reported before any state changes.
    if (!map) {
        Error_ReportText("gpu_set_state() - ds_map index is invalid");
        return;
    }
    GpuState_ApplyMap(*map);
}

void draw_flush(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Draws what has been batched so far, without touching any state itself.
    GR_VertexBuilder_Flush();
    Value_SetReal(&result, 0);
}

// The debugger's category for texture messages.
constexpr int32_t kTextureMessageCategory = 4;

void draw_texture_flush(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // Batched vertices may still need their textures, so they are drawn before the textures are
    // evicted.
    GR_VertexBuilder_Flush();
    GR_D3D_Evict_All_Textures(false);
    if (g_GpuDebugMessages) g_GpuDebugMessages("Flushed all textures", kTextureMessageCategory);
    Value_SetReal(&result, 0);
}

// Registered in this order; the array forms take a choice of counts (-1).
const BuiltinFunctionRecord kGpuStateBuiltins[] = {
    {"gpu_get_alphatestenable", GetRender<kGetAlphaTestEnable>, 0},
    {"gpu_get_alphatestref", GetRender<kGetAlphaTestRef>, 0},
    {"gpu_get_blendenable", GetRender<kGetBlendEnable>, 0},
    {"gpu_get_blendmode", gpu_get_blendmode, 0},
    {"gpu_get_blendmode_src", GetRender<kGetBlendSrc>, 0},
    {"gpu_get_blendmode_dest", GetRender<kGetBlendDest>, 0},
    {"gpu_get_blendmode_srcalpha", GetRender<kGetBlendSrcAlpha>, 0},
    {"gpu_get_blendmode_destalpha", GetRender<kGetBlendDestAlpha>, 0},
    {"gpu_get_blendmode_ext", gpu_get_blendmode_ext, 0},
    {"gpu_get_blendmode_ext_sepalpha", gpu_get_blendmode_ext_sepalpha, 0},
    {"gpu_get_colorwriteenable", gpu_get_colourwriteenable, 0},
    {"gpu_get_colourwriteenable", gpu_get_colourwriteenable, 0},
    {"gpu_get_cullmode", GetRender<kGetCullMode>, 0},
    {"gpu_get_fog", gpu_get_fog, 0},
    {"gpu_get_zfunc", GetRender<kGetZFunc>, 0},
    {"gpu_get_ztestenable", GetRender<kGetZTestEnable>, 0},
    {"gpu_get_zwriteenable", GetRender<kGetZWriteEnable>, 0},
    {"gpu_get_texfilter", GetSampler<kGetTexFilter, false>, 0},
    {"gpu_get_tex_filter", GetSampler<kGetTexFilter, false>, 0},
    {"gpu_get_texfilter_ext", GetSampler<kGetTexFilter, true>, 1},
    {"gpu_get_tex_filter_ext", GetSampler<kGetTexFilter, true>, 1},
    {"gpu_get_texrepeat", GetSampler<kGetTexRepeat, false>, 0},
    {"gpu_get_tex_repeat", GetSampler<kGetTexRepeat, false>, 0},
    {"gpu_get_texrepeat_ext", GetSampler<kGetTexRepeat, true>, 1},
    {"gpu_get_tex_repeat_ext", GetSampler<kGetTexRepeat, true>, 1},
    {"gpu_get_tex_max_aniso", GetSampler<kGetMaxAniso, false>, 0},
    {"gpu_get_tex_max_aniso_ext", GetSampler<kGetMaxAniso, true>, 1},
    {"gpu_get_tex_max_mip", GetSampler<kGetMaxMip, false>, 0},
    {"gpu_get_tex_max_mip_ext", GetSampler<kGetMaxMip, true>, 1},
    {"gpu_get_tex_min_mip", GetSampler<kGetMinMip, false>, 0},
    {"gpu_get_tex_min_mip_ext", GetSampler<kGetMinMip, true>, 1},
    {"gpu_get_tex_mip_bias", GetSampler<kGetMipBias, false>, 0},
    {"gpu_get_tex_mip_bias_ext", GetSampler<kGetMipBias, true>, 1},
    {"gpu_get_tex_mip_enable", GetSampler<kGetMipEnable, false>, 0},
    {"gpu_get_tex_mip_enable_ext", GetSampler<kGetMipEnable, true>, 1},
    {"gpu_get_tex_mip_filter", GetSampler<kGetMipFilter, false>, 0},
    {"gpu_get_tex_mip_filter_ext", GetSampler<kGetMipFilter, true>, 1},
    {"gpu_set_alphatestenable", SetRender<kSetAlphaTestEnable>, 1},
    {"gpu_set_alphatestref", SetRender<kSetAlphaTestRef>, 1},
    {"gpu_set_blendenable", SetRender<kSetBlendEnable>, 1},
    {"gpu_set_blendmode", gpu_set_blendmode, 1},
    {"gpu_set_blendmode_ext", gpu_set_blendmode_ext, -1},
    {"gpu_set_blendmode_ext_sepalpha", gpu_set_blendmode_ext_sepalpha, -1},
    {"gpu_set_colorwriteenable", gpu_set_colourwriteenable, -1},
    {"gpu_set_colourwriteenable", gpu_set_colourwriteenable, -1},
    {"gpu_set_cullmode", SetRender<kSetCullMode>, 1},
    {"gpu_set_fog", gpu_set_fog, -1},
    {"gpu_set_zfunc", SetRender<kSetZFunc>, 1},
    {"gpu_set_ztestenable", SetRender<kSetZTestEnable>, 1},
    {"gpu_set_zwriteenable", SetRender<kSetZWriteEnable>, 1},
    {"gpu_set_texfilter", SetSampler<kSetTexFilter, false>, 1},
    {"gpu_set_tex_filter", SetSampler<kSetTexFilter, false>, 1},
    {"gpu_set_texfilter_ext", SetSampler<kSetTexFilter, true>, 2},
    {"gpu_set_tex_filter_ext", SetSampler<kSetTexFilter, true>, 2},
    {"gpu_set_texrepeat", SetSampler<kSetTexRepeat, false>, 1},
    {"gpu_set_tex_repeat", SetSampler<kSetTexRepeat, false>, 1},
    {"gpu_set_texrepeat_ext", SetSampler<kSetTexRepeat, true>, 2},
    {"gpu_set_tex_repeat_ext", SetSampler<kSetTexRepeat, true>, 2},
    {"gpu_set_tex_max_aniso", SetSampler<kSetMaxAniso, false>, 1},
    {"gpu_set_tex_max_aniso_ext", SetSampler<kSetMaxAniso, true>, 2},
    {"gpu_set_tex_max_mip", SetSampler<kSetMaxMip, false>, 1},
    {"gpu_set_tex_max_mip_ext", SetSampler<kSetMaxMip, true>, 2},
    {"gpu_set_tex_min_mip", SetSampler<kSetMinMip, false>, 1},
    {"gpu_set_tex_min_mip_ext", SetSampler<kSetMinMip, true>, 2},
    {"gpu_set_tex_mip_bias", SetSampler<kSetMipBias, false>, 1},
    {"gpu_set_tex_mip_bias_ext", SetSampler<kSetMipBias, true>, 2},
    {"gpu_set_tex_mip_enable", SetSampler<kSetMipEnable, false>, 1},
    {"gpu_set_tex_mip_enable_ext", SetSampler<kSetMipEnable, true>, 2},
    {"gpu_set_tex_mip_filter", SetSampler<kSetMipFilter, false>, 1},
    {"gpu_set_tex_mip_filter_ext", SetSampler<kSetMipFilter, true>, 2},
    {"gpu_push_state", gpu_push_state, 0},
    {"gpu_pop_state", gpu_pop_state, 0},
    {"gpu_get_state", gpu_get_state, 0},
    {"gpu_set_state", gpu_set_state, 1},
    {"draw_flush", draw_flush, 0},
    {"draw_texture_flush", draw_texture_flush, 0},
};

}  // namespace

// The span takes its length from the table, so a new row needs no change here. Several rows share
// one function under two spellings, such as color and colour or texfilter and tex_filter; a change
// to the function reaches both names.
const std::span<const BuiltinFunctionRecord> GpuState_Builtins = kGpuStateBuiltins;
