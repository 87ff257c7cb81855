#include "entities/Arrow.h"

namespace game {

namespace {

constexpr int kLightSprite = 177, kWhite = 16777215;
constexpr int kShootSound = 4, kHitSound = 16;
constexpr int kPassable = 82, kScreenWrap = 277;
constexpr int kSplinterSystem = 2, kSplinterCount = 3;
constexpr double kSplinterSpread = 15;
// How far beyond the room an arrow may fly, and the margin of the view that wrapping folds across.
constexpr double kRoomMargin = 32, kWrapMargin = 8;

// However many arrows fire or break in one tick, each sound plays once; the manager clears the
// flags every tick.
void PlayOnce(const Code& code, const GlobalName& played, int sound) {
    if (code.Get(played).Truth()) return;
    code.Call<"audio_play_sound">(sound, 100, false, code.Get(Global<"sound_volume">));
    code.Set(played, true);
}

void Break(const Code& code, int splinters) {
    code.CallScript<"handle_collision_verynew">();
    PlayOnce(code, Global<"play_arrowhit">, kHitSound);
    const double back = code.Get(BuiltinVar<"image_angle">).Real() + 180;
    code.Call<"part_type_direction">(code.Get(Global<"part_types">).At(splinters), back - kSplinterSpread,
                                     back + kSplinterSpread, 0, 0);
    code.CallScript<"particles_create_burst">(splinters, kSplinterSystem, kSplinterCount, code.Get(BuiltinVar<"x">),
                                              code.Get(BuiltinVar<"y">), 2, 2, Value(), Value());
    code.Call<"instance_destroy">();
}

// The wrap span starts at the room's origin and has the view's size.
void Wrap(const Code& code) {
    const auto fold = [&](const BuiltinVariableName& axis, const GlobalName& size) {
        const Value span = code.Get(size).Real() + 2 * kWrapMargin;
        code.Set(axis, code.CallScript<"floormod">(code.Get(axis).Real() + kWrapMargin, span).Real() - kWrapMargin);
    };
    fold(BuiltinVar<"x">, Global<"draw_width">);
    fold(BuiltinVar<"y">, Global<"draw_height">);
}

bool OutOfRoom(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    return Less(y, -kRoomMargin) || Greater(y, code.Get(BuiltinVar<"room_height">).Real() + kRoomMargin) ||
           Less(x, -kRoomMargin) || GreaterEqual(x, code.Get(BuiltinVar<"room_width">).Real() + kRoomMargin);
}

}  // namespace

void ArrowCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"hsp">, 0);
    code.Set(Var<"vsp">, 0);
    PlayOnce(code, Global<"play_arrowshoot">, kShootSound);
    code.CallScript<"light_create">(kLightSprite, kWhite, 0.3, 0.7);
}

// A wall ahead breaks the arrow unless a passable object lies at the same place; a broken arrow is
// gone and nothing after the break could be seen of it.
void ArrowStep(const Code& code, int splinters) {
    code.EventInherited();
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double nx = x + code.Get(Var<"hsp">).Real(), ny = y + code.Get(Var<"vsp">).Real();
    if (code.CallScript<"scr_has_collision">(nx, ny).Truth() && !code.Call<"instance_place">(nx, ny, kPassable).Truth()) {
        Break(code, splinters);
        return;
    }
    code.Set(BuiltinVar<"x">, nx);
    code.Set(BuiltinVar<"y">, ny);
    if (code.Call<"instance_place">(nx, ny, kScreenWrap).Truth()) Wrap(code);
    if (OutOfRoom(code)) code.Call<"instance_destroy">();
}

}  // namespace game
