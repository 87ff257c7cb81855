#include "input/Gamepads.h"

#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/startup/RunnerSettings.h"
#include "input/GamepadDevice.h"
#include "input/GamepadMapping.h"
#include "platform/gamepad/PadDevices.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The fixed-layout pads' shape.
constexpr int32_t kFixedButtons = 16;
constexpr int32_t kFixedAxes = 4;
// The pool pads' shape, room for any controller before a mapping or its raw counts resize it.
constexpr int32_t kPoolButtons = 128;
constexpr int32_t kPoolAxes = 40;
// Feature bit of the game data that lets fixed-layout pads be read.
constexpr uint64_t kFixedPadFeature = uint64_t(1) << 2;
// The error a controller read reports when its device has gone.
constexpr uint32_t kInputLost = 0x8007001E;
constexpr int32_t kFirstConstant = 32769;
constexpr int32_t kFirstAxisConstant = 32785;
constexpr int32_t kButtonConstants = 16;
constexpr int32_t kAxisConstants = 4;
constexpr int32_t kReadsNothing = -1;
// Fixed-layout buttons of the triggers, which carry the trigger bytes / 256.
constexpr int32_t kLeftTriggerButton = 10;
constexpr int32_t kRightTriggerButton = 11;

// Script constants 32769-32784 on fixed-layout pads: face 1-4, shoulders, triggers, select, start,
// stick presses, pad directions.
constexpr int32_t kFixedButtonCodes[kButtonConstants] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// Constants 32785-32788: XInput's y axes point up, scripts' down.
constexpr int32_t kFixedAxisCodes[kAxisConstants] = {0, GAMEPAD_CODE_INVERT | 1, 2, GAMEPAD_CODE_INVERT | 3};

// A controller that holds a pool pad.
struct DirectInputPad {
    int32_t id = -1;
    uint8_t guid[16] = {};
    std::string name;
    std::string knownMapping;  // the device layer's own row for it, when it has one
    GamepadDevice* pad = nullptr;
    platform::RawPadCounts counts;
    // The last read's raw values, kept so that frames reuse them.
    std::vector<float> buttons, axes;
    std::vector<int32_t> hats;

    void ApplyMapping() const {
        GamepadMapping_Apply(*pad->GetMapping(), axes.data(), counts.axes, buttons.data(), counts.buttons, hats.data(),
                             counts.hats, pad);
    }
};

struct GamepadSystem {
    bool xinputLoaded = false;
    bool warned = false;
    bool directInput = false;  // the other controllers are enumerated
    std::vector<GamepadDevice*> slots;
    std::array<std::unique_ptr<GamepadDevice>, GAMEPAD_FIXED_SLOTS> fixedPads;
    std::array<int32_t, GAMEPAD_FIXED_SLOTS> fixedIds = {-1, -1, -1, -1};  // the device read in each
    std::vector<std::unique_ptr<GamepadDevice>> pool;
    std::vector<GamepadDevice*> freePool;  // taken from the back
    std::vector<DirectInputPad> controllers;
};

// Owned here; everything else reaches the slots through the functions of Gamepads.h.
GamepadSystem s_pads;

bool FixedPadsReadable() {
    return s_pads.xinputLoaded && (g_GameData.functionClassifications & kFixedPadFeature) != 0;
}

bool Known(const std::vector<DirectInputPad>& list, int32_t id) {
    return std::any_of(list.begin(), list.end(), [id](const DirectInputPad& c) { return c.id == id; });
}

// The other controllers attached now, set up (their counts read); ones whose set-up fails are dropped.
std::vector<DirectInputPad> EnumerateControllers() {
    std::vector<DirectInputPad> found;
    for (const platform::PadDeviceInfo& info : platform::PadDevices_List()) {
        if (info.fixedLayout) continue;
        DirectInputPad controller;
        controller.id = info.id;
        std::memcpy(controller.guid, info.guid, sizeof controller.guid);
        controller.name = info.name;
        controller.knownMapping = info.mapping;
        found.push_back(std::move(controller));
    }
    return found;
}

