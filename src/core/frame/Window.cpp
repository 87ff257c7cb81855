/*
 * Creates the game window from the header's flags, keeps Window_State in line with what the
 * platform window reports, and carries out the window builtins. Caption, position, size limits and
 * cursor go to the platform at once. A change of size, fullscreen or border also starts
 * resetCountdown, and the display applies the pending change when that runs out. The display then
 * calls back into the client size, placing and style functions at the end, which read the real
 * client size back into the state. Window_Create has to come first, since it replaces the whole
 * state.
 */
#include "core/frame/Window.h"
#include "core/services/Dialogs.h"

#include "core/datafile/GameData.h"
#include "core/datafile/GameOptions.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "graphics/device/Display.h"
#include "input/Gamepads.h"
#include "input/InputState.h"
#include "input/RecordFile.h"
#include "input/ViewPorts.h"
#include "platform/window/Display.h"
#include "platform/window/GameWindow.h"
#include "platform/window/MessageDialog.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <iterator>

WindowState Window_State;

namespace {

using platform::SystemCursor;

// The system cursors by cursor-table index.
constexpr SystemCursor kCursorTable[16] = {
    SystemCursor::Arrow,    SystemCursor::Hidden, SystemCursor::Cross,    SystemCursor::IBeam,
    SystemCursor::SizeNESW, SystemCursor::SizeNS, SystemCursor::SizeNWSE, SystemCursor::SizeWE,
    SystemCursor::Arrow,    SystemCursor::Wait,   SystemCursor::Hand,     SystemCursor::No,
    SystemCursor::ArrowWait, SystemCursor::Arrow, SystemCursor::SizeAll,  SystemCursor::Hidden,
};

// Cursor kinds of window_set_cursor and their cursor-table index; other kinds change nothing.
struct CursorKind {
    int32_t kind;
    // Has to stay within kCursorTable's 0 to 15, since ShowCursor indexes it without a check.
    int32_t index;
};
// Several kinds may share one cursor: -12 and -21 both give index 10, the hand, and -13 to -18 all
// give index 11. Each kind appears once, so the lookup finds at most one entry.
constexpr CursorKind kCursorKinds[] = {
    {0, 0},    {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-4, 3},   {-6, 4},   {-7, 5},
    {-8, 6},   {-9, 7},   {-10, 8},  {-11, 9},  {-12, 10}, {-21, 10}, {-13, 11}, {-14, 11},
    {-15, 11}, {-16, 11}, {-17, 11}, {-18, 11}, {-19, 12}, {-22, 14},
};

// Window_State.style holds only the windowed style, so callers pass Fullscreen in explicitly when
// that mode is wanted.
platform::WindowMode ModeOf(WindowStyle style) {
    switch (style) {
    case WindowStyle::Borderless:
        return platform::WindowMode::Borderless;
    case WindowStyle::Fullscreen:
        return platform::WindowMode::Fullscreen;
    default:
        return platform::WindowMode::Windowed;
    }
}

// The client size the window really has, after the system took a change.
void NoteClientSize() {
    int32_t width = 0, height = 0;
    // When the size cannot be read, the last known one stays.
    if (!platform::GameWindow_GetClientSize(&width, &height)) return;
    Window_State.clientWidth = width;
    Window_State.clientHeight = height;
}

void ShowCursor(int32_t index) {
    // The index is noted even when the game option hides the cursor, so currentCursor may name a
    // cursor that is not on screen.
    Window_State.currentCursor = index;
    platform::Cursor_Show(g_GameOptions.showCursor ? kCursorTable[index] : SystemCursor::Hidden);
}

// Starts the countdown after which the display applies a pending size or mode; a countdown at its
// last frame or longer than the usual one is left.
void StartResetCountdown() {
    WindowState& w = Window_State;
    // From 0 or 4 the count goes to 10, so a run of requests ends in one reset after the last of
    // them. A count of 1 stays, because that reset is already due, and so does one above 10.
    if (w.resetCountdown != 1 && w.resetCountdown <= WINDOW_RESET_FRAMES) w.resetCountdown = WINDOW_RESET_FRAMES;
}

}  // namespace

