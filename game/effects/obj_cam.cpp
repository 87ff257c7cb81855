// The camera: once per game tick it picks the camera zone that holds its target (the player, or
// itself while the player pans by hand), eases towards the point that keeps the view inside that
// zone or the room, zooms, shakes, snaps to whole pixels and publishes the camera rectangle that
// every draw pass reads.
#include "common/GameCode.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

using namespace game;

constexpr int kNoone = -4;
constexpr int kPlayer = 290;
constexpr int kNoSmoothingMarker = 355;
constexpr int kCameraZone = 389;
// A shake amplitude at or below this stops rather than decaying further.
constexpr double kShakeFloor = 0.25;
// The zoom jumps to its target once this close.
constexpr double kZoomSnap = 0.01;

// Every camera global the camera publishes; all start at 0 in each room.
const GlobalName* const kCameraGlobals[] = {
    &Global<"cam_x_center">,  &Global<"cam_y_center">,   &Global<"cam_x_corner">,    &Global<"cam_y_corner">,
    &Global<"cam_x_bg">,      &Global<"cam_y_bg">,       &Global<"zoom">,            &Global<"cam_x_offset">,
    &Global<"cam_y_offset">,  &Global<"campoint_width">, &Global<"campoint_height">, &Global<"campoint_x">,
    &Global<"campoint_y">,
};

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
double Number(const Code& code, const GlobalName& name) { return code.Get(name).Real(); }
double NumberOn(const Code& code, const Value& target, const BuiltinVariableName& name) {
    return code.GetOn(target, name).Real();
}

double Lerp(double a, double b, double t) { return a + (b - a) * t; }
// As the script language's clamp: where the bounds cross, the upper one wins.
double Clamp(double value, double lo, double hi) { return std::min(std::max(value, lo), hi); }

// The target is the player, or the camera itself while the player pans it by hand (only in the
// update: at creation the player is always the target). Noone without a player.
Value FindTarget(const Code& code, bool panningCounts) {
    if (!code.Call<"instance_exists">(kPlayer).Truth()) return Value(kNoone);
    if (panningCounts && code.GetOn(Value(kPlayer), Var<"camera_mode">).Truth()) return code.Get(BuiltinVar<"id">);
    return Value(kPlayer);
}

// The zone under the target, else the room's first zone, else noone; a zone found is published.
Value FindZone(const Code& code, const Value& target) {
    const Value x = code.GetOn(target, BuiltinVar<"x">), y = code.GetOn(target, BuiltinVar<"y">);
    Value zone = code.Call<"instance_position">(x, y, kCameraZone);
    if (Equal(zone, Value(kNoone))) {
        if (!code.Call<"instance_exists">(kCameraZone).Truth()) return zone;
        zone = Value(kCameraZone);
    }
    const std::pair<const GlobalName*, const BuiltinVariableName*> kPublished[] = {
        {&Global<"campoint_width">, &BuiltinVar<"sprite_width">},
        {&Global<"campoint_height">, &BuiltinVar<"sprite_height">},
        {&Global<"campoint_x">, &BuiltinVar<"x">},
        {&Global<"campoint_y">, &BuiltinVar<"y">},
    };
    for (const auto& [global, field] : kPublished) code.Set(*global, code.GetOn(zone, *field));
    return zone;
}

struct Point {
    double x, y;
};

// Where the camera should stand: the target (moved by the camera offset) kept so that the view
// of the zoomed size stays inside the zone and the room; without a zone, inside the room with
// margins of half the draw size whatever the zoom.
Point TargetPoint(const Code& code, const Value& target, const Value& zone, double zoom) {
    const double width = Number(code, Global<"draw_width">), height = Number(code, Global<"draw_height">);
    const double roomWidth = code.Get(BuiltinVar<"room_width">).Real();
    const double roomHeight = code.Get(BuiltinVar<"room_height">).Real();
    const double x = NumberOn(code, target, BuiltinVar<"x">) + Number(code, Global<"cam_x_offset">);
    const double y = NumberOn(code, target, BuiltinVar<"y">) + Number(code, Global<"cam_y_offset">);
    if (Equal(zone, Value(kNoone))) {
        return {Clamp(x, width / 2, roomWidth - width / 2), Clamp(y, height / 2, roomHeight - height / 2)};
    }
    const double h = width / 2 * zoom, v = height / 2 * zoom;
    const double left = std::max(NumberOn(code, zone, BuiltinVar<"bbox_left">), 0.0) + h;
    const double right = std::min(NumberOn(code, zone, BuiltinVar<"bbox_right">) + 1, roomWidth) - h;
    const double top = std::max(NumberOn(code, zone, BuiltinVar<"bbox_top">), 0.0) + v;
    const double bottom = std::min(NumberOn(code, zone, BuiltinVar<"bbox_bottom">) + 1, roomHeight) - v;
    return {Clamp(x, left, right), Clamp(y, top, bottom)};
}