bool Setup(DirectInputPad& controller) {
    if (platform::RawPad_Counts(controller.id, &controller.counts)) return true;
    platform::PadDevice_Close(controller.id);
    return false;
}

// Gives the controller the next free pool pad, its GUID, mapping and description; false when no pad
// is free.
bool Assign(DirectInputPad& controller) {
    if (s_pads.freePool.empty()) return false;
    controller.pad = s_pads.freePool.back();
    s_pads.freePool.pop_back();
    // A device the database lacks but the device layer can map keeps its layout under its GUID.
    if (!GamepadMapping_Find(controller.guid) && !controller.knownMapping.empty()) {
        if (std::unique_ptr<GamepadMapping> row = GamepadMapping_Parse(controller.knownMapping.c_str())) {
            row->guid = GamepadMapping_GuidText(controller.guid);
            row->platform = MAPPING_RUNNING_PLATFORM;
            GamepadMapping_Add(std::move(row));
        }
    }
    controller.pad->SetGUID(controller.guid);
    const GamepadMapping* mapping = controller.pad->GetMapping();
    controller.pad->SetDescription(mapping ? mapping->name : controller.name);
    return true;
}

void Release(DirectInputPad& controller) {
    if (controller.pad) {
        controller.pad->SetConnected(false);
        controller.pad->SetDescription("");
        s_pads.freePool.push_back(controller.pad);
        controller.pad = nullptr;
    }
    platform::PadDevice_Close(controller.id);
}

void PollController(DirectInputPad& controller) {
    GamepadDevice* pad = controller.pad;
    platform::RawPadCounts& counts = controller.counts;
    const bool readable = platform::RawPad_Counts(controller.id, &counts);
    if (readable) {
        controller.buttons.resize(size_t(counts.buttons));
        controller.axes.resize(size_t(counts.axes));
        controller.hats.resize(size_t(counts.hats));
    }
    if (!readable ||
        !platform::RawPad_Read(controller.id, controller.buttons.data(), controller.axes.data(), controller.hats.data())) {
        pad->SetConnected(false);
        g_ReleaseConsole->Output("Lost device -> %s - %08x\n", controller.name.c_str(), kInputLost);
        return;
    }
    if (pad->GetMapping()) {
        controller.ApplyMapping();
    } else {
        pad->ResizeAll(counts.buttons, counts.axes, counts.hats);
        pad->SetStateWithHats(controller.buttons.data(), controller.axes.data(), controller.hats.data());
    }
    pad->SetConnected(true);
}

void PollFixedPad(int32_t slot) {
    GamepadDevice* pad = s_pads.fixedPads[size_t(slot)].get();
    int32_t& id = s_pads.fixedIds[size_t(slot)];
    platform::FixedPadState state;
    if (!platform::FixedPad_Read(id, &state)) {
        pad->SetDescription("");
        pad->SetConnected(false);
        // The slot is free for the next pad that arrives.
        platform::PadDevice_Close(id);
        id = -1;
        return;
    }
    float buttons[kFixedButtons];
    for (int32_t b = 0; b < kFixedButtons; ++b) buttons[b] = (state.buttons >> b) & 1 ? 1.0f : 0.0f;
    buttons[kLeftTriggerButton] = float(state.leftTrigger) / 256.0f;
    buttons[kRightTriggerButton] = float(state.rightTrigger) / 256.0f;
    const float axes[kFixedAxes] = {float(state.leftX) / 32768.0f, float(state.leftY) / 32768.0f,
                                    float(state.rightX) / 32768.0f, float(state.rightY) / 32768.0f};
    pad->SetState(buttons, axes);
    platform::FixedPad_Rumble(id, uint16_t(pad->GetVibrationLeft() * 65535.0f), uint16_t(pad->GetVibrationRight() * 65535.0f));
}