WindowSize Window_FitToScreen(int32_t width, int32_t height, int32_t screenWidth, int32_t screenHeight,
                              int32_t frameHeight, int32_t captionHeight, uint32_t flags) {
    const bool keepAspect = flags & HEADER_FLAG_KEEP_ASPECT;
    // Width goes first. With the aspect kept, 2560x1440 on a 1920x1080 screen is scaled by 0.75 to
    // 1920x1080, and the height step then has nothing left to cut. Without the flag each side is
    // cut on its own.
    if (width > screenWidth) {
        if (keepAspect) height = int32_t(float(height) * (float(screenWidth) / float(width)));
        width = screenWidth;
    }
    int32_t available = screenHeight;
    // The frame counts at top and bottom: a frame of 8 and a caption of 23 leave 1080 - 39 = 1041
    // lines.
    if (!(flags & HEADER_FLAG_BORDERLESS)) available -= 2 * frameHeight + captionHeight;
    if (height > available) {
        // This can only narrow the width further, so the limit set above still holds: 1000x2160
        // with 1080 available becomes 500x1080.
        if (keepAspect) width = int32_t(float(width) * (float(available) / float(height)));
        height = available;
    }
    return {width, height};
}

void Window_Create(int32_t width, int32_t height) {
    WindowState& w = Window_State;
    // A fresh state drops everything left by an earlier window, including its focus, size limits
    // and a posted quit.
    w = WindowState();
    Gamepad_CreateDirectInputPool();
    const uint32_t flags = g_GameData.infoFlags;
    // On this return, as on the later one, exists is still false, which is what makes the guarded
    // functions below do nothing.
    if (!platform::Video_Start(g_RunnerSettings.headless)) {
        g_ReleaseConsole->Output("Failed to create mainwindow\n");
        return;
    }
    // The display a live wallpaper covers: a number that names none is said, and the main one used.
    const RunnerSettings& settings = g_RunnerSettings;
    // With two displays the valid numbers are 0 and 1. The check only logs; the placement below
    // uses the primary display's bounds in either case.
    const int32_t displays = int32_t(platform::Display_GetAll().size());
    if (settings.monitorMode == RunnerSettings::MONITOR_INDEX &&
        (settings.monitorIndex < 0 || settings.monitorIndex >= displays)) {
        g_ReleaseConsole->Output("-monitor: there is no display %d (this machine has %d, from 0); the main display is "
                                 "used\n", int(settings.monitorIndex), int(displays));
    }
    // Filled with the requested size beforehand, so that if the bounds are left unset the fit
    // changes nothing and the window lands at 0, 0.
    platform::ScreenRect screen{0, 0, width, height};
    platform::Display_GetPrimaryBounds(&screen);
    // The window manager draws the decoration outside the client area and does not tell its size
    // before the window exists, so the whole screen height is available.
    const WindowSize size = Window_FitToScreen(width, height, screen.width, screen.height, 0, 0, flags);
    // The initial size is the fitted one, not the one the caller asked for.
    w.clientWidth = w.initialWidth = size.width;
    w.clientHeight = w.initialHeight = size.height;
    w.sizeable = flags & HEADER_FLAG_SIZEABLE;
    // Fullscreen is not stored here: the style is what the window returns to when it leaves
    // fullscreen.
    w.style = (flags & HEADER_FLAG_BORDERLESS) ? WindowStyle::Borderless : WindowStyle::Windowed;
    // The top byte is alpha and is forced to opaque.
    w.colour = 0xff000000 | g_GameOptions.windowColour;
    const bool fullscreen = flags & HEADER_FLAG_FULLSCREEN;

    StartupLog->Output("AdjustWindowRectEx\n");
    StartupLog->Output("RegisterClassEx\n");
    StartupLog->Output("CreateWindowEx\n");
    // Centred on the primary display: 1280x720 on a 1920x1080 screen at 0, 0 starts at 320, 180.
    const platform::WindowCreateInfo info{screen.x + (screen.width - size.width) / 2,
                                          screen.y + (screen.height - size.height) / 2,
                                          size.width,
                                          size.height,
                                          w.sizeable,
                                          ModeOf(fullscreen ? WindowStyle::Fullscreen : w.style)};
    if (!platform::GameWindow_Create(info)) {
        g_ReleaseConsole->Output("Failed to create mainwindow\n");
        return;
    }
    w.exists = true;
    Window_SetCaption(g_GameData.displayName.c_str());
    // Both the header flag and the option have to be on. Otherwise the kind is -1, which matches
    // cursor index 1 in kCursorKinds, so that Window_GetCursor agrees with what is shown.
    const bool arrow = (flags & HEADER_FLAG_SHOW_CURSOR) && g_GameOptions.showCursor;
    w.cursorKind = arrow ? 0 : -1;
    ShowCursor(arrow ? 0 : 1);
    // Controllers are enumerated once the window they are read for exists.
    Gamepad_InitDirectInput();
}

