#include "platform/window/GameWindow.h"

#include "platform/window/DialogWindowLoop.h"
#include "platform/window/GameWindowNative.h"
#include "platform/window/KeyCodes.h"
#include "platform/SharedLibraries.h"

#include <SDL.h>

#include <sched.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <deque>

namespace platform {

namespace {

// The one window of the process and the messages translated from its events, oldest first.
struct WindowLayer {
    SDL_Window* window = nullptr;
    std::deque<WindowMessageRecord> pending;
    SDL_Cursor* cursors[size_t(SystemCursor::Hidden)] = {};
    // The finger that is also reported as the mouse: the first one down while no other is.
    SDL_FingerID primaryFinger = 0;
    bool hasPrimary = false;
    int32_t fingersDown = 0;
    // Counts the times the system may have dropped what the window showed.
    uint64_t shownLost = 0;
};
WindowLayer s_layer;

struct KeyMapping {
    SDL_Scancode scancode;
    uint8_t key;
    bool extended;  // the right-hand twin of a modifier key
};

constexpr KeyMapping kKeyTable[] = {
    {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE, false},
    {SDL_SCANCODE_TAB, KEY_TAB, false},
    {SDL_SCANCODE_CLEAR, KEY_CLEAR, false},
    {SDL_SCANCODE_RETURN, KEY_ENTER, false},
    {SDL_SCANCODE_KP_ENTER, KEY_ENTER, false},
    {SDL_SCANCODE_LSHIFT, KEY_SHIFT, false},
    {SDL_SCANCODE_RSHIFT, KEY_SHIFT, false},
    {SDL_SCANCODE_LCTRL, KEY_CONTROL, false},
    {SDL_SCANCODE_RCTRL, KEY_CONTROL, true},
    {SDL_SCANCODE_LALT, KEY_ALT, false},
    {SDL_SCANCODE_RALT, KEY_ALT, true},
    {SDL_SCANCODE_PAUSE, KEY_PAUSE, false},
    {SDL_SCANCODE_CAPSLOCK, KEY_CAPS_LOCK, false},
    {SDL_SCANCODE_ESCAPE, KEY_ESCAPE, false},
    {SDL_SCANCODE_SPACE, KEY_SPACE, false},
    {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP, false},
    {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN, false},
    {SDL_SCANCODE_END, KEY_END, false},
    {SDL_SCANCODE_HOME, KEY_HOME, false},
    {SDL_SCANCODE_LEFT, KEY_LEFT, false},
    {SDL_SCANCODE_UP, KEY_UP, false},
    {SDL_SCANCODE_RIGHT, KEY_RIGHT, false},
    {SDL_SCANCODE_DOWN, KEY_DOWN, false},
    {SDL_SCANCODE_PRINTSCREEN, KEY_PRINT_SCREEN, false},
    {SDL_SCANCODE_INSERT, KEY_INSERT, false},
    {SDL_SCANCODE_DELETE, KEY_DELETE, false},
    {SDL_SCANCODE_LGUI, KEY_LEFT_SYSTEM, false},
    {SDL_SCANCODE_RGUI, KEY_RIGHT_SYSTEM, false},
    {SDL_SCANCODE_APPLICATION, KEY_MENU, false},
    {SDL_SCANCODE_KP_MULTIPLY, KEY_NUMPAD_MULTIPLY, false},
    {SDL_SCANCODE_KP_PLUS, KEY_NUMPAD_ADD, false},
    {SDL_SCANCODE_KP_MINUS, KEY_NUMPAD_SUBTRACT, false},
    {SDL_SCANCODE_KP_PERIOD, KEY_NUMPAD_DECIMAL, false},
    {SDL_SCANCODE_KP_DIVIDE, KEY_NUMPAD_DIVIDE, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUM_LOCK, false},
    {SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL_LOCK, false},
    {SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON, false},
    {SDL_SCANCODE_EQUALS, KEY_EQUALS, false},
    {SDL_SCANCODE_COMMA, KEY_COMMA, false},
    {SDL_SCANCODE_MINUS, KEY_MINUS, false},
    {SDL_SCANCODE_PERIOD, KEY_PERIOD, false},
    {SDL_SCANCODE_SLASH, KEY_SLASH, false},
    {SDL_SCANCODE_GRAVE, KEY_GRAVE, false},
    {SDL_SCANCODE_LEFTBRACKET, KEY_LEFT_BRACKET, false},
    {SDL_SCANCODE_BACKSLASH, KEY_BACKSLASH, false},
    {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHT_BRACKET, false},
    {SDL_SCANCODE_APOSTROPHE, KEY_APOSTROPHE, false},
};

// The table above, plus the runs of letters, digits, keypad digits and function keys, by scancode.
struct KeyLookup {
    std::array<uint8_t, SDL_NUM_SCANCODES> key{};
    std::array<bool, SDL_NUM_SCANCODES> extended{};

