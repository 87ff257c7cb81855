// The overlay screen's "Players" button: the overlay's page 2.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Overlay_Players, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Players">),
            GAME_HANDLER(Mouse_7, demo::OverlayPageReleased<2>));

}  // namespace
