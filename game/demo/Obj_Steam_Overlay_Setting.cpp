// The overlay screen's "Settings" button: the overlay's page 3.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Overlay_Setting, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Settings">),
            GAME_HANDLER(Mouse_7, demo::OverlayPageReleased<3>));

}  // namespace