void CamCreate(const Code& code) {
    code.EventInherited();
    code.Set(Global<"cam">, code.Get(BuiltinVar<"id">));
    for (const GlobalName* name : kCameraGlobals) code.Set(*name, 0);
    const std::pair<const VariableName*, Value> kStarts[] = {
        {&Var<"zoom_current">, 1},
        {&Var<"zoom_target">, 1},
        {&Var<"zoom_speed">, 0.1},
        {&Var<"screenshake_multiplier">, 0.8},
        {&Var<"screenshake_x">, 0},
        {&Var<"screenshake_y">, 0},
        {&Var<"x_shake_spd">, 1},
        {&Var<"y_shake_spd">, 1.2},
        {&Var<"smoothing">, !code.Call<"instance_exists">(kNoSmoothingMarker).Truth()},
        {&Var<"lerpspeed">, 0.1},
    };
    for (const auto& [name, value] : kStarts) code.Set(*name, value);
    const Value target = FindTarget(code, false);
    if (Equal(target, Value(kNoone))) return;
    const Point point = TargetPoint(code, target, FindZone(code, target), Number(code, Var<"zoom_current">));
    code.Set(Var<"_x">, point.x);
    code.Set(Var<"_y">, point.y);
}

void ApproachZoom(const Code& code) {
    const double goal = Number(code, Var<"zoom_target">);
    double zoom = Lerp(Number(code, Var<"zoom_current">), goal, Number(code, Var<"zoom_speed">));
    if (std::fabs(zoom - goal) < kZoomSnap) zoom = goal;
    code.Set(Var<"zoom_current">, zoom);
}

// The shake offset of this tick, scaled by the player's shake setting, then the amplitudes decay.
void Shake(const Code& code, double& x, double& y) {
    const double tick = Number(code, Global<"game_tick">), setting = Number(code, Global<"screenshake_value">) / 100;
    x += std::sin(tick * Number(code, Var<"x_shake_spd">)) * Number(code, Var<"screenshake_x">) * setting;
    y += std::cos(tick * Number(code, Var<"y_shake_spd">)) * Number(code, Var<"screenshake_y">) * setting;
    const double multiplier = Number(code, Var<"screenshake_multiplier">);
    for (const VariableName* amplitude : {&Var<"screenshake_x">, &Var<"screenshake_y">}) {
        const double value = Number(code, *amplitude);
        code.Set(*amplitude, value > kShakeFloor ? value * multiplier : 0);
    }
}

void Publish(const Code& code, double zoom) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double width = Number(code, Global<"draw_width">), height = Number(code, Global<"draw_height">);
    code.Set(Global<"cam_x_center">, x);
    code.Set(Global<"cam_y_center">, y);
    code.Set(Global<"cam_x_corner">, x - width / 2 * zoom);
    code.Set(Global<"cam_y_corner">, y - height / 2 * zoom);
    code.Set(Global<"cam_x_bg">, x - width / 2);
    code.Set(Global<"cam_y_bg">, y - height / 2);
    code.Set(Global<"zoom">, zoom);
}

void CamUpdate(const Code& code) {
    code.EventInherited();
    ApproachZoom(code);
    const Value target = FindTarget(code, true);
    if (Equal(target, Value(kNoone))) return;
    const double zoom = Number(code, Var<"zoom_current">);
    const Point point = TargetPoint(code, target, FindZone(code, target), zoom);
    // A player made after the camera's creation gives the camera its first target only now.
    if (code.Get(Var<"_x">).IsUndefined() || code.Get(Var<"_y">).IsUndefined()) {
        code.Set(Var<"_x">, point.x);
        code.Set(Var<"_y">, point.y);
    }
    double x = point.x, y = point.y;
    if (code.Get(Var<"smoothing">).Truth()) {
        const double speed = Number(code, Var<"lerpspeed">);
        x = Lerp(Number(code, Var<"_x">), point.x, speed);
        y = Lerp(Number(code, Var<"_y">), point.y, speed);
    }
    if (!code.GetOn(Value(kPlayer), Var<"camera_mode">).Truth()) Shake(code, x, y);
    code.Set(Var<"_x">, x);
    code.Set(Var<"_y">, y);
    code.Set(BuiltinVar<"x">, std::floor(x));
    code.Set(BuiltinVar<"y">, std::floor(y));
    Publish(code, zoom);
}

GAME_OBJECT(obj_cam, GAME_HANDLER(Create_0, CamCreate), GAME_HANDLER(Other_13, CamUpdate));

}  // namespace
