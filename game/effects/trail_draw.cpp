// Draws a trail as one textured triangle strip, its width going from the start width at the newest
// point to the end width at the oldest, through a shader and texture when given. The buffer lives
// for this call only. A trail of a single point draws nothing (false).
#include "common/GameCode.h"
#include "effects/TrailRibbon.h"

#include <vector>

namespace {

using namespace game;

constexpr int kTriangleStrip = 5;
constexpr int kNoShader = -1, kNoTexture = -1;

Value trail_draw(const Script& s) {
    const Value trail = s.Arg(0);
    const auto cell = [&](int column, int row) { return s.Call<"ds_grid_get">(trail, column, row).Real(); };
    std::vector<TrailPoint> points;
    for (int k = 1; LessEqual(k, cell(0, 0)); ++k) points.push_back({cell(k, 0), cell(k, 1)});
    if (points.size() < 2) return Value(false);

    const Value buffer = s.Call<"vertex_create_buffer">();
    s.Call<"vertex_begin">(buffer, s.Get(Global<"vertex_format_uv">));
    for (const RibbonVertex& corner : TrailRibbon(points, s.Real(1), s.Real(2))) {
        s.Call<"vertex_position">(buffer, corner.x, corner.y);
        s.Call<"vertex_texcoord">(buffer, corner.u, corner.v);
    }
    s.Call<"vertex_end">(buffer);
    const bool shaded = s.argc > 3 && !Equal(s.Arg(3), Value(kNoShader));
    if (shaded) s.Call<"shader_set">(s.Arg(3));
    s.Call<"vertex_submit">(buffer, kTriangleStrip, s.argc > 4 ? s.Arg(4) : Value(kNoTexture));
    if (shaded) s.Call<"shader_reset">();
    s.Call<"vertex_delete_buffer">(buffer);
    return Value(true);
}

GAME_SCRIPT_ASSET(trail_draw, GAME_FUNCTION(trail_draw));

}  // namespace
