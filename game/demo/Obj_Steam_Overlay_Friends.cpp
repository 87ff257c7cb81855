// The overlay screen's "Friends" button: the overlay's page 0.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Overlay_Friends, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Friends">),
            GAME_HANDLER(Mouse_7, demo::OverlayPageReleased<0>));

}  // namespace
