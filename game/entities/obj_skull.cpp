// A debris piece of the death realm that bounces where it lands and never fades.
#include "entities/Debris.h"

namespace {

using namespace game;

void SkullCreate(const Code& code) { DebrisCreate(code, 0); }

}  // namespace

GAME_OBJECT(obj_skull, GAME_HANDLER(Create_0, SkullCreate), GAME_HANDLER(Other_12, SkullUpdate),
            GAME_HANDLER(Draw_0, DebrisDraw));
