/*
 * Registers the math module and adapts the numeric and random functions to the script's calling
 * form. Functions with a fixed argument list are wrapped by templates right in the tables. Those
 * that take any number of arguments go through WithReals, which gathers them as reals before a
 * function picks or sums them up. Registration then walks the families in a fixed order, including
 * those defined elsewhere.
 */
#include "functions/MathBuiltins.h"

#include "functions/MathCore.h"
#include "functions/NumericBuiltin.h"
#include "functions/Random.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/MathEpsilon.h"
#include "runtime/threads/Timing.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace {

// Seeding goes ahead under the rollback lock; the report comes last because it may not return.
void ReportIfSeedLocked() {
    if (Random_SeedLocked()) Error_ReportText(kRandomSeedReadOnly);
}

// Argument k copied as the answer (references taken); k < 0, for a call without arguments, answers
// the real 0.
void CopyArgument(RValue& result, const RValue* args, ptrdiff_t k) {
    if (k < 0)
        Value_SetReal(&result, 0.0);
    else
        Value_Assign(&result, &args[k]);
}

void choose(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Copies the chosen argument as it is, so the answer keeps its kind and need not be a number.
    CopyArgument(result, args, Random_ChooseIndex(argc));
}

void random_set_seed(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The seed and the answer are both set before the lock is reported, as the report may not
    // return.
    Random_SetSeed(Value_GetArgUInt32(args, 0));
    Value_SetReal(&result, 0.0);
    ReportIfSeedLocked();
}

void random_get_seed(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Random_GetSeed());
}

void randomize(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The clock reading is turned into a seed, and what Random_SetSeed returns is the script's
    // answer.
    Value_SetReal(&result, Random_SetSeed(Random_ClockSeed(Timing_Now() + Timing_StartCount())));
    ReportIfSeedLocked();
}

// Hands the arguments, read as reals in order, to `use`. Most calls have a few arguments, which
// stay on the stack.
template <typename Use>
auto WithReals(int argc, const RValue* args, Use use) {
    constexpr size_t kOnStack = 16;
    const size_t count = argc > 0 ? static_cast<size_t>(argc) : 0;
    double onStack[kOnStack];
    std::vector<double> onHeap;
    double* values = onStack;
    // Sixteen arguments still fit on the stack; the seventeenth moves all of them to the vector,
    // and values points to whichever storage is in use.
    if (count > kOnStack) {
        onHeap.resize(count);
        values = onHeap.data();
    }
    for (size_t i = 0; i < count; ++i) values[i] = Value_GetArgReal(args, static_cast<int>(i));
    // The span points into local storage, so `use` must return a plain result and not the span. It
    // may reorder the values, as the median does, because they are copies and the script's
    // arguments stay as they are.
    return use(std::span<double>(values, count));
}

// Compares the arguments as reals but answers with the original argument: for max(2, 9, 4) Pick
// gives index 1 and args[1] is copied.
template <size_t (*Pick)(std::span<const double>)>
void Extreme(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const ptrdiff_t k = WithReals(argc, args, [](std::span<double> values) {
        // Pick answers index 0 even for an empty list, where there is no args[0] to copy, so that
        // case is turned into -1 and ends as the real 0.
        return values.empty() ? ptrdiff_t{-1} : static_cast<ptrdiff_t>(Pick(values));
    });
    CopyArgument(result, args, k);
}

// For functions that reduce the list to one number. They get the empty list too and must handle it
// themselves; mean and median answer 0.
template <auto Summary>
void Summarise(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, WithReals(argc, args, Summary));
}

// The epsilon is shared state: the arc functions also take it as their tolerance around -1 and 1.
void math_set_epsilon(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Math_SetEpsilon(Value_GetArgReal(args, 0));
}

void math_get_epsilon(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Math_GetEpsilon());
}

// A count of -1 registers a function that takes any number of arguments and gets the number in
// argc. Both spellings of randomize share one function.
constexpr BuiltinFunctionRecord kRandomBuiltins[] = {
    {"random", RealBuiltin<Math_Random>, 1},
    {"random_range", RealBuiltin<Math_RandomRange>, 2},
    {"irandom", Int64Builtin<Random_IRandom>, 1},
    {"irandom_range", Int64Builtin<Random_IRandomRange>, 2},
    {"choose", choose, -1},
    {"random_set_seed", random_set_seed, 1},
    {"random_get_seed", random_get_seed, 0},
    {"randomize", randomize, 0},
    {"randomise", randomize, 0},
};

