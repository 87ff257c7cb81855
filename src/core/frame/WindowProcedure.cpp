/*
 * Turns window messages into input events and changes of window state. Run_PumpMessages polls the
 * platform's records on the main thread and passes each to Window_Procedure, where a case either
 * returns, which ends the message there, or breaks on to Window_DefaultProcedure. A resize by the
 * user is not applied here but stored as a pending size with a countdown for the display. Quitting
 * takes two steps: Run_PostQuit sets a flag, and the pump lowers the running flag once the queue
 * is empty.
 */
#include "core/frame/Window.h"

#include "core/datafile/GameOptions.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "core/services/PauseEvent.h"
#include "graphics/device/Display.h"
#include "input/Gamepads.h"
#include "input/InputHooks.h"
#include "input/InputState.h"
#include "input/JoystickEvents.h"
#include "input/TouchContacts.h"
#include "platform/window/GameWindow.h"
#include "platform/window/KeyCodes.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/MainThread.h"

using platform::WindowMessage;

namespace {

struct MouseButtonMessage {
    WindowMessage message;
    int32_t button;  // the extra-button message gives 4 or 5 by its wParam
    bool down;
};
constexpr MouseButtonMessage kMouseButtons[] = {
    {WindowMessage::LeftButtonDown, 1, true},   {WindowMessage::LeftButtonUp, 1, false},
    {WindowMessage::RightButtonDown, 2, true},  {WindowMessage::RightButtonUp, 2, false},
    {WindowMessage::MiddleButtonDown, 3, true}, {WindowMessage::MiddleButtonUp, 3, false},
    {WindowMessage::ExtraButtonDown, 4, true},  {WindowMessage::ExtraButtonUp, 4, false},
};

// Null means the message is not a mouse button's, which the procedure's default case relies on.
const MouseButtonMessage* FindMouseButton(WindowMessage message) {
    for (const MouseButtonMessage& entry : kMouseButtons) {
        if (entry.message == message) return &entry;
    }
    return nullptr;
}

void MouseButton(const MouseButtonMessage& entry, uint64_t wParam, int64_t lParam) {
    WindowState& w = Window_State;
    int32_t button = entry.button;
    if (entry.message == WindowMessage::ExtraButtonDown || entry.message == WindowMessage::ExtraButtonUp) {
        // The high word tells the extra buttons apart: 2 gives button 5 and anything else button
        // 4, so a wParam of 0x00020000 is button 5.
        button = ((wParam >> 16) & 0xffff) == 2 ? 5 : 4;
    }
    const int32_t x = platform::PointX(lParam), y = platform::PointY(lParam);
    if (entry.down) {
        // The capture is taken with the first button held and kept until the last is released, so
        // a drag that leaves the window still reports its moves and its release. Left then right
        // down counts 1, 2; releasing the left leaves 1 and the capture stays.
        if (++w.captureCount == 1) platform::GameWindow_SetMouseCapture(true);
        IO_OnMouseDown(button, x, y);
        return;
    }
    if (--w.captureCount <= 0) {
        // A release whose press never came here would make the count negative, and the next press
        // would then not take the capture.
        w.captureCount = 0;
        platform::GameWindow_SetMouseCapture(false);
    }
    IO_OnMouseUp(button, x, y);
}

// Alt and Ctrl also go to the input layer as their left- or right-hand key; Shift only as itself.
void ModifierAwareKey(uint64_t wParam, int64_t lParam, bool down) {
    const int32_t key = int32_t(wParam & 0xff);
    const bool right = lParam & platform::LPARAM_EXTENDED_KEY;
    const bool repeat = lParam & platform::LPARAM_REPEAT;
    int32_t sided = 0;
    if (key == platform::KEY_ALT) sided = right ? platform::KEY_RIGHT_ALT : platform::KEY_LEFT_ALT;
    if (key == platform::KEY_CONTROL) sided = right ? platform::KEY_RIGHT_CONTROL : platform::KEY_LEFT_CONTROL;
    if (down) {
        IO_OnKeyDown(key, repeat);
        // A right Ctrl arrives as two keys, KEY_CONTROL and then KEY_RIGHT_CONTROL; the release
        // above follows the same order.
        if (sided) IO_OnKeyDown(sided, repeat);
    } else {
        IO_OnKeyUp(key);
        if (sided) IO_OnKeyUp(sided);
    }
}

int64_t Size(uint64_t wParam, int64_t lParam) {
    WindowState& w = Window_State;
    const bool restored = wParam == platform::SIZE_KIND_RESTORED || wParam == platform::SIZE_KIND_MAXIMISED;
    // Checked before the first message is used up, so a minimise or a fullscreen size does not
    // count as the creation's own.
    if (!GR_Display_Is_Windowed() || !restored) return 0;
    if (!w.sizeMessageSeen) {
        w.sizeMessageSeen = true;
        return 0;
    }
    // While a reset is pending its size stands, so messages caused by Window_SetSize cannot
    // replace the size it asked for.
    if (w.resetCountdown != 0) return 0;
    // Width in the low word, height in the high one: 0x02D00500 is 1280x720.
    int32_t width = int32_t(lParam & 0xffff), height = int32_t((lParam >> 16) & 0xffff);
    // The window system tells of sizes the display gave the window itself, after the reset that
    // gave them: those need no second reset.
    if (width == GR_Window_Get_Width() && height == GR_Window_Get_Height()) return 0;
    // One side of zero turns both into -1, so a half-empty size is never passed on.
    if (width == 0 || height == 0) width = height = -1;
    // The user sized the window: the reset keeps it where the user left it.
    GR_Display_Set_Pending_Size(width, height);
    // The count is 0 here, so it can be set without the exceptions that StartResetCountdown makes.
    w.resetCountdown = WINDOW_RESET_FRAMES;
    return 0;
}

// The wheel's delta sits in the high word; the message is always taken.
int64_t Wheel(uint64_t wParam) {
    // The casts give the word its sign back: 0xff88 becomes -120, a turn down. Each message makes
    // one wheel event whatever the size of its delta, and a delta of 0 makes none.
    const int16_t delta = int16_t(uint16_t((wParam >> 16) & 0xffff));
    if (delta > 0) IO_OnWheelUp();
    if (delta < 0) IO_OnWheelDown();
    return 0;
}

}  // namespace

