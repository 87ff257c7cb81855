// A torch of the volcano; rooms may give it a portal's pairing number, which it never reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void VolcanoTorchPreCreate(const Code& code) { PortalPairDefaults(code); }

}  // namespace

GAME_OBJECT(obj_torch_volcano, GAME_HANDLER(PreCreate_0, VolcanoTorchPreCreate));
