#include "input/InputUpdate.h"

#include "core/startup/RunnerSettings.h"
#include "data/buffers/BufferManager.h"
#include "input/Gamepads.h"
#include "input/InputRecorder.h"
#include "input/InputState.h"
#include "input/RecordFile.h"
#include "input/TouchContacts.h"
#include "input/VirtualKeys.h"
#include "platform/window/GameWindow.h"
#include "platform/window/KeyCodes.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cstring>

namespace {

// The line that names a record file that is not used and says what the run does without it.
const char* RecordFileRefusal(RecordFileOpen opened, bool playback) {
    switch (opened) {
    case RecordFileOpen::NotAFile: return "-playback: %s is not a file; the game gets no input\n";
    case RecordFileOpen::NotARecordFile:
        return "-record: %s is not a recording and is left as it is; nothing is recorded\n";
    default:
        return playback ? "-playback: cannot read %s; the game gets no input\n"
                        : "-record: cannot write %s; nothing is recorded\n";
    }
}

// The pending side takes the current state: the state a run starts from, or that a playback left.
void SeedPending() {
    const KeyboardState& k = IO_State.keyboard;
    const MouseDeviceState& m = IO_State.mouse;
    PendingInput& p = IO_State.pending;
    p.lastChar = k.lastChar;
    std::memcpy(p.text, k.text, sizeof p.text);
    p.textLength = 0;
    while (p.textLength < IO_TEXT_MAX && p.text[p.textLength]) ++p.textLength;
    p.lastKey = k.lastKey;
    p.key = k.key;
    std::memcpy(p.held, k.held, sizeof p.held);
    std::memcpy(p.pressed, k.pressed, sizeof p.pressed);
    std::memcpy(p.released, k.released, sizeof p.released);
    p.lastButton = m.lastButton[0];
    p.button = m.button[0];
    std::memcpy(p.buttonHeld, m.held[0], sizeof p.buttonHeld);
    std::memcpy(p.buttonReleased, m.released[0], sizeof p.buttonReleased);
    std::memcpy(p.buttonPressed, m.pressed[0], sizeof p.buttonPressed);
    p.wheelUp = m.wheelUp[0];
    p.wheelDown = m.wheelDown[0];
}

// A side of Shift is down while the system holds it and Shift itself is pending-held; pressed and
// released compare with the frame before.
void PollShiftSides(bool leftHeld, bool rightHeld) {
    PendingInput& p = IO_State.pending;
    const struct {
        int32_t key;
        bool held;
    } sides[] = {{platform::KEY_LEFT_SHIFT, leftHeld}, {platform::KEY_RIGHT_SHIFT, rightHeld}};
    for (const auto& side : sides) {
        const bool down = side.held && p.held[platform::KEY_SHIFT] == 1;
        const bool wasHeld = IO_State.keyboard.held[side.key] != 0;
        p.held[side.key] = down;
        p.pressed[side.key] = down && !wasHeld;
        p.released[side.key] = !down && wasHeld;
    }
}

// Touch devices 1-9: button 1 follows bit 0 of the contact word and button 2 bit 1, pressed or
// released when the bit changed since the last poll.
void PollContacts() {
    MouseDeviceState& m = IO_State.mouse;
    PendingInput& p = IO_State.pending;
    constexpr uint32_t kButtonBits[] = {TOUCH_WORD_BUTTON1, TOUCH_WORD_BUTTON2};
    for (int32_t device = 1; device < IO_DEVICE_COUNT; ++device) {
        const uint32_t word = p.contact[device], changed = word ^ p.contactAtPoll[device];
        for (int32_t b = 0; b < 2; ++b) {
            const bool held = word & kButtonBits[b];
            m.held[device][b] = held;
            if (changed & kButtonBits[b]) (held ? m.pressed : m.released)[device][b] = 1;
        }
        p.contactAtPoll[device] = word;
    }
}

}  // namespace

