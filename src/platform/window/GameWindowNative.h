#pragma once

struct SDL_Window;

// The system window behind the game window, for the display device's GL context. Platform-internal:
// nothing outside src/platform/ includes this.
namespace platform {

// Null without a window.
SDL_Window* GameWindow_Native();

}  // namespace platform