// Newly attached fixed-layout devices take the free fixed slots in arrival order; a fifth waits.
void ClaimFixedDevices() {
    for (const platform::PadDeviceInfo& info : platform::PadDevices_List()) {
        if (!info.fixedLayout) continue;
        auto& ids = s_pads.fixedIds;
        if (std::find(ids.begin(), ids.end(), info.id) != ids.end()) continue;
        const auto free = std::find(ids.begin(), ids.end(), -1);
        if (free == ids.end()) return;
        *free = info.id;
    }
}

}  // namespace

bool Gamepad_LoadXInput() {
    s_pads.xinputLoaded = platform::PadDevices_Start();
    return s_pads.xinputLoaded;
}

bool Gamepad_IsSupported() { return s_pads.xinputLoaded; }

void Gamepad_WarnNoXInput() {
    if (s_pads.xinputLoaded || s_pads.warned) return;
    s_pads.warned = true;
    g_DebugConsole->Output("!!!!! %s not found. Gamepad support disabled\n", "game controller subsystem");
}

void Gamepad_CreateDirectInputPool() {
    // The slots after the fixed ones hold pool pads only: none may keep pointing at an earlier pool.
    for (size_t slot = GAMEPAD_FIXED_SLOTS; slot < s_pads.slots.size(); ++slot) s_pads.slots[slot] = nullptr;
    s_pads.controllers.clear();
    s_pads.pool.clear();
    s_pads.freePool.clear();
    for (int32_t i = 0; i < GAMEPAD_POOL_SIZE; ++i) s_pads.pool.push_back(std::make_unique<GamepadDevice>(kPoolButtons, kPoolAxes));
    // The first pool pad is lent first.
    for (auto it = s_pads.pool.rbegin(); it != s_pads.pool.rend(); ++it) s_pads.freePool.push_back(it->get());
}

void Gamepad_InitDirectInput() {
    if (g_RunnerSettings.noDirectInput) {
        Gamepad_InitXInput(0);
        return;
    }
    s_pads.directInput = platform::PadDevices_Started();
    s_pads.controllers.clear();
    if (s_pads.directInput) {
        for (DirectInputPad& controller : EnumerateControllers()) {
            if (Setup(controller)) s_pads.controllers.push_back(std::move(controller));
        }
    }
    Gamepad_InitXInput(GAMEPAD_POOL_SIZE);
}

void Gamepad_InitXInput(int32_t n) {
    Gamepad_SetCount(n + GAMEPAD_FIXED_SLOTS);
    for (int32_t slot = 0; slot < GAMEPAD_FIXED_SLOTS; ++slot) {
        s_pads.fixedPads[size_t(slot)] = std::make_unique<GamepadDevice>(kFixedButtons, kFixedAxes);
        s_pads.fixedIds[size_t(slot)] = -1;
        s_pads.slots[size_t(slot)] = s_pads.fixedPads[size_t(slot)].get();
    }
    if (!g_RunnerSettings.noDirectInput) {
        int32_t assigned = 0;
        for (DirectInputPad& controller : s_pads.controllers) {
            if (assigned == n || !Assign(controller)) break;
            ++assigned;
        }
        for (int32_t i = 0; i < n && size_t(i) < s_pads.pool.size(); ++i)
            s_pads.slots[size_t(GAMEPAD_FIXED_SLOTS + i)] = s_pads.pool[size_t(i)].get();
    }
    if (FixedPadsReadable()) Gamepad_RescanXInput();
}

void Gamepad_Shutdown() {
    s_pads.slots.clear();
    for (auto& pad : s_pads.fixedPads) pad.reset();
    s_pads.fixedIds = {-1, -1, -1, -1};
    s_pads.controllers.clear();
    s_pads.freePool.clear();
    s_pads.pool.clear();
    s_pads.directInput = false;
    platform::PadDevices_CloseAll();
}

