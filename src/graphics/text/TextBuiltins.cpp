/*
 * Turns the script arguments of the text functions into calls of the GR_Text functions. The
 * measuring builtins read their arguments by fixed index, while the drawing ones go through a
 * TextCall, whose cursor walks over the optional groups. Each drawing handler is a template whose
 * flag says whether separation and width are present, so one body serves both forms. The table at
 * the end ties the script names to the handlers.
 */
#include "graphics/text/TextBuiltins.h"

#include "graphics/text/TextDraw.h"
#include "runtime/code/ArgumentReaders.h"

#include <cmath>

namespace {

// A real clamped to the int32 range and rounded half away from zero; NaN gives 0.
int32_t RoundedInt32(double value) {
    // fmin and fmax return the operand that is a number, so without this test NaN would come out
    // as 2147483647.
    if (std::isnan(value)) return 0;
    // The clamp comes before the cast because casting an out-of-range double to int32_t is
    // undefined. 2.5 gives 3 and -2.5 gives -3.
    return int32_t(std::round(std::fmax(-2147483648.0, std::fmin(2147483647.0, value))));
}

void string_width(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Width(Value_GetArgString(args, 0), -1));
}

void string_height(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Height(Value_GetArgString(args, 0), -1, -1));
}

void string_width_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Argument 1, the separation, is not read, as the space between lines has no effect on the
    // width.
    Value_SetReal(&result, GR_Text_Width(Value_GetArgString(args, 0), RoundedInt32(Value_GetArgReal(args, 2))));
}

void string_height_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Text_Height(Value_GetArgString(args, 0), RoundedInt32(Value_GetArgReal(args, 1)),
                                          RoundedInt32(Value_GetArgReal(args, 2))));
}

// The arguments of the draw_text family, read by position: x, y, string, then the optional groups
// (separation and width; scales and angle; four colours and alpha) in that order.
struct TextCall {
    const RValue* args;
    // Index of the next optional argument; x, y and the string take 0 to 2 and are read without
    // moving it.
    int next = 3;
    int32_t separation = -1, width = -1;

    float X() const { return Value_GetArgFloat(args, 0); }
    float Y() const { return Value_GetArgFloat(args, 1); }
    const char* Text() const { return Value_GetArgString(args, 2); }
    // Takes two arguments from the cursor, so it has to run before the first Float or Colour call.
    TextCall& Extended() {
        separation = Value_GetArgInt32(args, next++);
        width = Value_GetArgInt32(args, next++);
        return *this;
    }
    float Float() { return Value_GetArgFloat(args, next++); }
    int32_t Colour() { return Value_GetArgInt32(args, next++); }
};

template <bool kExtended>
void DrawText(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TextCall call{args};
    if (kExtended) call.Extended();
    GR_Text_Draw(call.X(), call.Y(), call.Text(), call.separation, call.width);
}

template <bool kExtended>
void DrawTextColour(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TextCall call{args};
    if (kExtended) call.Extended();
    // Declarators are initialised from left to right, which keeps the colours in argument order.
    // Inside the call below the order of evaluation is unspecified, so only one read there, the
    // alpha, may move the cursor.
    const int32_t c1 = call.Colour(), c2 = call.Colour(), c3 = call.Colour(), c4 = call.Colour();
    GR_Text_Draw_Colour(call.X(), call.Y(), call.Text(), call.separation, call.width, c1, c2, c3, c4, call.Float());
}

template <bool kExtended>
void DrawTextTransformed(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TextCall call{args};
    if (kExtended) call.Extended();
    const float xscale = call.Float(), yscale = call.Float(), angle = call.Float();
    GR_Text_Draw_Transformed(call.X(), call.Y(), call.Text(), call.separation, call.width, xscale, yscale, angle);
}

template <bool kExtended>
void DrawTextTransformedColour(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    TextCall call{args};
    if (kExtended) call.Extended();
    // The scales and the angle come before the colours in the arguments, so these reads must stay
    // above the colour reads.
    const float xscale = call.Float(), yscale = call.Float(), angle = call.Float();
    const int32_t c1 = call.Colour(), c2 = call.Colour(), c3 = call.Colour(), c4 = call.Colour();
    GR_Text_Draw_Transformed_Colour(call.X(), call.Y(), call.Text(), call.separation, call.width, xscale, yscale, angle,
                                    c1, c2, c3, c4, call.Float());
}

// The counts match what the handlers read: the longest form takes 3 fixed arguments, 2 for
// separation and width, 3 for scales and angle, 4 colours and the alpha, 13 in all.
const BuiltinFunctionRecord kTextBuiltins[] = {
    {"draw_text", DrawText<false>, 3},
    {"draw_text_ext", DrawText<true>, 5},
    {"draw_text_colour", DrawTextColour<false>, 8},
    {"draw_text_color", DrawTextColour<false>, 8},
    {"draw_text_ext_colour", DrawTextColour<true>, 10},
    {"draw_text_ext_color", DrawTextColour<true>, 10},
    {"draw_text_transformed", DrawTextTransformed<false>, 6},
    {"draw_text_ext_transformed", DrawTextTransformed<true>, 8},
    {"draw_text_transformed_colour", DrawTextTransformedColour<false>, 11},
    {"draw_text_transformed_color", DrawTextTransformedColour<false>, 11},
    {"draw_text_ext_transformed_colour", DrawTextTransformedColour<true>, 13},
    {"draw_text_ext_transformed_color", DrawTextTransformedColour<true>, 13},
    {"string_width", string_width, 1},         {"string_height", string_height, 1},
    {"string_width_ext", string_width_ext, 3}, {"string_height_ext", string_height_ext, 3},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Text_Builtins = kTextBuiltins;