void Window_Destroy() {
    if (!Window_State.exists) return;
    // The procedure is called directly and before the platform window goes: it clears exists and
    // posts the quit. A second call therefore stops at the check above.
    Window_Procedure(platform::WindowMessage::Destroy, 0, 0);
    platform::GameWindow_Destroy();
    platform::Video_Stop();
}

void Window_TakeFocus() {
    if (!Window_State.exists) return;
    platform::GameWindow_Raise();
    // Sets the focus flag at once instead of waiting for the system's own message.
    Window_Procedure(platform::WindowMessage::SetFocus, 0, 0);
}

void Win32_MessageBoxTopmost(const char* text) {
    static constexpr platform::DialogButton kOk[] = {{1, "OK", true}};
    // A negative result counts as not shown, so the text then falls through to the console and is
    // not lost.
    if (Dialog_CanShow() && platform::MessageDialog_Show(Window_State.caption.c_str(), text ? text : "", kOk, 1) >= 0) return;
    g_ReleaseConsole->Output("%s\n", text ? text : "");
}

float Window_GetDisplayFrequency() { return platform::Display_GetRefreshRate(); }

// Sets 1 directly, the one low value that StartResetCountdown leaves alone, so a later size
// request cannot put this reset off.
void Window_RequestDisplayReset() { Window_State.resetCountdown = 1; }

void Window_BringToFront() {
    if (Window_State.exists) platform::GameWindow_Raise();
}

void Window_Center() {
    // Outside windowed mode the display decides where the window sits, so nothing is moved.
    if (!Window_State.exists || !GR_Display_Is_Windowed()) return;
    platform::ScreenRect screen;
    int32_t width = 0, height = 0;
    if (!platform::Display_GetPrimaryBounds(&screen) || !platform::GameWindow_GetClientSize(&width, &height)) return;
    platform::GameWindow_SetClientPosition(screen.x + (screen.width - width) / 2, screen.y + (screen.height - height) / 2);
}

// The kind last asked for, even if it has no entry in kCursorKinds and changed nothing on screen.
int32_t Window_GetCursor() { return Window_State.cursorKind; }
bool Window_GetFullscreen() { return GR_Display_Fullscreen_Requested(); }

int32_t Window_GetWidth() {
    int32_t width = 0, height = 0;
    // Asks the platform rather than the state, and gives 0 when there is no size to read.
    if (!platform::GameWindow_GetClientSize(&width, &height)) {
        g_DebugConsole->Output("GetClientRect failed (%d)\n", 0);
        return 0;
    }
    return width;
}

int32_t Window_GetHeight() {
    int32_t width = 0, height = 0;
    return platform::GameWindow_GetClientSize(&width, &height) ? height : 0;
}

// Tells the windowed style, so in fullscreen it answers for the window that will come back.
bool Window_GetShowBorder() { return Window_State.style == WindowStyle::Windowed; }

int32_t Window_GetX() {
    int32_t x, y;
    platform::GameWindow_GetClientPosition(&x, &y);
    return x;
}

int32_t Window_GetY() {
    int32_t x, y;
    platform::GameWindow_GetClientPosition(&x, &y);
    return y;
}

void Window_SetMousePosition(int32_t x, int32_t y) {
    if (Window_State.focus) platform::GameWindow_WarpMouse(x, y);
}

