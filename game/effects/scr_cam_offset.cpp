// A fixed offset of the camera from its target, added before the view is kept inside the zone.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_cam_offset(const Script& s) {
    s.Set(Global<"cam_x_offset">, s.Arg(0));
    s.Set(Global<"cam_y_offset">, s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_cam_offset, GAME_FUNCTION(scr_cam_offset));

}  // namespace
