// A debris piece that settles where it lands and fades away once the debris queue lets it go.
#include "entities/Debris.h"

namespace {

using namespace game;

void FragmentCreate(const Code& code) { DebrisCreate(code, code.Call<"random_range">(-20, 20).Real()); }

}  // namespace

GAME_OBJECT(obj_fragment, GAME_HANDLER(Create_0, FragmentCreate), GAME_HANDLER(Other_12, FragmentUpdate),
            GAME_HANDLER(Draw_0, DebrisDraw));
