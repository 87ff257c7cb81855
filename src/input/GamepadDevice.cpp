/*
 * Keeps one controller's values for the current and the previous frame and answers reads through
 * integer codes, whose high bits can turn an axis into a button or the reverse. SetState shifts
 * the current frame into the previous one before copying new values in, and the pressed and
 * released tests compare the two frames against the threshold. Both frames' arrays must stay equal
 * in size, and any resize has to come before the copy, which takes its lengths from them. The
 * mapping pointer refers either to a shared database entry or to one the pad owns.
 */
#include "input/GamepadDevice.h"

#include "data/structures/DSMapServices.h"
#include "input/GamepadMapping.h"
#include "input/Gamepads.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/Console.h"

#include <algorithm>
#include <cmath>

namespace {

// The async system event that carries pad arrivals and removals.
constexpr int32_t kSystemEvent = 75;

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// Rescales what lies beyond the deadzone so that it starts from 0 at the edge and still reaches 1:
// with dz 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5. The dz >= 1 case returns before the division,
// whose divisor would be 0 at exactly 1.
float ApplyDeadzone(float v, float dz) {
    if (!(dz > 0)) return v;
    if (std::fabs(v) < dz) return 0;
    if (dz >= 1) return Sign(v);
    return Sign(v) * (std::fabs(v) - dz) / (1 - dz);
}

// The comparison fails for NaN, so NaN becomes 0 just as negative values do.
float ClampUnit(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

GamepadDevice::GamepadDevice(int32_t buttonCount, int32_t axisCount) { Resize(buttonCount, axisCount); }

GamepadDevice::~GamepadDevice() = default;

// Only a real change posts an event, so a poll can call this every frame. Clearing both frames on
// loss leaves no difference between them that could read as a press or release.
void GamepadDevice::SetConnected(bool connected) {
    if (connected == connected_) return;
    connected_ = connected;
    PostChange(connected);
    if (connected) return;
    for (auto* values : {&buttons_, &previousButtons_, &axes_, &previousAxes_}) std::fill(values->begin(), values->end(), 0.0f);
    std::fill(hats_.begin(), hats_.end(), 0);
    std::fill(previousHats_.begin(), previousHats_.end(), 0);
}

// The slot is looked up when the event is posted; it is -1 if no slot points at this pad.
void GamepadDevice::PostChange(bool discovered) const {
    const int32_t map = DS_CreateMapFromPairs(2, "event_type", 0.0, discovered ? "gamepad discovered" : "gamepad lost",
                                              "pad_index", double(Gamepad_SlotOf(this)), nullptr);
    Async_PostMapEvent(map, kSystemEvent);
}

int32_t GamepadDevice::GetButtonCount() const { return connected_ ? int32_t(buttons_.size()) : 0; }
int32_t GamepadDevice::GetAxisCount() const { return connected_ ? int32_t(axes_.size()) : 0; }
int32_t GamepadDevice::GetHatCount() const { return connected_ ? int32_t(hats_.size()) : 0; }

int32_t GamepadDevice::GetHatValue(int32_t hat) const {
    return hat >= 0 && size_t(hat) < hats_.size() ? hats_[size_t(hat)] : 0;
}

float GamepadDevice::GetAxisValue(int32_t code) const {
    if (code < 0) return 0;
    // Code 0x1003 reads button 3, without the deadzone.
    if (code & GAMEPAD_CODE_OTHER_KIND) {
        const int32_t button = code - GAMEPAD_CODE_OTHER_KIND;
        return size_t(button) < buttons_.size() ? buttons_[size_t(button)] : 0;
    }
    const float sign = (code & GAMEPAD_CODE_INVERT) ? -1.0f : 1.0f;
    const int32_t axis = code & ~GAMEPAD_CODE_INVERT;
    if (size_t(axis) >= axes_.size()) return 0;
    return ApplyDeadzone(axes_[size_t(axis)], deadzone_) * sign;
}

// A false result is kept apart from a level of 0, so a code that names nothing is neither down,
// pressed nor released, whatever the threshold.
bool GamepadDevice::ButtonLevel(int32_t code, bool current, float* value) const {
    if (code < 0) return false;
    const std::vector<float>& buttons = current ? buttons_ : previousButtons_;
    const std::vector<float>& axes = current ? axes_ : previousAxes_;
    if (!(code & GAMEPAD_CODE_OTHER_KIND)) {
        if (size_t(code) >= buttons.size()) return false;
        *value = buttons[size_t(code)];
        return true;
    }
    const int32_t axis = code & ~(GAMEPAD_CODE_OTHER_KIND | GAMEPAD_CODE_NEGATIVE);
    if (size_t(axis) >= axes.size()) return false;
    const float v = axes[size_t(axis)];
    if (code & GAMEPAD_CODE_NEGATIVE)
        *value = v < -deadzone_ ? std::fabs(v) : 0.0f;
    else
        *value = v > -deadzone_ ? v : 0.0f;
    return true;
}

float GamepadDevice::GetButtonValue(int32_t code) const {
    float value = 0;
    return ButtonLevel(code, true, &value) ? value : 0.0f;
}

bool GamepadDevice::IsButtonDown(int32_t code) const {
    float value = 0;
    return ButtonLevel(code, true, &value) && value >= threshold_;
}

// True while the two stored frames straddle the threshold upwards: 0.2 and then 0.8 with a
// threshold of 0.5.
bool GamepadDevice::IsButtonPressed(int32_t code) const {
    float now = 0, before = 0;
    return ButtonLevel(code, true, &now) && ButtonLevel(code, false, &before) && now >= threshold_ && before < threshold_;
}

bool GamepadDevice::IsButtonReleased(int32_t code) const {
    float now = 0, before = 0;
    return ButtonLevel(code, true, &now) && ButtonLevel(code, false, &before) && now < threshold_ && before >= threshold_;
}

void GamepadDevice::SetDescription(const std::string& text) {
    if (text != description_) description_ = text.substr(0, GAMEPAD_DESCRIPTION_MAX);
}

void GamepadDevice::SetGUID(const uint8_t guid[16]) {
    guid_ = GamepadMapping_GuidText(guid);
    SetMapping(GamepadMapping_Find(guid));
    if (!mapping_) g_DebugConsole->Output("No gamepad mapping found for GUID %s\n", guid_.c_str());
}

// The reset frees the pad's own mapping first, so the argument must not point to that one.
void GamepadDevice::SetMapping(const GamepadMapping* shared) {
    ownMapping_.reset();
    mapping_ = shared;
}

void GamepadDevice::SetOwnMapping(std::unique_ptr<GamepadMapping> own) {
    ownMapping_ = std::move(own);
    mapping_ = ownMapping_.get();
}

void GamepadDevice::RemoveMapping() { SetMapping(nullptr); }

std::string GamepadDevice::GetMappingString() const { return mapping_ ? mapping_->ToString() : "no mapping"; }

void GamepadDevice::SetVibration(float left, float right) {
    vibrationLeft_ = ClampUnit(left);
    vibrationRight_ = ClampUnit(right);
}

// The inputs must hold at least as many values as the pad's arrays; size the pad first if the
// counts changed.
void GamepadDevice::SetState(const float* buttons, const float* axes) {
    previousButtons_ = buttons_;
    previousAxes_ = axes_;
    std::copy(buttons, buttons + buttons_.size(), buttons_.begin());
    std::copy(axes, axes + axes_.size(), axes_.begin());
}

// Hat history moves only here; a plain SetState leaves both hat frames as they were.
void GamepadDevice::SetStateWithHats(const float* buttons, const float* axes, const int32_t* hats) {
    previousHats_ = hats_;
    std::copy(hats, hats + hats_.size(), hats_.begin());
    SetState(buttons, axes);
}

void GamepadDevice::Resize(int32_t buttonCount, int32_t axisCount) {
    ResizeAll(buttonCount, axisCount, int32_t(hats_.size()));
}

// Negative counts become 0. Surviving values are kept and added ones start at 0 in both frames.
void GamepadDevice::ResizeAll(int32_t buttonCount, int32_t axisCount, int32_t hatCount) {
    for (auto* values : {&buttons_, &previousButtons_}) values->resize(size_t(std::max(buttonCount, 0)), 0.0f);
    for (auto* values : {&axes_, &previousAxes_}) values->resize(size_t(std::max(axisCount, 0)), 0.0f);
    for (auto* values : {&hats_, &previousHats_}) values->resize(size_t(std::max(hatCount, 0)), 0);
}