    KeyLookup() {
        for (const KeyMapping& m : kKeyTable) {
            key[m.scancode] = m.key;
            extended[m.scancode] = m.extended;
        }
        for (int i = 0; i < 26; ++i) key[SDL_SCANCODE_A + i] = uint8_t('A' + i);
        // The scancodes run 1 .. 9 then 0.
        for (int i = 0; i < 9; ++i) key[SDL_SCANCODE_1 + i] = uint8_t('1' + i);
        key[SDL_SCANCODE_0] = '0';
        for (int i = 0; i < 9; ++i) key[SDL_SCANCODE_KP_1 + i] = uint8_t(KEY_NUMPAD_0 + 1 + i);
        key[SDL_SCANCODE_KP_0] = KEY_NUMPAD_0;
        for (int i = 0; i < 12; ++i) key[SDL_SCANCODE_F1 + i] = uint8_t(KEY_F1 + i);
    }
};

const KeyLookup& Keys() {
    static const KeyLookup lookup;
    return lookup;
}

// The left- and right-hand modifier keys by their own codes, which the table above folds into one.
struct SidedKey {
    SDL_Scancode scancode;
    uint8_t key;
};
constexpr SidedKey kSidedKeys[] = {
    {SDL_SCANCODE_LSHIFT, KEY_LEFT_SHIFT}, {SDL_SCANCODE_RSHIFT, KEY_RIGHT_SHIFT}, {SDL_SCANCODE_LCTRL, KEY_LEFT_CONTROL},
    {SDL_SCANCODE_RCTRL, KEY_RIGHT_CONTROL}, {SDL_SCANCODE_LALT, KEY_LEFT_ALT},   {SDL_SCANCODE_RALT, KEY_RIGHT_ALT},
};

// The first scancode that gives the key code; SDL_SCANCODE_UNKNOWN for none.
SDL_Scancode ScancodeOf(int32_t key) {
    if (key <= KEY_NONE || key > 0xff) return SDL_SCANCODE_UNKNOWN;
    for (const SidedKey& sided : kSidedKeys) {
        if (sided.key == key) return sided.scancode;
    }
    for (int i = 0; i < SDL_NUM_SCANCODES; ++i) {
        if (Keys().key[size_t(i)] == key) return SDL_Scancode(i);
    }
    return SDL_SCANCODE_UNKNOWN;
}

// Keys that type no text still give their control character: backspace, tab, enter and escape.
bool IsControlCharacterKey(uint8_t key) {
    return key == KEY_BACKSPACE || key == KEY_TAB || key == KEY_ENTER || key == KEY_ESCAPE;
}

void Push(WindowMessage message, uint64_t wParam = 0, int64_t lParam = 0) {
    s_layer.pending.push_back({message, wParam, lParam});
}

int64_t MousePosition() {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return PackPoint(x, y);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        ++s_layer.shownLost;
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        ++s_layer.shownLost;
        const bool maximised = s_layer.window && (SDL_GetWindowFlags(s_layer.window) & SDL_WINDOW_MAXIMIZED);
        Push(WindowMessage::Size, uint64_t(maximised ? SIZE_KIND_MAXIMISED : SIZE_KIND_RESTORED),
             int64_t(uint32_t(event.data1) & 0xffff) | (int64_t(uint32_t(event.data2) & 0xffff) << 16));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        Push(WindowMessage::Size, SIZE_KIND_MINIMISED, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push(WindowMessage::ActivateApp, 1);
        Push(WindowMessage::Activate, 1, 0);
        Push(WindowMessage::SetFocus);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        Push(WindowMessage::KillFocus);
        Push(WindowMessage::Activate, 0, 0);
        Push(WindowMessage::ActivateApp, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Push(WindowMessage::Close);
        break;
    default:
        break;
    }
}

uint32_t ModifiersOf(SDL_Keymod mods) {
    uint32_t bits = 0;
    if (mods & KMOD_SHIFT) bits |= MODIFIER_SHIFT;
    if (mods & KMOD_ALT) bits |= MODIFIER_ALT;
    if (mods & KMOD_CTRL) bits |= MODIFIER_CONTROL;
    return bits;
}

void TranslateKey(const SDL_KeyboardEvent& event) {
    const SDL_Scancode scancode = event.keysym.scancode;
    if (unsigned(scancode) >= SDL_NUM_SCANCODES) return;
    const uint8_t key = Keys().key[scancode];
    if (key == KEY_NONE) return;
    const bool down = event.type == SDL_KEYDOWN;
    // As with Alt held, but Ctrl+Alt is the second shift level of many layouts. The modifiers are
    // those of the key's own moment: by the time the queue is read Alt may be up again.
    const uint32_t mods = ModifiersOf(SDL_Keymod(event.keysym.mod));
    const bool system = key == KEY_ALT || ((mods & MODIFIER_ALT) && !(mods & MODIFIER_CONTROL));
    int64_t lParam = Keys().extended[scancode] ? int64_t(LPARAM_EXTENDED_KEY) : 0;
    if (event.repeat) lParam |= LPARAM_REPEAT;
    const WindowMessage message = system ? (down ? WindowMessage::SysKeyDown : WindowMessage::SysKeyUp)
                                         : (down ? WindowMessage::KeyDown : WindowMessage::KeyUp);
    Push(message, key, lParam);
    // Alt+Enter is the system's fullscreen command, and types no character.
    const bool altEnter = down && system && key == KEY_ENTER;
    if (altEnter && !event.repeat) Push(WindowMessage::SysCommand, SYS_COMMAND_KEY_MENU, 13);
    if (down && IsControlCharacterKey(key) && !altEnter) Push(WindowMessage::Char, key);
}

// One Char message per code point of the UTF-8 text; malformed bytes are dropped.
void TranslateText(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t code = *p;
        int extra = code < 0x80 ? 0 : (code >> 5) == 0x6 ? 1 : (code >> 4) == 0xe ? 2 : (code >> 3) == 0x1e ? 3 : -1;
        ++p;
        if (extra < 0) continue;
        code &= extra == 0 ? 0x7f : (0x3f >> extra);
        bool whole = true;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xc0) != 0x80) {
                whole = false;
                break;
            }
            code = (code << 6) | (*p & 0x3f);
        }
        if (whole) Push(WindowMessage::Char, code);
    }
}