void IO_Init() {
    TouchContacts_ClearFrameCopy();
    IO_Clear();
    IO_ResetKeyMap();
    // A game starts knowing nothing of the pointer, as in a fresh process: a game started after
    // another in the same process must not aim at where the last one left it.
    std::fill(std::begin(IO_State.mouse.x), std::end(IO_State.mouse.x), 0);
    std::fill(std::begin(IO_State.mouse.y), std::end(IO_State.mouse.y), 0);
    IO_State.pending.mouseX = IO_State.pending.mouseY = 0;
    IO_State.pending.seed = true;
    RecordFile_Close();
    const RunnerSettings& settings = g_RunnerSettings;
    if (!settings.playback && !settings.record) return;
    // Playback wins over recording. The run goes on without the file, as the request stays on; the
    // line says why nothing plays back or nothing is recorded.
    const bool playback = settings.playback;
    const char* file = (playback ? settings.playbackFile : settings.recordFile).c_str();
    const RecordFileOpen opened = RecordFile_Open(file, playback);
    if (opened != RecordFileOpen::Opened) g_ReleaseConsole->Output(RecordFileRefusal(opened, playback), file);
}

void IO_Update() {
    KeyboardState& k = IO_State.keyboard;
    MouseDeviceState& m = IO_State.mouse;
    std::memset(k.pressed, 0, sizeof k.pressed);
    std::memset(k.released, 0, sizeof k.released);
    std::memset(m.pressed, 0, sizeof m.pressed);
    std::memset(m.released, 0, sizeof m.released);
    std::memset(m.wheelUp, 0, sizeof m.wheelUp);
    std::memset(m.wheelDown, 0, sizeof m.wheelDown);
    if (RecordFile_IsPlayback()) {
        // Nothing live is read during playback, also once the file has ended.
        RecordFile_ReadFrame();
        return;
    }
    IO_PollPending();
    Gamepad_Poll();
    VirtualKey_Poll();
    InputRecorder& recorder = g_InputRecorder;
    if (recorder.recording)
        recorder.RecordFrame();
    else if (recorder.playing)
        recorder.PlaybackFrame();
    if (RecordFile_IsRecording()) RecordFile_WriteFrame();
}

void IO_PollPending() {
    IO_PollPending(platform::Keyboard_ShiftSideHeld(false), platform::Keyboard_ShiftSideHeld(true));
}

void IO_PollPending(bool leftShiftHeld, bool rightShiftHeld) {
    KeyboardState& k = IO_State.keyboard;
    MouseDeviceState& m = IO_State.mouse;
    PendingInput& p = IO_State.pending;
    if (p.seed) {
        p.seed = false;
        SeedPending();
    }
    platform::Mouse_GetScreenPosition(&m.cursorX, &m.cursorY);
    m.x[0] = m.device0X = g_TouchContacts.live[0].x = p.mouseX;
    m.y[0] = m.device0Y = g_TouchContacts.live[0].y = p.mouseY;
    PollShiftSides(leftShiftHeld, rightShiftHeld);

    k.lastChar = p.lastChar;
    std::memcpy(k.text, p.text, sizeof k.text);
    k.lastKey = p.lastKey;
    k.key = p.key;
    std::memcpy(k.held, p.held, sizeof k.held);
    for (int32_t run = 0; run < IO_KEY_COUNT; run += IO_KEY_RUN) {
        if ((IO_KeyRun(p.pressed + run) | IO_KeyRun(p.released + run)) == 0) continue;
        for (int32_t key = run; key < run + IO_KEY_RUN; ++key) {
            if (p.pressed[key]) k.pressed[key] = 1;
            if (p.released[key]) k.released[key] = 1;
        }
    }

    m.lastButton[0] = p.lastButton;
    m.button[0] = p.button;
    std::memcpy(m.held[0], p.buttonHeld, sizeof p.buttonHeld);
    m.wheelUp[0] = p.wheelUp;
    m.wheelDown[0] = p.wheelDown;
    for (int32_t b = 0; b < IO_BUTTON_COUNT; ++b) {
        if (p.buttonPressed[b]) m.pressed[0][b] = 1;
        if (p.buttonReleased[b]) m.released[0][b] = 1;
    }

    PollContacts();

    std::memset(p.pressed, 0, sizeof p.pressed);
    std::memset(p.released, 0, sizeof p.released);
    std::memset(p.buttonPressed, 0, sizeof p.buttonPressed);
    std::memset(p.buttonReleased, 0, sizeof p.buttonReleased);
    p.wheelUp = p.wheelDown = 0;
}

void IO_Shutdown() {
    Gamepad_Shutdown();
    RecordFile_Close();
    // The recorder's buffers go now: a following game starts with none.
    InputRecorder& recorder = g_InputRecorder;
    if (recorder.recordBuffer != -1) Buffer_Free(recorder.recordBuffer);
    if (recorder.playbackBuffer != -1) Buffer_Free(recorder.playbackBuffer);
    recorder = InputRecorder();
}
