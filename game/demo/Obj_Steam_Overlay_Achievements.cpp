// The overlay screen's "Achievements" button: the overlay's page 5.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Overlay_Achievements, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Achievements">),
            GAME_HANDLER(Mouse_7, demo::OverlayPageReleased<5>));

}  // namespace
