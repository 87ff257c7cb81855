#pragma once

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <vector>

// The game window over the system's window and video layer: one window per process, its messages
// translated into WindowMessage records, the displays it can sit on, the mouse cursor and the
// mouse cursor. Nothing above this layer sees the system library.
namespace platform {

// Starts the video layer. A headless run takes the offscreen driver unless the environment names
// one (SDL_VIDEODRIVER), so that it never needs a display. False when no driver starts.
bool Video_Start(bool headless);
// Stops the video layer; the window must be gone.
void Video_Stop();

struct ScreenRect {
    int32_t x, y, width, height;
};
// The primary display's area on the desktop; false when there is none.
bool Display_GetPrimaryBounds(ScreenRect* rect);
// The area of every display attached to the desktop, in the system's order.
std::vector<ScreenRect> Display_GetAll();
// The refresh rate of the display under the window (the primary one without a window) in Hz;
// 0 when the mode does not tell.
float Display_GetRefreshRate();
// The horizontal and vertical dots per inch of the primary display; false when the video layer is
// not running or the display does not tell.
bool Display_GetDpi(float* x, float* y);

enum class WindowMode : uint8_t {
    Windowed,    // with border and caption
    Borderless,  // no border
    Fullscreen,  // covers its display
};

struct WindowCreateInfo {
    int32_t x, y;  // screen position of the client area
    int32_t width, height;  // client size
    bool sizeable;  // the user may drag the border (windowed mode)
    WindowMode mode;
};
// Whether the window's pixels can reach a screen: false on a video driver that has none (offscreen),
// where presenting them would only cost time.
bool GameWindow_HasScreen();
// The video driver's name when the game window it gave cannot draw with OpenGL (a driver without
// it, such as SDL's "dummy"); null when the window can, or when there is none.
const char* GameWindow_DriverWithoutGl();
// How many times the system may have dropped the pixels the window showed (shown again, exposed,
// resized, restored): a frame like the one shown needs showing again only after a change of it.
uint64_t GameWindow_ShownLostCount();
// Creates the window, hidden behind no other; false when the system refuses.
bool GameWindow_Create(const WindowCreateInfo& info);
void GameWindow_Destroy();
bool GameWindow_Exists();
// The system window as an opaque address that scripts hand on to extensions; null without one.
void* GameWindow_Handle();

void GameWindow_SetTitle(const char* text);
// False without a window.
bool GameWindow_GetClientSize(int32_t* width, int32_t* height);
// Screen position of the client area's top-left corner; 0, 0 without a window.
void GameWindow_GetClientPosition(int32_t* x, int32_t* y);
void GameWindow_SetClientPosition(int32_t x, int32_t y);
void GameWindow_SetClientSize(int32_t width, int32_t height);
void GameWindow_SetMode(WindowMode mode, bool sizeable);
// Client size limits; 0 or less is no limit.
void GameWindow_SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight);
// Shows the window on top of the others with the focus.
void GameWindow_Raise();
void GameWindow_Minimise();
void GameWindow_Restore();
// While captured, the window keeps receiving the mouse outside its client area.
void GameWindow_SetMouseCapture(bool captured);
// Moves the cursor to the client point.
void GameWindow_WarpMouse(int32_t x, int32_t y);

// Takes the oldest message waiting for the window; false when none is waiting.
bool GameWindow_PollMessage(WindowMessageRecord* record);

// The modifier keys held now (ModifierBits).
uint32_t Keyboard_GetModifiers();
// Whether the system holds the left (or right) Shift key now.
bool Keyboard_ShiftSideHeld(bool right);
// Whether a key code is down at the system now; the sided codes 160-165 ask for one side. The
// display server tells keys only to the focused window, so without focus every key reads up.
bool Keyboard_KeyHeldNow(int32_t key);
// Queues a key-down or key-up of the key code among this window's own events, as if typed; false
// for a key without a scancode or without the video layer.
bool Keyboard_PostKey(int32_t key, bool down);
// The Num Lock toggle as the system keeps it, and a change of it (a Num Lock press and release is
// queued as well).
bool Keyboard_NumLockOn();
void Keyboard_SetNumLock(bool on);
// The cursor's position on the desktop.
void Mouse_GetScreenPosition(int32_t* x, int32_t* y);
// Moves the cursor to the desktop point.
void Mouse_WarpToScreen(int32_t x, int32_t y);

enum class SystemCursor : uint8_t {
    Arrow,
    Cross,
    IBeam,
    SizeNESW,
    SizeNS,
    SizeNWSE,
    SizeWE,
    Wait,
    Hand,
    No,
    ArrowWait,
    SizeAll,
    Hidden,
};
void Cursor_Show(SystemCursor cursor);
// Whether the cursor shows over the window.
bool Cursor_IsShown();

}  // namespace platform
