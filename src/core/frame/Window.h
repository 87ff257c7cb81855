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
    WindowStyle style = WindowStyle::Windowed;
    bool fullscreen = false;
    int32_t restoreWidth = 0, restoreHeight = 0;  // windowed size remembered when going fullscreen
    int32_t initialWidth = 0, initialHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;    // the drawing size
    int32_t requestedWidth = 0, requestedHeight = 0;
    bool sizeChanged = false;
    // Frames left before a requested size or mode is applied; 0 when none is pending.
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
int32_t Window_GetVisibleRects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<double>* rects);
// After a resize: the window is moved onto the display it overlaps most, or else the nearest one,
// keeping its size where it fits.
void Window_KeepOnScreen();
int32_t Window_GetInitialWidth();
int32_t Window_GetInitialHeight();

// Applies the requested size and the fullscreen state to the window; the display layer calls it
// while the reset countdown runs.
void Window_ApplyRequestedSize();
