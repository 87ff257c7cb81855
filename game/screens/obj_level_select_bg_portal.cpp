// A portal behind the old main screen's level select: it turns five degrees a step, the other way
// round when mirrored.
#include "screens/LevelSelectDress.h"

namespace {

using namespace game;

constexpr double kTurn = 5;

void PortalStep(const Code& code) {
    if (!level_select::PassKept(code)) return;
    code.Set(BuiltinVar<"image_angle">,
             code.Get(BuiltinVar<"image_angle">).Real() + kTurn * code.Get(BuiltinVar<"image_xscale">).Real());
}

GAME_OBJECT(obj_level_select_bg_portal, GAME_HANDLER(Other_24, PortalStep));

}  // namespace
