#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GamepadMapping;

// Device codes that pad reads take: a plain index names a button (button reads) or an axis (axis
// reads); these bits change what the index names. Negative codes name nothing.
inline constexpr int32_t GAMEPAD_CODE_INVERT = 0x8000;     // axis reads: the axis, sign inverted
inline constexpr int32_t GAMEPAD_CODE_OTHER_KIND = 0x1000;  // an axis read as a button, or a button as an axis
inline constexpr int32_t GAMEPAD_CODE_NEGATIVE = 0x2000;    // with the above: the axis's negative half

// A mapped controller's standard layout: 16 roles and "back", the two sticks.
inline constexpr int32_t GAMEPAD_MAPPED_BUTTONS = 17;
inline constexpr int32_t GAMEPAD_MAPPED_AXES = 4;
// The longest description a pad keeps, in bytes.
inline constexpr size_t GAMEPAD_DESCRIPTION_MAX = 512;

// One pad slot's controller: this frame's and the last frame's values, and how scripts read them.
class GamepadDevice {
public:
    GamepadDevice(int32_t buttonCount, int32_t axisCount);
    ~GamepadDevice();
    GamepadDevice(const GamepadDevice&) = delete;
    GamepadDevice& operator=(const GamepadDevice&) = delete;

    bool IsConnected() const { return connected_; }
    // Announces the change (discovered or lost, with the pad's slot); a lost pad's values clear.
    void SetConnected(bool connected);
    // Posts "gamepad discovered" for the pad again (a restarted game hears of every connected pad).
    void AnnounceDiscovered() const { PostChange(true); }

    // 0 while not connected.
    int32_t GetButtonCount() const;
    int32_t GetAxisCount() const;
    int32_t GetHatCount() const;
    // Hat n's bits; 0 outside the hat count.
    int32_t GetHatValue(int32_t hat) const;
    float GetAxisValue(int32_t code) const;
    float GetButtonValue(int32_t code) const;
    bool IsButtonDown(int32_t code) const;
    bool IsButtonPressed(int32_t code) const;
    bool IsButtonReleased(int32_t code) const;

    const std::string& GetDescription() const { return description_; }
    // Cut to GAMEPAD_DESCRIPTION_MAX bytes.
    void SetDescription(const std::string& text);
    // The GUID text becomes the digits, and the mapping the database's for it.
    void SetGUID(const uint8_t guid[16]);
    // The 32 digits, empty when the pad has none.
    const std::string& GetGUID() const { return guid_; }
    const GamepadMapping* GetMapping() const { return mapping_; }
    // A mapping of the database is shared; any other becomes the pad's own.
    void SetMapping(const GamepadMapping* shared);
    void SetOwnMapping(std::unique_ptr<GamepadMapping> own);
    void RemoveMapping();
    // "no mapping" when it has none.
    std::string GetMappingString() const;

    float GetButtonThreshold() const { return threshold_; }
    float GetAxisDeadzone() const { return deadzone_; }
    // The builtins check the range before these.
    void SetButtonThreshold(float threshold) { threshold_ = threshold; }
    void SetAxisDeadzone(float deadzone) { deadzone_ = deadzone; }
    float GetVibrationLeft() const { return vibrationLeft_; }
    float GetVibrationRight() const { return vibrationRight_; }
    // Each kept in 0-1.
    void SetVibration(float left, float right);

    // The current values become the previous ones, then the arrays (of the pad's counts) are copied in.
    void SetState(const float* buttons, const float* axes);
    void SetStateWithHats(const float* buttons, const float* axes, const int32_t* hats);
    // Reallocates the value arrays whose size changes.
    void Resize(int32_t buttonCount, int32_t axisCount);
    void ResizeAll(int32_t buttonCount, int32_t axisCount, int32_t hatCount);

private:
    void PostChange(bool discovered) const;
    // The value a code reads from one frame's arrays; false when it names nothing there.
    bool ButtonLevel(int32_t code, bool current, float* value) const;

    bool connected_ = false;
    std::vector<float> buttons_, previousButtons_;
    std::vector<float> axes_, previousAxes_;
    std::vector<int32_t> hats_, previousHats_;
    const GamepadMapping* mapping_ = nullptr;
    std::unique_ptr<GamepadMapping> ownMapping_;
    std::string guid_;
    float threshold_ = 0.5f;
    float deadzone_ = 0.0f;
    float vibrationLeft_ = 0.0f, vibrationRight_ = 0.0f;
    std::string description_;
};
