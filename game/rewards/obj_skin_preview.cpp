// The player character in the skin chosen now, on the outfit page.
#include "common/GameCode.h"

namespace {

using namespace game;

void SkinPreviewPass14(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, code.CallScript<"scr_get_skin_sprite_idle">());
}

GAME_OBJECT(obj_skin_preview, GAME_HANDLER(Other_24, SkinPreviewPass14));

}  // namespace