void TranslateButton(const SDL_MouseButtonEvent& event) {
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    const int64_t point = PackPoint(event.x, event.y);
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        Push(down ? WindowMessage::LeftButtonDown : WindowMessage::LeftButtonUp, 0, point);
        break;
    case SDL_BUTTON_RIGHT:
        Push(down ? WindowMessage::RightButtonDown : WindowMessage::RightButtonUp, 0, point);
        break;
    case SDL_BUTTON_MIDDLE:
        Push(down ? WindowMessage::MiddleButtonDown : WindowMessage::MiddleButtonUp, 0, point);
        break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
        Push(down ? WindowMessage::ExtraButtonDown : WindowMessage::ExtraButtonUp,
             uint64_t(event.button == SDL_BUTTON_X1 ? 1 : 2) << 16, point);
        break;
    default:
        break;
    }
}

void TranslateWheel(const SDL_MouseWheelEvent& event) {
    int delta = event.y;
    if (event.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
    if (delta == 0) return;
    const uint32_t mods = Keyboard_GetModifiers();
    uint32_t state = 0;
    if (mods & MODIFIER_SHIFT) state |= KEY_STATE_SHIFT;
    if (mods & MODIFIER_CONTROL) state |= KEY_STATE_CONTROL;
    Push(WindowMessage::MouseWheel, uint64_t(state) | (uint64_t(uint16_t(int16_t(delta * 120))) << 16), MousePosition());
}

// A finger on the game window becomes a pointer message at its client position; the primary finger
// is also reported as mouse moves and left-button messages right after it, as a touch screen
// drives the mouse.
void TranslateFinger(const SDL_TouchFingerEvent& event) {
    if (!s_layer.window || event.windowID != SDL_GetWindowID(s_layer.window)) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(s_layer.window, &width, &height);
    // SDL's positions are normalised to 0-1; anything else is clamped so that the product fits.
    const auto client = [](float normal, int size) {
        const float clamped = normal >= -1.0f ? std::min(normal, 2.0f) : -1.0f;
        return int32_t(clamped * float(size));
    };
    const int64_t point = PackPoint(client(event.x, width), client(event.y, height));
    const uint64_t pointer = uint64_t(uint32_t(event.fingerId));
    WindowMessage message = WindowMessage::PointerUpdate;
    if (event.type == SDL_FINGERDOWN) {
        message = WindowMessage::PointerDown;
        if (s_layer.fingersDown++ == 0) {
            s_layer.primaryFinger = event.fingerId;
            s_layer.hasPrimary = true;
        }
    } else if (event.type == SDL_FINGERUP) {
        message = WindowMessage::PointerUp;
        if (s_layer.fingersDown > 0) --s_layer.fingersDown;
    }
    Push(message, pointer, point);
    if (!s_layer.hasPrimary || event.fingerId != s_layer.primaryFinger) return;
    Push(WindowMessage::MouseMove, 0, point);
    if (event.type == SDL_FINGERDOWN) Push(WindowMessage::LeftButtonDown, 0, point);
    if (event.type == SDL_FINGERUP) {
        Push(WindowMessage::LeftButtonUp, 0, point);
        s_layer.hasPrimary = false;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window);
        break;
    case SDL_QUIT:  // an interrupt signal or the session ending
        Push(WindowMessage::Close);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text.text);
        break;
    case SDL_MOUSEMOTION:
        Push(WindowMessage::MouseMove, 0, PackPoint(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        TranslateButton(event.button);
        break;
    case SDL_MOUSEWHEEL:
        TranslateWheel(event.wheel);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        TranslateFinger(event.tfinger);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
        Push(WindowMessage::DeviceChange);
        break;
    default:
        break;
    }
}

// The cores the scheduler lets this process run on (a `taskset` narrows them), at least one.
int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
    return std::max(CPU_COUNT(&cores), 1);
}

}  // namespace

