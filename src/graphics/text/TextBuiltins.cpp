#include "graphics/text/TextBuiltins.h"

#include "graphics/text/TextDraw.h"
#include "runtime/code/ArgumentReaders.h"

#include <cmath>

namespace {

// A real clamped to the int32 range and rounded half away from zero; NaN gives 0.
int32_t RoundedInt32(double value) {
    if (std::isnan(value)) return 0;
    return int32_t(std::round(std::fmax(-2147483648.0, std::fmin(2147483647.0, value))));
}

void string_width(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Width(Value_GetArgString(args, 0), -1));
}

void string_height(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Height(Value_GetArgString(args, 0), -1, -1));
}

void string_width_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Width(Value_GetArgString(args, 0), RoundedInt32(Value_GetArgReal(args, 2))));
}

void string_height_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Height(Value_GetArgString(args, 0), RoundedInt32(Value_GetArgReal(args, 1)),
                                          RoundedInt32(Value_GetArgReal(args, 2))));
}

const BuiltinFunctionRecord kTextBuiltins[] = {
    {"string_width", string_width, 1},         {"string_height", string_height, 1},
    {"string_width_ext", string_width_ext, 3}, {"string_height_ext", string_height_ext, 3},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Text_Builtins = kTextBuiltins;
