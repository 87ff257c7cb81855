// The flat body of the calling lava pool, drawn into the current target with the work surfaces'
// margin around it: red, with orange bands inside each edge and a light rim on the edges.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr double kBand = 3;

// A coordinate in the surface: the margin, plus the share of the pool's width (or height), plus
// pixels.
struct Offset {
    double share, pixels;
};

struct Shape {
    int red, green, blue;
    bool line;
    Offset x1, y1, x2, y2;
};

constexpr double kIn = kBand + 1;

// The body, the four bands (the bottom and right ones reach a pixel further in) and the four rim
// lines, in drawing order.
constexpr Shape kShapes[] = {
    {225, 3, 3, false, {0, 0}, {0, 0}, {1, 0}, {1, -1}},
    {245, 90, 18, false, {0, 0}, {0, 1}, {1, 0}, {0, kBand}},
    {245, 90, 18, false, {0, 0}, {1, -1}, {1, 0}, {1, -kIn}},
    {245, 90, 18, false, {0, 1}, {0, 1}, {0, kBand}, {1, -1}},
    {245, 90, 18, false, {1, 0}, {0, 1}, {1, -kIn}, {1, -1}},
    {255, 155, 49, true, {0, -1}, {0, 0}, {1, 0}, {0, 0}},
    {255, 155, 49, true, {0, -1}, {1, -1}, {1, -1}, {1, -1}},
    {255, 155, 49, true, {0, 0}, {0, 0}, {0, 0}, {1, -1}},
    {255, 155, 49, true, {1, 0}, {0, 0}, {1, 0}, {1, -1}},
};

Value scr_create_lava_surface_content(const Script& s) {
    const double b = s.Get(Var<"transparencyBufferHeight">).Real();
    const double w = s.Get(BuiltinVar<"sprite_width">).Real(), h = s.Get(BuiltinVar<"sprite_height">).Real();
    for (const Shape& shape : kShapes) {
        s.Call<"draw_set_colour">(s.Call<"make_colour_rgb">(shape.red, shape.green, shape.blue));
        const auto across = [&](Offset o) { return b + o.share * w + o.pixels; };
        const auto down = [&](Offset o) { return b + o.share * h + o.pixels; };
        const double x1 = across(shape.x1), y1 = down(shape.y1), x2 = across(shape.x2), y2 = down(shape.y2);
        if (shape.line) {
            s.Call<"draw_line">(x1, y1, x2, y2);
        } else {
            s.Call<"draw_rectangle">(x1, y1, x2, y2, false);
        }
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_lava_surface_content, GAME_FUNCTION(scr_create_lava_surface_content));

}  // namespace