bool Video_Start(bool headless) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const char* named = std::getenv("SDL_VIDEODRIVER");
    // The offscreen driver renders with GL through EGL and needs no display; the dummy one has no GL.
    if (headless && !(named && *named)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // The window's Close message ends the game; a second one from the last window closing would
    // repeat it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window layer reports the primary finger as the mouse itself, right after its pointer
    // message: SDL's own copy would count the finger twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

uint64_t GameWindow_ShownLostCount() { return s_layer.shownLost; }

bool GameWindow_HasScreen() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !(driver && std::strcmp(driver, "offscreen") == 0);
}

const char* GameWindow_DriverWithoutGl() {
    if (!s_layer.window || (SDL_GetWindowFlags(s_layer.window) & SDL_WINDOW_OPENGL)) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void Video_Stop() {
    for (SDL_Cursor*& cursor : s_layer.cursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    s_layer.pending.clear();
    DialogWindow_CloseAll();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Display_GetPrimaryBounds(ScreenRect* rect) {
    SDL_Rect bounds;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
    *rect = {bounds.x, bounds.y, bounds.w, bounds.h};
    return true;
}

std::vector<ScreenRect> Display_GetAll() {
    std::vector<ScreenRect> displays;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return displays;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0) displays.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    }
    return displays;
}

float Display_GetRefreshRate() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    const int display = s_layer.window ? SDL_GetWindowDisplayIndex(s_layer.window) : 0;
    SDL_DisplayMode mode;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return float(mode.refresh_rate);
}

