// The arrow that the forest turrets shoot; it breaks into wooden splinters.
#include "entities/Arrow.h"

namespace {

using namespace game;

constexpr int kSplinters = 23;

void ArrowStepWooden(const Code& code) { ArrowStep(code, kSplinters); }

}  // namespace

GAME_OBJECT(obj_arrow, GAME_HANDLER(Create_0, ArrowCreate), GAME_HANDLER(Other_12, ArrowStepWooden));
