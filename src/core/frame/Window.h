#pragma once

#include "platform/window/WindowMessages.h"

#include <cstdint>
#include <string>
#include <vector>

// The game window: its creation from the data file's header, its state, the procedure that turns
// its messages into input and window state, the message pump, and the operations behind the
// window builtins. Everything here runs on the main thread.

enum class WindowStyle : uint8_t {
    Windowed,    // border and caption; sizeable when the header asks for it
    Borderless,
    Fullscreen,
};

struct WindowState {
    bool exists = false;
    bool sizeable = false;  // the windowed style lets the user drag the border
    // The windowed style: bordered or borderless. Whether fullscreen is asked for is the display's
    // (GR_Display_Fullscreen_Requested), which applies it.
    WindowStyle style = WindowStyle::Windowed;
    int32_t initialWidth = 0, initialHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;    // the client size the window was last given
    // Frames left before a requested size or mode is applied; 0 when none is pending, 1 when the
    // display resets at the start of the next frame.
    int32_t resetCountdown = 0;
    bool sizeMessageSeen = false;  // the first size message after creation is the creation's own
    bool focus = false;
    int32_t captureCount = 0;  // mouse buttons held
    std::string caption;
    uint32_t colour = 0xff000000;  // 0xAABBGGRR
    int32_t minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
    int32_t cursorKind = 0;     // the last kind set
    int32_t currentCursor = 0;  // index into the cursor table
    bool quitPosted = false;
    // The Enter of an Alt+Enter that toggled fullscreen: its release is not the game's either.
    bool enterTakenByToggle = false;
};

// Owned by the window module; other code reads it and changes it through the functions below.
extern WindowState Window_State;

inline constexpr int32_t WINDOW_RESET_FRAMES = 10;

struct WindowSize {
    int32_t width, height;
};
// Fits a header size on a screen: a width beyond the screen is cut to it (the height scaled with
// it under HEADER_FLAG_KEEP_ASPECT), then a height beyond what the screen leaves below the
// window's decoration (none when borderless) likewise. Products are single precision, truncated.
WindowSize Window_FitToScreen(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight,
                              int32_t frameHeight, int32_t captionHeight, uint32_t flags);

// Creates the window with the header's flags and the client size fitted to the screen, captioned
// with the display name. On failure it logs and leaves no window; start-up goes on.
void Window_Create(int32_t width, int32_t height);
void Window_Destroy();
// Gives the window the keyboard focus, as the system tells the procedure.
void Window_TakeFocus();

// Handles one message; unhandled ones go to Window_DefaultProcedure. Returns the message's result.
int64_t Window_Procedure(platform::WindowMessage message, uint64_t wParam, int64_t lParam);
// What the system does with a message the procedure leaves: Alt+F4 closes the window.
int64_t Window_DefaultProcedure(platform::WindowMessage message, uint64_t wParam, int64_t lParam);

// Drains the window's messages through the procedure; only on the main thread. A posted quit is
// taken once no other message waits: the running flag falls and the quit is noted. Returns the
// last message's result.
int64_t Run_PumpMessages();
void Run_PostQuit();

// A top-most message box captioned with the window caption. Without a display, under -headless or
// -noerrors the text goes to the release console instead.
void Win32_MessageBoxTopmost(const char* text);

// Refresh rate of the window's display; 0 when unknown.
float Window_GetDisplayFrequency();
// The display resets at the start of the next frame, and this frame presents nothing.
void Window_RequestDisplayReset();

// The operations of the window builtins.
void Window_BringToFront();
void Window_Center();
int32_t Window_GetCursor();
bool Window_GetFullscreen();
int32_t Window_GetWidth();
int32_t Window_GetHeight();
bool Window_GetShowBorder();
int32_t Window_GetX();
int32_t Window_GetY();
void Window_SetMousePosition(int32_t x, int32_t y);
// The cursor on the desktop; setting it, like the client position, only while the window has focus.
int32_t Window_GetDisplayMouseX();
int32_t Window_GetDisplayMouseY();
void Window_SetDisplayMousePosition(int32_t x, int32_t y);
void Window_SetCaption(const char* text);
const std::string& Window_GetCaption();
// Gives the stored caption to the window again.
void Window_ApplyCaption();
void Window_SetCursor(int32_t kind);
void Window_SetFullscreen(bool on);
void Window_SetPosition(int32_t x, int32_t y);
void Window_SetShowBorder(bool on);
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_SetMinWidth(int32_t width);
void Window_SetMaxWidth(int32_t width);
void Window_SetMinHeight(int32_t height);
void Window_SetMaxHeight(int32_t height);
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
double Window_GetMouseX();
double Window_GetMouseY();
// For every display: the part of the rectangle (x1, y1)-(x2, y2) on it (zeros when they do not
// overlap) and the display's own left, top, right and bottom, 8 values each; returns the count.
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>* rects);
// A window that lies on no display is moved onto the nearest one, its size kept; a window that
// shows on any display, even in part or larger than it, stays where it is.
void Window_KeepOnDisplay();
int32_t Window_GetInitialWidth();
int32_t Window_GetInitialHeight();

// What the display does to the window when it applies a size or mode: the client size of a
// windowed window (its top-left kept), its client area placed on the desktop, and its style.
void Window_SetClientSize(int32_t width, int32_t height);
void Window_Place(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_ApplyStyle(bool fullscreen);
