/*
 * Adapts script calls to the immediate-mode drawing code. A builtin takes its arguments from the
 * value array by position, converts them with the readers below and passes them to a drawing
 * function; the queries store a real in the result instead. The builtins keep nothing of their
 * own: setters write to the shared draw state, so a plain shape comes out in whatever colour and
 * alpha the last setter left. The two tables at the end tie script names to these functions with
 * their argument counts, and the spans after them are what other code sees.
 */
#include "graphics/drawing/DrawBuiltins.h"

#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/device/ScreenPixel.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/drawing/UserPrimitive.h"
#include "graphics/state/TextDrawState.h"
#include "runtime/code/ArgumentReaders.h"

namespace {

// Builtins read their arguments with these: numbers as floats, colours and integers as int32.
float F(RValue* args, int i) { return Value_GetArgFloat(args, i); }
// Whole-number reader, also used for colours. A colour arrives as a signed number, so code that
// shifts or adds its bits masks it or casts it to unsigned.
int32_t I(RValue* args, int i) { return Value_GetArgInt32(args, i); }
// Flag reader, used for most outline arguments and for switches.
bool B(RValue* args, int i) { return Value_GetArgBool(args, i); }

// Gives the builtins the one signature the tables need. The argument count is left unnamed, so a
// body can't test it: the highest index it reads has to stay below the count in its table row.
// `result` and `args` are marked as possibly unused because setters leave the first alone and
// getters the second.
#define DRAW_BUILTIN(name) \
    void name([[maybe_unused]] RValue& result, TVObjectBase*, TVObjectBase*, int, [[maybe_unused]] RValue* args)

DRAW_BUILTIN(draw_point) { GR_Draw_Point(F(args, 0), F(args, 1)); }
// The script's colour supplies only its low 24 bits; opacity still comes from the draw alpha. The
// same holds for the other shape builtins that take colours.
DRAW_BUILTIN(draw_point_colour) { GR_Draw_Point_Colour(F(args, 0), F(args, 1), I(args, 2)); }
DRAW_BUILTIN(draw_line) { GR_Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
DRAW_BUILTIN(draw_line_colour) {
    // One colour for each end, in the order of the points.
    GR_Draw_Line_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5));
}
DRAW_BUILTIN(draw_line_width) {
    // The width follows the four coordinates, which moves the colours of the coloured form to
    // places 5 and 6.
    GR_Draw_Line_Width(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
DRAW_BUILTIN(draw_line_width_colour) {
    GR_Draw_Line_Width_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5), I(args, 6));
}
DRAW_BUILTIN(draw_arrow) { GR_Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
DRAW_BUILTIN(draw_rectangle) {
    GR_Draw_Rectangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4));
}
DRAW_BUILTIN(draw_rectangle_colour) {
    // The four colours belong to top left, top right, bottom right and bottom left, in that order.
    GR_Draw_Rectangle_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5), I(args, 6),
                             I(args, 7), B(args, 8));
}
// The plain rounded rectangles round by the default radii.
constexpr float kRoundrectRadius = 10;
DRAW_BUILTIN(draw_roundrect) {
    GR_Draw_Roundrect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundrectRadius, kRoundrectRadius, B(args, 4));
}
DRAW_BUILTIN(draw_roundrect_ext) {
    // Here the outline flag is a number tested against 0 and not a converted flag: 0.2 gives an
    // outline, while 0 and -1 give a filled shape.
    GR_Draw_Roundrect(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6) > 0);
}
DRAW_BUILTIN(draw_roundrect_colour) {
    // The first colour is for the centre, the second for the edge.
    GR_Draw_Roundrect_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), kRoundrectRadius, kRoundrectRadius,
                             I(args, 4), I(args, 5), B(args, 6));
}
DRAW_BUILTIN(draw_roundrect_colour_ext) {
    GR_Draw_Roundrect_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                             I(args, 7), B(args, 8));
}
DRAW_BUILTIN(draw_triangle) {
    // Same numeric outline test as in draw_roundrect_ext.
    GR_Draw_Triangle(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), F(args, 6) > 0);
}
DRAW_BUILTIN(draw_triangle_colour) {
    GR_Draw_Triangle_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6),
                            I(args, 7), I(args, 8), B(args, 9));
}
DRAW_BUILTIN(draw_circle) { GR_Draw_Circle(F(args, 0), F(args, 1), F(args, 2), B(args, 3)); }
DRAW_BUILTIN(draw_circle_colour) {
    // Centre colour first, then edge colour, as for the ellipse.
    GR_Draw_Circle_Colour(F(args, 0), F(args, 1), F(args, 2), I(args, 3), I(args, 4), B(args, 5));
}
DRAW_BUILTIN(draw_ellipse) { GR_Draw_Ellipse(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }
DRAW_BUILTIN(draw_ellipse_colour) {
    GR_Draw_Ellipse_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), I(args, 5), B(args, 6));
}
DRAW_BUILTIN(draw_button) { GR_Draw_Button(F(args, 0), F(args, 1), F(args, 2), F(args, 3), B(args, 4)); }
DRAW_BUILTIN(draw_healthbar) {
    // Read ahead of the call because each is used twice: as an end of the colour range and in the
    // blend for its middle.
    const int32_t minColour = I(args, 6), maxColour = I(args, 7);
    // Scripts give two colours but the bar takes three, so the middle one is the half-and-half
    // merge. Argument 5 is the back colour, 8 the direction, 9 the back flag and 10 the border
    // flag.
    GR_Draw_Healthbar(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), I(args, 5), minColour,
                      Colour_Merge(minColour, maxColour, 0.5f), maxColour, I(args, 8), B(args, 9), B(args, 10));
}
// Forces the clear to be opaque whatever the draw alpha or the top byte of the argument: 0x0000ff
// clears with 0xff0000ff.
DRAW_BUILTIN(draw_clear) { GR_Draw_Clear(uint32_t(I(args, 0)) | 0xff000000u); }
// The alpha comes from the second argument, not from the draw alpha.
DRAW_BUILTIN(draw_clear_alpha) { GR_Draw_Clear_Alpha(I(args, 0), F(args, 1)); }