int32_t Window_GetDisplayMouseX() {
    int32_t x, y;
    // A position from the record file takes precedence; the system's pointer is read only when
    // there is none.
    if (!RecordFile_DisplayCursor(&x, &y)) platform::Mouse_GetScreenPosition(&x, &y);
    return x;
}

int32_t Window_GetDisplayMouseY() {
    int32_t x, y;
    if (!RecordFile_DisplayCursor(&x, &y)) platform::Mouse_GetScreenPosition(&x, &y);
    return y;
}

// A played-back session leaves the user's pointer alone: the next recorded frame says where the
// cursor went.
void Window_SetDisplayMousePosition(int32_t x, int32_t y) {
    // The record file is told even without focus; only the warp of the real pointer depends on it.
    RecordFile_MoveDisplayCursor(x, y);
    if (!RecordFile_IsPlayback() && Window_State.focus) platform::Mouse_WarpToScreen(x, y);
}

void Window_SetCaption(const char* text) {
    // A null text clears the caption, as a std::string must not be built from null. The stored
    // copy also serves Window_ApplyCaption and the message box title.
    Window_State.caption = text ? text : "";
    Window_ApplyCaption();
}

const std::string& Window_GetCaption() { return Window_State.caption; }

void Window_ApplyCaption() { platform::GameWindow_SetTitle(Window_State.caption.c_str()); }

void Window_SetCursor(int32_t kind) {
    // Stored before any check: kind -20 has no entry, so the cursor stays as it was while
    // Window_GetCursor returns -20.
    Window_State.cursorKind = kind;
    if (!g_GameOptions.showCursor) return;
    for (const CursorKind& entry : kCursorKinds) {
        if (entry.kind == kind) ShowCursor(entry.index);
    }
}

void Window_SetFullscreen(bool on) {
    // The countdown starts only when the display accepts the request as one that needs it.
    if (GR_Display_Request_Fullscreen(on)) StartResetCountdown();
}

void Window_SetPosition(int32_t x, int32_t y) {
    if (GR_Display_Is_Windowed()) platform::GameWindow_SetClientPosition(x, y);
}

// Only a change of the windowed style resets the display, and only while windowed is asked for:
// the mode applier calls this on every settings change, and a fullscreen window takes its
// windowed style when it leaves fullscreen.
void Window_SetShowBorder(bool on) {
    WindowState& w = Window_State;
    const WindowStyle style = on ? WindowStyle::Windowed : WindowStyle::Borderless;
    if (style == w.style) return;
    w.style = style;
    if (GR_Display_Fullscreen_Requested()) return;
    if (GR_Display_Is_Windowed()) {
        // The client position is saved and set again, since adding or removing the decoration can
        // shift the client area.
        int32_t x, y;
        platform::GameWindow_GetClientPosition(&x, &y);
        platform::GameWindow_SetMode(ModeOf(w.style), w.sizeable);
        platform::GameWindow_SetClientPosition(x, y);
        NoteClientSize();
    }
    StartResetCountdown();
}

// The window takes the size at once, so that its size reads back right after the call; the swap
// chain follows when the countdown runs out.
void Window_SetSize(int32_t width, int32_t height) {
    // A size with a side of 0 or less is dropped whole, so Window_SetRectangle then only moves the
    // window.
    if (width <= 0 || height <= 0) return;
    GR_Display_Set_Pending_Size(width, height);
    StartResetCountdown();
    GR_Apply_Window_Size();
}

void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
}

namespace {
void ApplySizeLimits() {
    // The platform takes the four limits together, so each setter stores its own and sends them
    // all again.
    const WindowState& w = Window_State;
    platform::GameWindow_SetSizeLimits(w.minWidth, w.minHeight, w.maxWidth, w.maxHeight);
}
}  // namespace

void Window_SetMinWidth(int32_t width) {
    Window_State.minWidth = width;
    ApplySizeLimits();
}

void Window_SetMaxWidth(int32_t width) {
    Window_State.maxWidth = width;
    ApplySizeLimits();
}