int64_t Window_Procedure(WindowMessage message, uint64_t wParam, int64_t lParam) {
    WindowState& w = Window_State;
    switch (message) {
    case WindowMessage::Destroy:
        w.exists = false;
        Run_PostQuit();
        break;
    case WindowMessage::Size:
        return Size(wParam, lParam);
    case WindowMessage::Activate:
        if (wParam == 0 && lParam == 0) Run_RequestPauseEvent();
        // Goes by the mode asked for. A fullscreen window is minimised when it loses activation
        // and restored when it gains it.
        if (Window_GetFullscreen()) {
            if (wParam != 0)
                platform::GameWindow_Restore();
            else
                platform::GameWindow_Minimise();
        }
        break;
    case WindowMessage::SetFocus:
        w.focus = true;
        return 0;
    case WindowMessage::KillFocus:
        w.focus = false;
        return 0;
    case WindowMessage::Close:
        g_ReleaseConsole->Output("###game_end###254\n");
        Run_PostQuit();
        return 0;
    case WindowMessage::ActivateApp:
        // Keys released while another application is active send no message here, so held keys are
        // cleared on both leaving and returning, or they would stay down.
        IO_ClearKeys();
        IO_ClearDevice(0);
        w.focus = wParam != 0;
        break;
    case WindowMessage::KeyDown:
    case WindowMessage::SysKeyDown:
        // Alt+F4 leaves for the default procedure, which turns it into a close; the input layer
        // never sees this F4 go down.
        if (message == WindowMessage::SysKeyDown && (wParam & 0xff) == platform::KEY_F4) break;
        // With the option on, Alt+Enter belongs to the fullscreen toggle (the system command that
        // follows the key): the game never sees that Enter as a confirm.
        if (message == WindowMessage::SysKeyDown && (wParam & 0xff) == platform::KEY_ENTER &&
            g_GameOptions.altEnterFullscreen) {
            w.enterTakenByToggle = true;
            return 0;
        }
        ModifierAwareKey(wParam, lParam, true);
        return 0;
    case WindowMessage::KeyUp:
    case WindowMessage::SysKeyUp:
        // The release comes as KeyUp or SysKeyUp depending on whether Alt was let go first, so
        // both look at the flag. Clearing it lets the next Enter reach the game.
        if ((wParam & 0xff) == platform::KEY_ENTER && w.enterTakenByToggle) {
            w.enterTakenByToggle = false;
            return 0;
        }
        ModifierAwareKey(wParam, lParam, false);
        return 0;
    case WindowMessage::Char:
        IO_OnChar(uint32_t(wParam));
        return 0;
    case WindowMessage::SysCommand:
        // 13 is the Enter key's code. The command is taken even when the option is off, and then
        // nothing happens.
        if (wParam == platform::SYS_COMMAND_KEY_MENU && lParam == 13) {
            if (g_GameOptions.altEnterFullscreen) Window_SetFullscreen(!Window_GetFullscreen());
            return 0;
        }
        break;
    case WindowMessage::MouseMove:
        IO_OnMouseMove(platform::PointX(lParam), platform::PointY(lParam));
        break;
    case WindowMessage::MouseWheel:
        return Wheel(wParam);
    case WindowMessage::PointerDown:
        // With every contact slot taken the finger is left to the default handling.
        if (TouchContact_PointerDown(int32_t(wParam), platform::PointX(lParam), platform::PointY(lParam)) < 0) break;
        return 0;
    case WindowMessage::PointerUpdate:
        TouchContact_PointerUpdate(int32_t(wParam), platform::PointX(lParam), platform::PointY(lParam));
        return 0;
    case WindowMessage::PointerUp:
        TouchContact_PointerUp(int32_t(wParam), platform::PointX(lParam), platform::PointY(lParam));
        return 0;
    case WindowMessage::DeviceChange:
        Run_DetectJoysticks();
        Gamepad_RescanXInput();
        if (!g_RunnerSettings.noDirectInput) Gamepad_RescanDirectInput();
        break;
    default:
        // Button messages are handled here and still go on to the default procedure, unlike the
        // keys.
        if (const MouseButtonMessage* entry = FindMouseButton(message)) MouseButton(*entry, wParam, lParam);
        break;
    }
    return Window_DefaultProcedure(message, wParam, lParam);
}

int64_t Window_DefaultProcedure(WindowMessage message, uint64_t wParam, int64_t lParam) {
    if (message == WindowMessage::SysKeyDown && (wParam & 0xff) == platform::KEY_F4) {
        // The close case returns without coming back here, so the two procedures do not call each
        // other endlessly.
        return Window_Procedure(WindowMessage::Close, 0, lParam);
    }
    return 0;
}

int64_t Run_PumpMessages() {
    // Precise sleeps call this from any thread, so other threads get 0 and leave the queue alone.
    if (!Thread_IsMainThread()) return 0;
    int64_t result = 0;
    platform::WindowMessageRecord record;
    while (platform::GameWindow_PollMessage(&record)) result = Window_Procedure(record.message, record.wParam, record.lParam);
    // Looked at only after the queue is drained, so input that was already waiting is still
    // handled. Clearing the flag makes one quit count once, however often it was posted.
    if (Window_State.quitPosted) {
        Window_State.quitPosted = false;
        g_Runner.running = 0;
        g_Runner.quitReceived = true;
    }
    return result;
}

void Run_PostQuit() { Window_State.quitPosted = true; }
