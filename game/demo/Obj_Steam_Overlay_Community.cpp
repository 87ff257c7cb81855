// The overlay screen's "Community" button: the overlay's page 1.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Overlay_Community, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Community">),
            GAME_HANDLER(Mouse_7, demo::OverlayPageReleased<1>));

}  // namespace
