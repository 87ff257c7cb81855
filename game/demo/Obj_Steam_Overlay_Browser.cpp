// The overlay screen's "Browser" button: the overlay's web browser at one fixed address.
#include "demo/OverlayButton.h"

namespace {

using namespace game;

constexpr const char* kAddress = "https://example.com/";

void BrowserReleased(const Code& code) { code.Call<"steam_activate_overlay_browser">(kAddress); }

GAME_OBJECT(Obj_Steam_Overlay_Browser, GAME_HANDLER(Create_0, demo::OverlayButtonCreate<"Browser">),
            GAME_HANDLER(Mouse_7, BrowserReleased));

}  // namespace