// The unary plus turns a lambda into a plain function pointer, which the wrapper templates can
// take as their argument. FloatBuiltin is used for the functions that calculate in float,
// RealBuiltin for those in double.
constexpr BuiltinFunctionRecord kNumericBuiltins[] = {
    {"abs", RealBuiltin<Math_Abs>, 1},
    {"round", RealBuiltin<Math_Round>, 1},
    {"floor", RealBuiltin<+[](double x) { return std::floor(x); }>, 1},
    {"ceil", RealBuiltin<+[](double x) { return std::ceil(x); }>, 1},
    {"frac", RealBuiltin<Math_Frac>, 1},
    {"sign", RealBuiltin<Math_Sign>, 1},
    {"sqrt", RealBuiltin<Math_Sqrt>, 1},
    {"sqr", RealBuiltin<+[](double x) { return x * x; }>, 1},
    {"exp", RealBuiltin<+[](double x) { return std::exp(x); }>, 1},
    {"ln", RealBuiltin<+[](double x) { return std::log(x); }>, 1},
    {"log10", RealBuiltin<+[](double x) { return std::log10(x); }>, 1},
    {"log2", RealBuiltin<Math_Log2>, 1},
    {"logn", RealBuiltin<Math_LogN>, 2},
    {"power", RealBuiltin<+[](double x, double y) { return std::pow(x, y); }>, 2},
    {"sin", RealBuiltin<+[](double x) { return std::sin(x); }>, 1},
    {"cos", RealBuiltin<Math_Cos>, 1},
    {"tan", RealBuiltin<+[](double x) { return std::tan(x); }>, 1},
    {"arctan", RealBuiltin<+[](double x) { return std::atan(x); }>, 1},
    {"arctan2", RealBuiltin<+[](double y, double x) { return std::atan2(y, x); }>, 2},
    {"arcsin", FloatBuiltin<Math_ArcSin>, 1},
    {"arccos", RealBuiltin<Math_ArcCos>, 1},
    {"dsin", RealBuiltin<Math_DSin>, 1},
    {"dcos", RealBuiltin<Math_DCos>, 1},
    {"dtan", RealBuiltin<Math_DTan>, 1},
    {"darcsin", RealBuiltin<Math_DArcSin>, 1},
    {"darccos", RealBuiltin<Math_DArcCos>, 1},
    {"darctan", RealBuiltin<Math_DArcTan>, 1},
    {"darctan2", RealBuiltin<Math_DArcTan2>, 2},
    {"degtorad", RealBuiltin<Math_DegToRad>, 1},
    {"radtodeg", RealBuiltin<Math_RadToDeg>, 1},
    {"min", Extreme<Math_MinIndex>, -1},
    {"max", Extreme<Math_MaxIndex>, -1},
    {"mean", Summarise<Math_Mean>, -1},
    {"median", Summarise<Math_Median>, -1},
    {"clamp", RealBuiltin<Math_Clamp>, 3},
    {"lerp", RealBuiltin<Math_Lerp>, 3},
    {"point_distance", FloatBuiltin<Math_PointDistance>, 4},
    {"point_distance_3d", FloatBuiltin<Math_PointDistance3D>, 6},
    {"point_direction", FloatBuiltin<Math_PointDirection>, 4},
    {"lengthdir_x", FloatBuiltin<Math_LengthdirX>, 2},
    {"lengthdir_y", FloatBuiltin<Math_LengthdirY>, 2},
    {"angle_difference", FloatBuiltin<Math_AngleDifference>, 1},
    {"dot_product", RealBuiltin<Math_DotProduct>, 4},
    {"dot_product_3d", RealBuiltin<Math_DotProduct3D>, 6},
    {"dot_product_normalised", FloatBuiltin<Math_DotProductNormalised>, 4},
    {"dot_product_normalized", FloatBuiltin<Math_DotProductNormalised>, 4},
    {"dot_product_3d_normalised", FloatBuiltin<Math_DotProduct3DNormalised>, 6},
    {"dot_product_3d_normalized", FloatBuiltin<Math_DotProduct3DNormalised>, 6},
    {"math_set_epsilon", math_set_epsilon, 1},
    {"math_get_epsilon", math_get_epsilon, 0},
};

// Named spans, so that the list below can point to these two families in the same way as to those
// from other files.
const std::span<const BuiltinFunctionRecord> kRandomFamily{kRandomBuiltins};
const std::span<const BuiltinFunctionRecord> kNumericFamily{kNumericBuiltins};

// Families in registration order.
const std::span<const BuiltinFunctionRecord>* const kFamilies[] = {
    &kRandomFamily, &kNumericFamily, &Math_StringBuiltins, &Math_ArrayBuiltins, &Math_ArrayCallbackBuiltins,
    &Math_TypeBuiltins, &Math_MethodBuiltins, &Math_StringSearchBuiltins,
};

}  // namespace

// The list holds pointers and not copies, because the order in which different files initialise
// their globals is not fixed. Each span is read only here, so this must be called after startup
// initialisation.
void Function_Math_Init() {
    for (const std::span<const BuiltinFunctionRecord>* family : kFamilies) Code_Function_AddAll(*family);
}
