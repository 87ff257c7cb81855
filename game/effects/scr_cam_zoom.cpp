// Starts a zoom of the room's camera towards a factor, by a fraction of the way per tick; nothing
// once the camera is gone.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_cam_zoom(const Script& s) {
    const Value target = s.Arg(0), speed = s.Arg(1);
    s.With(s.Get(Global<"cam">), [&](const Code& cam) {
        cam.Set(Var<"zoom_target">, target);
        cam.Set(Var<"zoom_speed">, speed);
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_cam_zoom, GAME_FUNCTION(scr_cam_zoom));

}  // namespace
