// The mouse-lock library: confines the system pointer to a rectangle of the screen and frees it
// again. It shares the game's SDL and finds the game window by the id the runner publishes.

#include <SDL.h>

#include <cmath>
#include <cstdlib>

namespace {

SDL_Window* GameWindow() {
    const char* id = SDL_GetHint("RUNNER_WINDOW_ID");
    if (id == nullptr || *id == '\0') return nullptr;
    const unsigned long value = std::strtoul(id, nullptr, 10);
    return value > 0 && value <= 0xffffffffUL ? SDL_GetWindowFromID(Uint32(value)) : nullptr;
}

// A script number as a pixel coordinate; anything that is no sensible one gives false.
bool Pixel(double value, int* out) {
    if (!std::isfinite(value) || value < -1e9 || value > 1e9) return false;
    *out = int(std::lround(value));
    return true;
}

// Confines the pointer to `rect`, or frees it for none. The game asks again every step; asking the
// window system again for what already holds would cost a round trip to the display server each
// frame. SDL keeps the rectangle, and confines the pointer to it again when the window regains
// the focus.
bool Confine(SDL_Window* window, const SDL_Rect* rect) {
    const SDL_Rect* held = SDL_GetWindowMouseRect(window);
    if (rect == nullptr ? held == nullptr : held != nullptr && SDL_RectEquals(held, rect)) return true;
    return SDL_SetWindowMouseRect(window, rect) == 0;
}

}  // namespace

// Screen position of the rectangle's top-left corner, its width and its height. 1 when the pointer
// is confined, 0 when there is no game window or the rectangle is empty.
extern "C" __attribute__((visibility("default"))) double display_mouse_lock(double x, double y, double width,
                                                                           double height) {
    SDL_Window* window = GameWindow();
    SDL_Rect rect;
    if (window == nullptr || !Pixel(x, &rect.x) || !Pixel(y, &rect.y) || !Pixel(width, &rect.w) ||
        !Pixel(height, &rect.h) || rect.w <= 0 || rect.h <= 0) {
        return 0;
    }
    int windowX = 0, windowY = 0;
    SDL_GetWindowPosition(window, &windowX, &windowY);
    rect.x -= windowX;
    rect.y -= windowY;
    return Confine(window, &rect) ? 1 : 0;
}

// Frees the pointer; 1 when there is a game window.
extern "C" __attribute__((visibility("default"))) double display_mouse_unlock() {
    SDL_Window* window = GameWindow();
    if (window == nullptr) return 0;
    return Confine(window, nullptr) ? 1 : 0;
}
