// The main screen's "Screenshot" button: as the left button goes down over it, the screen is saved
// to a file that is handed to the service's screenshots with the window's size.
#include "demo/DemoButton.h"

namespace {

using namespace game;

constexpr const char* kFile = "Screenshot.png";

void ScreenshotPressed(const Code& code) {
    code.Call<"screen_save">(kFile);
    const Value width = code.Call<"window_get_width">(), height = code.Call<"window_get_height">();
    code.Call<"show_debug_message">(code.Call<"steam_send_screenshot">(kFile, width, height));
}

GAME_OBJECT(Obj_Steam_Screenshot, GAME_HANDLER(Create_0, demo::LabelledButtonCreate<"Screenshot">),
            GAME_HANDLER(Mouse_4, ScreenshotPressed));

}  // namespace