void Window_SetMinHeight(int32_t height) {
    Window_State.minHeight = height;
    ApplySizeLimits();
}

void Window_SetMaxHeight(int32_t height) {
    Window_State.maxHeight = height;
    ApplySizeLimits();
}

// Given 0x12345678 this stores 0xff345678, and Window_GetColour returns 0x345678.
void Window_SetColour(uint32_t colour) { Window_State.colour = 0xff000000 | (colour & 0xffffff); }
uint32_t Window_GetColour() { return Window_State.colour & 0xffffff; }
double Window_GetMouseX() { return IO_GetWindowMouseX(0); }
double Window_GetMouseY() { return IO_GetWindowMouseY(0); }
int32_t Window_GetInitialWidth() { return Window_State.initialWidth; }
int32_t Window_GetInitialHeight() { return Window_State.initialHeight; }

int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>* rects) {
    const std::vector<platform::ScreenRect> displays = platform::Display_GetAll();
    for (const platform::ScreenRect& d : displays) {
        // Widened to double before adding, so the sums cannot overflow an int.
        const double left = d.x, top = d.y, right = double(d.x) + d.width, bottom = double(d.y) + d.height;
        double part[4] = {0, 0, 0, 0};
        // The comparisons are strict, so a rectangle that only touches a display's edge does not
        // overlap it.
        if (x1 < right && x2 > left && y1 < bottom && y2 > top) {
            part[0] = std::max(x1, left);
            part[1] = std::max(y1, top);
            part[2] = std::min(x2, right);
            part[3] = std::min(y2, bottom);
        }
        // Values are appended and the vector is not cleared, so callers that index by display
        // start with an empty one. A rectangle from 1800, 100 to 2000, 300 on a 1920x1080 display
        // at 0, 0 adds 1800, 100, 1920, 300 and then 0, 0, 1920, 1080.
        rects->insert(rects->end(), std::begin(part), std::end(part));
        rects->insert(rects->end(), {left, top, right, bottom});
    }
    return int32_t(displays.size());
}

void Window_KeepOnDisplay() {
    int32_t x, y, width, height;
    if (!platform::GameWindow_GetClientSize(&width, &height)) return;
    platform::GameWindow_GetClientPosition(&x, &y);
    std::vector<double> rects;
    const int32_t count = Window_GetVisibleRects(x, y, x + width, y + height, &rects);
    if (Display_FindBestRect(x, y, width, height, count, rects.data(), false) >= 0) return;
    // Reached only when the first search found no display showing the window; the last argument
    // now asks for the nearest instead.
    const int32_t nearest = Display_FindBestRect(x, y, width, height, count, rects.data(), true);
    if (nearest < 0) return;
    // Eight values per display, the bounds in the last four: display 1 starts at 8 and its bounds
    // at 12.
    const double* d = rects.data() + size_t(nearest) * 8;
    // For a display from 0 to 1920, a window 800 wide at x 2500 moves to 1120. One 2000 wide would
    // give -80, and the outer max brings it to 0.
    const int32_t left = int32_t(d[4]), top = int32_t(d[5]), right = int32_t(d[6]), bottom = int32_t(d[7]);
    // Onto the display's area, its top-left corner first when the window is the larger.
    platform::GameWindow_SetClientPosition(std::max(left, std::min(x, right - width)),
                                           std::max(top, std::min(y, bottom - height)));
}

void Window_SetClientSize(int32_t width, int32_t height) {
    platform::GameWindow_SetClientSize(width, height);
    // The system may grant another size than the one asked for, so the real one is read back.
    NoteClientSize();
}

void Window_Place(int32_t x, int32_t y, int32_t width, int32_t height) {
    platform::GameWindow_SetClientSize(width, height);
    platform::GameWindow_SetClientPosition(x, y);
    NoteClientSize();
}

void Window_ApplyStyle(bool fullscreen) {
    const WindowState& w = Window_State;
    // The stored style is left alone, so a later call with false brings back the border or its
    // absence.
    platform::GameWindow_SetMode(ModeOf(fullscreen ? WindowStyle::Fullscreen : w.style), w.sizeable);
    NoteClientSize();
}
