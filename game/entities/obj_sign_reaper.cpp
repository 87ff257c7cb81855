// The reaper's sign, with the price of passing the reaper.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kReaperPrice = 659;

void Create(const Code& code) {
    code.EventInherited();
    code.Set(Var<"sprite_price">, kReaperPrice);
}

}  // namespace

GAME_OBJECT(obj_sign_reaper, GAME_HANDLER(Create_0, Create));
