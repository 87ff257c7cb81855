// How something crossing a lava pool's edge disturbs it: the spring nearest to each instance in one
// of the pool's edge bands takes a velocity against the instance's motion across that edge. The
// instances themselves are left alone.
#include "entities/LavaPool.h"

#include <array>

namespace {

using namespace game;

constexpr int kNoone = -4;
constexpr double kBandDepth = 16;
constexpr double kStrength = 8;

struct Band {
    double x1, y1, x2, y2;
};

// The four bands, 16 pixels deep inside the pool, in the order top, bottom, left, right.
std::array<Band, lava::kEdges> Bands(const Code& pool) {
    const double x = pool.Get(BuiltinVar<"x">).Real(), y = pool.Get(BuiltinVar<"y">).Real();
    const double right = pool.Get(BuiltinVar<"bbox_right">).Real(), bottom = pool.Get(BuiltinVar<"bbox_bottom">).Real();
    return {{{x, y, right, y + kBandDepth},
             {x, bottom - kBandDepth, right, bottom},
             {x, y, x + kBandDepth, bottom},
             {right - kBandDepth, y, right, bottom}}};
}

// One contact on one edge. The end springs of a chain, which have one neighbour only, take half
// the strength.
Value scr_handle_lava_collision_type(const Script& s) {
    const Value inst = s.Arg(0);
    const double type = s.Real(1);
    int edge = -1;
    for (int e = 0; e < lava::kEdges; ++e) {
        if (Equal(type, double(e))) edge = e;
    }
    if (edge < 0 || Equal(inst, Value(kNoone))) return Value();
    const bool horizontal = edge == lava::kTop || edge == lava::kBottom;
    const double along = horizontal ? s.GetOn(inst, BuiltinVar<"x">).Real() - s.Get(BuiltinVar<"x">).Real()
                                    : s.GetOn(inst, BuiltinVar<"y">).Real() - s.Get(BuiltinVar<"y">).Real();
    const double length = s.Get(horizontal ? BuiltinVar<"sprite_width"> : BuiltinVar<"sprite_height">).Real();
    const double position = s.Call<"clamp">(along, 0, length).Real();
    const lava::Chain& chain = lava::kChains[edge];
    const double index = s.Call<"round">(position / lava::kSpringSpacing).Real();
    const bool end = Equal(index, 0) || Equal(index, s.Get(*chain.last).Real());
    const double strength = end ? kStrength / 2 : kStrength;
    const double speed = s.GetOn(inst, horizontal ? Var<"vsp"> : Var<"hsp">).Real();
    s.SetAt(*chain.velocity, int(index), -s.Call<"sign">(speed).Real() * strength);
    return Value();
}

// Every instance of obj in each band.
Value scr_handle_lava_collision_all(const Script& s) {
    const Value obj = s.Arg(0);
    std::array<Value, lava::kEdges> lists;
    const std::array<Band, lava::kEdges> bands = Bands(s);
    for (int e = 0; e < lava::kEdges; ++e) {
        lists[e] = s.Call<"ds_list_create">();
        s.Call<"collision_rectangle_list">(bands[e].x1, bands[e].y1, bands[e].x2, bands[e].y2, obj, false, true, lists[e],
                                           false);
    }
    for (int e = 0; e < lava::kEdges; ++e) {
        const int size = int(s.Call<"ds_list_size">(lists[e]).Real());
        for (int i = 0; i < size; ++i) {
            s.CallScript<"scr_handle_lava_collision_type">(s.Call<"ds_list_find_value">(lists[e], i), e);
        }
    }
    for (const Value& list : lists) s.Call<"ds_list_destroy">(list);
    return Value();
}

// The first instance of obj found in each band.
Value scr_handle_lava_collision(const Script& s) {
    const Value obj = s.Arg(0);
    std::array<Value, lava::kEdges> found;
    const std::array<Band, lava::kEdges> bands = Bands(s);
    for (int e = 0; e < lava::kEdges; ++e) {
        found[e] = s.Call<"collision_rectangle">(bands[e].x1, bands[e].y1, bands[e].x2, bands[e].y2, obj, false, true);
    }
    for (int e = 0; e < lava::kEdges; ++e) s.CallScript<"scr_handle_lava_collision_type">(found[e], e);
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_lava_collision, GAME_FUNCTION(scr_handle_lava_collision),
                  GAME_FUNCTION(scr_handle_lava_collision_all), GAME_FUNCTION(scr_handle_lava_collision_type));

}  // namespace