// -1 stands in the texture argument's place, as this form has no texture to pass.
DRAW_BUILTIN(draw_primitive_begin) { GR_Draw_Primitive_Begin(I(args, 0), -1); }
DRAW_BUILTIN(draw_primitive_begin_texture) {
    // The texture pointer travels as a 64-bit integer, so one parameter can hold either a pointer
    // or the -1 of the untextured form.
    GR_Draw_Primitive_Begin(I(args, 0), int64_t(Value_GetArgPointer(args, 1)));
}
DRAW_BUILTIN(draw_vertex) { GR_Draw_Vertex(F(args, 0), F(args, 1)); }
// This vertex brings its own alpha as a fourth argument, unlike the coloured shapes, which use the
// draw alpha.
DRAW_BUILTIN(draw_vertex_colour) { GR_Draw_Vertex_Colour(F(args, 0), F(args, 1), I(args, 2), F(args, 3)); }
DRAW_BUILTIN(draw_vertex_texture) {
    GR_Draw_Vertex_Texture(F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
DRAW_BUILTIN(draw_vertex_texture_colour) {
    // Colour and alpha follow the four floats, so they sit at places 4 and 5 here but at 2 and 3
    // in draw_vertex_colour.
    GR_Draw_Vertex_Texture_Colour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), I(args, 4), F(args, 5));
}
DRAW_BUILTIN(draw_primitive_end) { GR_Draw_Primitive_End(); }

// Changes the colour only; the alpha set earlier is put back into the word.
DRAW_BUILTIN(draw_set_colour) { GR_Draw_Set_Colour(I(args, 0)); }
DRAW_BUILTIN(draw_set_alpha) { GR_Draw_Set_Alpha(F(args, 0)); }
// The stored word carries the alpha in its top byte, which the mask removes: 0x80ff0000 reads back
// as 0xff0000, or 16711680.
DRAW_BUILTIN(draw_get_colour) { Value_SetReal(&result, double(GR_Draw_Get_Colour() & 0xffffff)); }
// The alpha is kept as a byte, so the value read back can differ from the one set: 0.5 is stored
// as 127 and returns about 0.498.
DRAW_BUILTIN(draw_get_alpha) { Value_SetReal(&result, double(GR_Draw_Get_Alpha())); }
DRAW_BUILTIN(draw_get_circle_precision) { Value_SetReal(&result, GR_Draw_Get_Circle_Precision()); }
DRAW_BUILTIN(draw_get_font) { Value_SetReal(&result, GR_Text_Get_Font()); }
DRAW_BUILTIN(draw_get_halign) { Value_SetReal(&result, GR_Text_Get_Halign()); }
DRAW_BUILTIN(draw_get_valign) { Value_SetReal(&result, GR_Text_Get_Valign()); }

