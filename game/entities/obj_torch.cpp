// A torch; rooms may give it a portal's pairing number, which it never reads.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

void TorchPreCreate(const Code& code) { PortalPairDefaults(code); }

}  // namespace

GAME_OBJECT(obj_torch, GAME_HANDLER(PreCreate_0, TorchPreCreate));
