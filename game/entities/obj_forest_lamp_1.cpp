// The first lamp of the forest; rooms may give it a portal's pairing number, which it never reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void ForestLampPreCreate(const Code& code) { PortalPairDefaults(code); }

}  // namespace

GAME_OBJECT(obj_forest_lamp_1, GAME_HANDLER(PreCreate_0, ForestLampPreCreate));