// The frame pixel under a room position; rooms are drawn one pixel per room unit until views
// place them.
uint32_t PixelAt(RValue* args) {
    // The coordinates pass through single precision before they become whole pixel positions.
    return GR_Get_Screen_Pixel(Double_TruncToInt32(double(F(args, 0))), Double_TruncToInt32(double(F(args, 1))));
}
// Returns the whole word including the alpha byte. It is unsigned, so 0xff000000 gives 4278190080
// and not a negative number.
DRAW_BUILTIN(draw_getpixel_ext) { Value_SetReal(&result, double(PixelAt(args))); }
// The alpha byte is dropped.
DRAW_BUILTIN(draw_getpixel) { Value_SetReal(&result, double(PixelAt(args) & 0xffffff)); }

// Affects corner words made by GR_Make_Vertex_Colours; the shapes build their words without it and
// carry no tags.
DRAW_BUILTIN(shader_enable_corner_id) { g_DrawState.CornerTagMode = B(args, 0); }
DRAW_BUILTIN(draw_enable_swf_aa) { g_DrawState.swfAntiAliasing = B(args, 0); }
DRAW_BUILTIN(draw_get_swf_aa_level) { Value_SetReal(&result, double(g_DrawState.swfAntiAliasLevel)); }
DRAW_BUILTIN(draw_enable_skeleton_blendmodes) {
    g_DrawState.skeletonBlendModes = B(args, 0);
    // The result is -1 for switching on and off alike; the state itself is read with the getter
    // below.
    Value_SetReal(&result, -1);
}
DRAW_BUILTIN(draw_get_enable_skeleton_blendmodes) {
    Value_SetReal(&result, g_DrawState.skeletonBlendModes ? 1 : 0);
}

// Colours.
DRAW_BUILTIN(make_colour_rgb) {
    // Components above 255 spill into the next channel, as 32-bit integer arithmetic gives.
    const uint32_t colour = uint32_t(I(args, 0)) + uint32_t(I(args, 1)) * 256u + uint32_t(I(args, 2)) * 65536u;
    // Returned as a signed number: blue 32768 sets the top bit and gives -2147483648. With
    // components from 0 to 255 the sum is at most 16777215 and the sign never matters.
    Value_SetReal(&result, double(int32_t(colour)));
}
DRAW_BUILTIN(make_colour_hsv) {
    // The components are clamped before the conversion, so values out of range aren't an error.
    const int32_t colour = Colour_HSVToRGB(Colour_ClampHSV(F(args, 0), F(args, 1), F(args, 2)));
    Value_SetReal(&result, double(uint32_t(colour)));
}
// Red is the lowest byte: make_colour_rgb(64, 128, 255) is 0xff8040, from which the three getters
// take back 64, 128 and 255.
DRAW_BUILTIN(colour_get_red) { Value_SetReal(&result, I(args, 0) & 0xff); }
// Masking after the shift also drops the sign bits that a negative colour shifts in.
DRAW_BUILTIN(colour_get_green) { Value_SetReal(&result, (I(args, 0) >> 8) & 0xff); }
DRAW_BUILTIN(colour_get_blue) { Value_SetReal(&result, (I(args, 0) >> 16) & 0xff); }
// Hue, saturation and value each convert the whole colour and keep one component, so asking for
// all three converts it three times.
DRAW_BUILTIN(colour_get_hue) { Value_SetReal(&result, double(Colour_RGBToHSV(I(args, 0)).hue)); }
DRAW_BUILTIN(colour_get_saturation) { Value_SetReal(&result, double(Colour_RGBToHSV(I(args, 0)).saturation)); }
DRAW_BUILTIN(colour_get_value) { Value_SetReal(&result, double(Colour_RGBToHSV(I(args, 0)).value)); }
DRAW_BUILTIN(merge_colour) {
    // Unsigned on the way out, like the HSV builtin, so a set top byte can't make the result
    // negative.
    Value_SetReal(&result, double(uint32_t(Colour_Merge(I(args, 0), I(args, 1), F(args, 2)))));
}

#undef DRAW_BUILTIN