void Gamepad_Poll() {
    // Pads are read only while the game window has the focus; otherwise they keep their values.
    if (!Window_State.focus) return;
    platform::PadDevices_Update();
    if (!g_RunnerSettings.noDirectInput) {
        for (DirectInputPad& controller : s_pads.controllers) {
            if (controller.pad) PollController(controller);
        }
    }
    if (!FixedPadsReadable()) return;
    for (int32_t slot = 0; slot < GAMEPAD_FIXED_SLOTS; ++slot) {
        const GamepadDevice* pad = s_pads.fixedPads[size_t(slot)].get();
        if (pad && pad->IsConnected()) PollFixedPad(slot);
    }
}

void Gamepad_RescanXInput() {
    if (!FixedPadsReadable()) return;
    platform::PadDevices_Update();
    ClaimFixedDevices();
    for (int32_t slot = 0; slot < GAMEPAD_FIXED_SLOTS; ++slot) {
        GamepadDevice* pad = s_pads.fixedPads[size_t(slot)].get();
        if (!pad) continue;
        int32_t& id = s_pads.fixedIds[size_t(slot)];
        platform::FixedPadState state;
        if (id < 0 || !platform::FixedPad_Read(id, &state)) {
            if (pad->IsConnected()) pad->SetDescription("");
            pad->SetConnected(false);
            if (id >= 0) platform::PadDevice_Close(id);
            id = -1;
        } else if (!pad->IsConnected()) {
            pad->SetConnected(true);
            pad->SetDescription("XInput STANDARD GAMEPAD");
        }
    }
}

void Gamepad_RescanDirectInput() {
    if (!s_pads.directInput) return;
    std::vector<DirectInputPad> found = EnumerateControllers();
    for (DirectInputPad& controller : s_pads.controllers) {
        if (Known(found, controller.id)) continue;
        Release(controller);
        controller.id = -1;
    }
    std::erase_if(s_pads.controllers, [](const DirectInputPad& c) { return c.id < 0; });
    for (DirectInputPad& controller : found) {
        if (Known(s_pads.controllers, controller.id)) continue;
        // Controllers beyond the pool's eight are ignored.
        if (s_pads.freePool.empty() || !Setup(controller)) continue;
        Assign(controller);
        s_pads.controllers.push_back(std::move(controller));
    }
}

void Gamepad_AnnounceAll() {
    for (GamepadDevice* pad : s_pads.slots) {
        if (pad && pad->IsConnected()) pad->AnnounceDiscovered();
    }
}

void Gamepad_SetCount(int32_t count) {
    g_ReleaseConsole->Output("Attempting to set gamepadcount to %d\n", count);
    if (count < 0 || size_t(count) == s_pads.slots.size()) return;
    s_pads.slots.resize(size_t(count), nullptr);
}

int32_t Gamepad_GetCount() { return int32_t(s_pads.slots.size()); }

GamepadDevice* Gamepad_Get(int32_t slot) {
    return slot >= 0 && size_t(slot) < s_pads.slots.size() ? s_pads.slots[size_t(slot)] : nullptr;
}

int32_t Gamepad_SlotOf(const GamepadDevice* pad) {
    const auto found = std::find(s_pads.slots.begin(), s_pads.slots.end(), pad);
    return found == s_pads.slots.end() ? -1 : int32_t(found - s_pads.slots.begin());
}

int32_t Gamepad_TranslateButton(int32_t slot, int32_t constant) {
    if (constant < 32768) return constant;
    const int32_t n = constant - kFirstConstant;
    if (n < 0 || n >= kButtonConstants) return kReadsNothing;
    return slot < GAMEPAD_FIXED_SLOTS ? kFixedButtonCodes[n] : n;
}

int32_t Gamepad_TranslateAxis(int32_t slot, int32_t constant) {
    if (constant < 32768) return constant;
    const int32_t n = constant - kFirstAxisConstant;
    if (n < 0 || n >= kAxisConstants) return kReadsNothing;
    return slot < GAMEPAD_FIXED_SLOTS ? kFixedAxisCodes[n] : n;
}