bool Display_GetDpi(float* x, float* y) {
    float diagonal = 0;
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &diagonal, x, y) == 0;
}

bool GameWindow_Create(const WindowCreateInfo& info) {
    if (s_layer.window) GameWindow_Destroy();
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (info.mode == WindowMode::Borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (info.mode == WindowMode::Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (info.sizeable) flags |= SDL_WINDOW_RESIZABLE;
    // The display device draws with a 3.3 core context; the frame goes to the window at present, so
    // the window needs neither depth nor stencil of its own.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Without a GPU, GL runs on the system's software rasteriser. The frame waits for its workers
    // at every change of target, so there is one per core this process may run on, up to four:
    // past that each batch wakes more workers than its pixels keep busy (a level frame's workers
    // use about 21 ms of processor time with four and 24 with eight, and the frame comes no
    // sooner; on a busy machine it comes later). A frame that repeats the last sends them
    // nothing, so an idle screen does not wake them. The user's own choice stands; hardware
    // drivers ignore the setting.
    setenv("LP_NUM_THREADS", std::to_string(std::min(UsableCores(), 4)).c_str(), 0);
    s_layer.window = SDL_CreateWindow("", info.x, info.y, info.width, info.height, flags | SDL_WINDOW_OPENGL);
    // A driver without GL still gives a window; the device then fails to start and says so.
    if (!s_layer.window) s_layer.window = SDL_CreateWindow("", info.x, info.y, info.width, info.height, flags);
    SharedLibraries_KeepLoaded();  // the GL driver that a GL window loads
    // Extension libraries share this process's SDL and find the game window by this id.
    if (s_layer.window) SDL_SetHint("RUNNER_WINDOW_ID", std::to_string(SDL_GetWindowID(s_layer.window)).c_str());
    return s_layer.window != nullptr;
}

SDL_Window* GameWindow_Native() { return s_layer.window; }

void* GameWindow_Handle() { return s_layer.window; }

void GameWindow_Destroy() {
    if (!s_layer.window) return;
    SDL_DestroyWindow(s_layer.window);
    SDL_ResetHint("RUNNER_WINDOW_ID");
    s_layer.window = nullptr;
    s_layer.pending.clear();
    s_layer.hasPrimary = false;
    s_layer.fingersDown = 0;
}

bool GameWindow_Exists() { return s_layer.window != nullptr; }

void GameWindow_SetTitle(const char* text) {
    if (s_layer.window) SDL_SetWindowTitle(s_layer.window, text ? text : "");
}

bool GameWindow_GetClientSize(int32_t* width, int32_t* height) {
    if (!s_layer.window) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(s_layer.window, &w, &h);
    *width = w;
    *height = h;
    return true;
}

void GameWindow_GetClientPosition(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    if (s_layer.window) SDL_GetWindowPosition(s_layer.window, &px, &py);
    *x = px;
    *y = py;
}

void GameWindow_SetClientPosition(int32_t x, int32_t y) {
    if (s_layer.window) SDL_SetWindowPosition(s_layer.window, x, y);
}

void GameWindow_SetClientSize(int32_t width, int32_t height) {
    if (s_layer.window) SDL_SetWindowSize(s_layer.window, width, height);
}

void GameWindow_SetMode(WindowMode mode, bool sizeable) {
    if (!s_layer.window) return;
    SDL_SetWindowFullscreen(s_layer.window, mode == WindowMode::Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowBordered(s_layer.window, mode == WindowMode::Windowed ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(s_layer.window, sizeable && mode == WindowMode::Windowed ? SDL_TRUE : SDL_FALSE);
}

void GameWindow_SetSizeLimits(int32_t minWidth, int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    if (!s_layer.window) return;
    // The system takes 0 as "no minimum"; the largest int as "no maximum".
    constexpr int kNoLimit = 0x7fffffff;
    SDL_SetWindowMinimumSize(s_layer.window, minWidth > 0 ? minWidth : 0, minHeight > 0 ? minHeight : 0);
    SDL_SetWindowMaximumSize(s_layer.window, maxWidth > 0 ? maxWidth : kNoLimit, maxHeight > 0 ? maxHeight : kNoLimit);
}

void GameWindow_Raise() {
    if (!s_layer.window) return;
    SDL_ShowWindow(s_layer.window);
    SDL_RaiseWindow(s_layer.window);
}

void GameWindow_Minimise() {
    if (s_layer.window) SDL_MinimizeWindow(s_layer.window);
}

void GameWindow_Restore() {
    if (s_layer.window) SDL_RestoreWindow(s_layer.window);
}

void GameWindow_SetMouseCapture(bool captured) {
    if (s_layer.window) SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

void GameWindow_WarpMouse(int32_t x, int32_t y) {
    if (s_layer.window) SDL_WarpMouseInWindow(s_layer.window, x, y);
}

bool GameWindow_PollMessage(WindowMessageRecord* record) {
    if (s_layer.pending.empty() && SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event event;
        while (s_layer.pending.empty() && SDL_PollEvent(&event)) {
            if (!DialogWindow_Route(event)) Translate(event);
        }
    }
    if (s_layer.pending.empty()) return false;
    *record = s_layer.pending.front();
    s_layer.pending.pop_front();
    return true;
}

uint32_t Keyboard_GetModifiers() { return ModifiersOf(SDL_GetModState()); }

bool Keyboard_ShiftSideHeld(bool right) { return SDL_GetModState() & (right ? KMOD_RSHIFT : KMOD_LSHIFT); }

bool Keyboard_KeyHeldNow(int32_t key) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || key <= KEY_NONE || key > 0xff) return false;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (const SidedKey& sided : kSidedKeys) {
        if (sided.key == key) return sided.scancode < count && state[sided.scancode];
    }
    for (int i = 0; i < count && i < SDL_NUM_SCANCODES; ++i) {
        if (state[i] && Keys().key[size_t(i)] == key) return true;
    }
    return false;
}

bool Keyboard_PostKey(int32_t key, bool down) {
    const SDL_Scancode scancode = ScancodeOf(key);
    if (scancode == SDL_SCANCODE_UNKNOWN || !SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = SDL_GetTicks();
    event.key.windowID = s_layer.window ? SDL_GetWindowID(s_layer.window) : 0;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    return SDL_PushEvent(&event) == 1;
}

bool Keyboard_NumLockOn() { return SDL_GetModState() & KMOD_NUM; }

void Keyboard_SetNumLock(bool on) {
    Keyboard_PostKey(KEY_NUM_LOCK, true);
    Keyboard_PostKey(KEY_NUM_LOCK, false);
    const SDL_Keymod mods = SDL_GetModState();
    SDL_SetModState(SDL_Keymod(on ? (mods | KMOD_NUM) : (mods & ~KMOD_NUM)));
}

void Mouse_GetScreenPosition(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetGlobalMouseState(&px, &py);
    *x = px;
    *y = py;
}

void Mouse_WarpToScreen(int32_t x, int32_t y) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
}

bool Cursor_IsShown() { return SDL_WasInit(SDL_INIT_VIDEO) && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void Cursor_Show(SystemCursor cursor) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (cursor == SystemCursor::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    static constexpr SDL_SystemCursor kSystem[] = {
        SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,    SDL_SYSTEM_CURSOR_WAIT,
        SDL_SYSTEM_CURSOR_HAND,   SDL_SYSTEM_CURSOR_NO,        SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_SIZEALL,
    };
    static_assert(std::size(kSystem) == size_t(SystemCursor::Hidden));
    SDL_Cursor*& made = s_layer.cursors[size_t(cursor)];
    if (!made) made = SDL_CreateSystemCursor(kSystem[size_t(cursor)]);
    if (made) SDL_SetCursor(made);
    SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace platform