// Names with "colour" are registered with "color" as well, pointing to the same function.
const BuiltinFunctionRecord kDrawBuiltins[] = {
    {"draw_getpixel", draw_getpixel, 2},
    {"draw_getpixel_ext", draw_getpixel_ext, 2},
    {"draw_get_color", draw_get_colour, 0},
    {"draw_get_colour", draw_get_colour, 0},
    {"draw_get_alpha", draw_get_alpha, 0},
    {"draw_clear", draw_clear, 1},
    {"draw_clear_alpha", draw_clear_alpha, 2},
    {"draw_point", draw_point, 2},
    {"draw_line", draw_line, 4},
    {"draw_line_width", draw_line_width, 5},
    {"draw_rectangle", draw_rectangle, 5},
    {"draw_roundrect", draw_roundrect, 5},
    {"draw_roundrect_ext", draw_roundrect_ext, 7},
    {"draw_triangle", draw_triangle, 7},
    {"draw_circle", draw_circle, 4},
    {"draw_ellipse", draw_ellipse, 5},
    {"draw_arrow", draw_arrow, 5},
    {"draw_button", draw_button, 5},
    {"draw_healthbar", draw_healthbar, 11},
    {"draw_point_color", draw_point_colour, 3},
    {"draw_point_colour", draw_point_colour, 3},
    {"draw_line_color", draw_line_colour, 6},
    {"draw_line_colour", draw_line_colour, 6},
    {"draw_line_width_color", draw_line_width_colour, 7},
    {"draw_line_width_colour", draw_line_width_colour, 7},
    {"draw_rectangle_color", draw_rectangle_colour, 9},
    {"draw_rectangle_colour", draw_rectangle_colour, 9},
    {"draw_roundrect_color", draw_roundrect_colour, 7},
    {"draw_roundrect_colour", draw_roundrect_colour, 7},
    {"draw_roundrect_color_ext", draw_roundrect_colour_ext, 9},
    {"draw_roundrect_colour_ext", draw_roundrect_colour_ext, 9},
    {"draw_triangle_color", draw_triangle_colour, 10},
    {"draw_triangle_colour", draw_triangle_colour, 10},
    {"draw_circle_color", draw_circle_colour, 6},
    {"draw_circle_colour", draw_circle_colour, 6},
    {"draw_ellipse_color", draw_ellipse_colour, 7},
    {"draw_ellipse_colour", draw_ellipse_colour, 7},
    {"draw_get_circle_precision", draw_get_circle_precision, 0},
    {"draw_get_font", draw_get_font, 0},
    {"draw_get_halign", draw_get_halign, 0},
    {"draw_get_valign", draw_get_valign, 0},
    {"draw_primitive_begin", draw_primitive_begin, 1},
    {"draw_primitive_begin_texture", draw_primitive_begin_texture, 2},
    {"draw_primitive_end", draw_primitive_end, 0},
    {"draw_vertex", draw_vertex, 2},
    {"draw_vertex_color", draw_vertex_colour, 4},
    {"draw_vertex_colour", draw_vertex_colour, 4},
    {"draw_vertex_texture", draw_vertex_texture, 4},
    {"draw_vertex_texture_color", draw_vertex_texture_colour, 6},
    {"draw_vertex_texture_colour", draw_vertex_texture_colour, 6},
    {"shader_enable_corner_id", shader_enable_corner_id, 1},
    {"draw_enable_skeleton_blendmodes", draw_enable_skeleton_blendmodes, 1},
    {"draw_get_enable_skeleton_blendmodes", draw_get_enable_skeleton_blendmodes, 0},
    {"draw_enable_swf_aa", draw_enable_swf_aa, 1},
    {"draw_get_swf_aa_level", draw_get_swf_aa_level, 0},
    {"draw_set_color", draw_set_colour, 1},
    {"draw_set_colour", draw_set_colour, 1},
    {"draw_set_alpha", draw_set_alpha, 1},
};

// The two spellings are separate rows. A change of function or count has to be made in both, or
// the spellings would behave differently.
const BuiltinFunctionRecord kColourBuiltins[] = {
    {"make_color_rgb", make_colour_rgb, 3},
    {"make_colour_rgb", make_colour_rgb, 3},
    {"make_color_hsv", make_colour_hsv, 3},
    {"make_colour_hsv", make_colour_hsv, 3},
    {"color_get_red", colour_get_red, 1},
    {"colour_get_red", colour_get_red, 1},
    {"color_get_green", colour_get_green, 1},
    {"colour_get_green", colour_get_green, 1},
    {"color_get_blue", colour_get_blue, 1},
    {"colour_get_blue", colour_get_blue, 1},
    {"color_get_hue", colour_get_hue, 1},
    {"colour_get_hue", colour_get_hue, 1},
    {"color_get_saturation", colour_get_saturation, 1},
    {"colour_get_saturation", colour_get_saturation, 1},
    {"color_get_value", colour_get_value, 1},
    {"colour_get_value", colour_get_value, 1},
    {"merge_color", merge_colour, 3},
    {"merge_colour", merge_colour, 3},
};

}  // namespace

// A namespace-scope const is private to its source file by default; the extern declarations in the
// included header are what make these two visible elsewhere. They only view the arrays above,
// which live as long as the program.
const std::span<const BuiltinFunctionRecord> Draw_Builtins = kDrawBuiltins;
const std::span<const BuiltinFunctionRecord> Colour_Builtins = kColourBuiltins;
