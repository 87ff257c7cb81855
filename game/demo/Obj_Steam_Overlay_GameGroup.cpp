// The overlay screen's "GameGroup" button: the overlay's page 4.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Overlay_GameGroup, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"GameGroup">),
            GAME_HANDLER(Mouse_7, demo::OverlayPageReleased<4>));

}  // namespace
