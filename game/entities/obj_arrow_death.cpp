// The arrow that the death-realm turrets shoot; it breaks into splinters of its own colour.
#include "entities/Arrow.h"

namespace {

using namespace game;

constexpr int kSplinters = 24;

void ArrowStepDeathRealm(const Code& code) { ArrowStep(code, kSplinters); }

}  // namespace

GAME_OBJECT(obj_arrow_death, GAME_HANDLER(Create_0, ArrowCreate), GAME_HANDLER(Other_12, ArrowStepDeathRealm));
