#pragma once

#include <cstdint>
#include <memory>
#include <string>

class GamepadDevice;

// Mapping strings ("GUID,name,key:value,...") that tell for one controller model which raw button,
// axis or hat plays each role of the standard pad, and the database of them that controllers are
// matched against by GUID.

inline constexpr int32_t MAPPING_INPUT_COUNT = 29;
// The standard roles, in the order of their entries.
enum MappingInput : int32_t {
    MAPPING_A, MAPPING_B, MAPPING_X, MAPPING_Y, MAPPING_LEFT_SHOULDER, MAPPING_RIGHT_SHOULDER,
    MAPPING_LEFT_TRIGGER, MAPPING_RIGHT_TRIGGER, MAPPING_GUIDE, MAPPING_START, MAPPING_LEFT_STICK,
    MAPPING_RIGHT_STICK, MAPPING_DPAD_UP, MAPPING_DPAD_DOWN, MAPPING_DPAD_LEFT, MAPPING_DPAD_RIGHT,
    MAPPING_LEFT_X, MAPPING_LEFT_X_PLUS, MAPPING_LEFT_X_MINUS, MAPPING_LEFT_Y, MAPPING_LEFT_Y_PLUS,
    MAPPING_LEFT_Y_MINUS, MAPPING_RIGHT_X, MAPPING_RIGHT_X_PLUS, MAPPING_RIGHT_X_MINUS, MAPPING_RIGHT_Y,
    MAPPING_RIGHT_Y_PLUS, MAPPING_RIGHT_Y_MINUS, MAPPING_BACK,
};

enum MappingKind : int32_t { MAPPING_NONE = 0, MAPPING_AXIS = 1, MAPPING_BUTTON = 2, MAPPING_HAT = 3 };
enum MappingFlag : int32_t { MAPPING_POSITIVE = 1, MAPPING_NEGATIVE = 2, MAPPING_INVERTED = 4 };
enum MappingPlatform : int32_t { PLATFORM_WINDOWS = 0, PLATFORM_MAC = 1, PLATFORM_ANDROID = 4, PLATFORM_LINUX = 6 };
// The platform whose rows the database answers with: this one.
inline constexpr int32_t MAPPING_RUNNING_PLATFORM = PLATFORM_LINUX;

struct GamepadMappingEntry {
    int32_t kind = MAPPING_NONE;
    int32_t index = -1;
    int32_t hatMask = -1;
    int32_t flags = 0;
};

struct GamepadMapping {
    std::string guid, name;
    bool inDatabase = false;  // a pad never frees a mapping of the database
    int32_t platform = MAPPING_RUNNING_PLATFORM;
    GamepadMappingEntry entries[MAPPING_INPUT_COUNT];

    std::string ToString() const;
};

// One mapping string; null when it lacks the GUID's and the name's commas.
std::unique_ptr<GamepadMapping> GamepadMapping_Parse(const char* text);
// Mapping lines (CR and LF end a line; '#' lines are comments) parsed into the database; the
// number added.
int32_t GamepadMapping_ParseList(const char* text, size_t length);
// The file from the save area, else from the game's folder, as a list; 0 when it cannot be read.
int32_t GamepadMapping_LoadFile(const char* fileName);
// Takes the mapping into the database as its newest entry.
const GamepadMapping* GamepadMapping_Add(std::unique_ptr<GamepadMapping> mapping);
// The newest mapping of the running platform for the 16-byte GUID; null when none.
const GamepadMapping* GamepadMapping_Find(const uint8_t guid[16]);
// The GUID as 32 lowercase hexadecimal digits.
std::string GamepadMapping_GuidText(const uint8_t guid[16]);
// Every database mapping as a string, newest first, each followed by a line break.
std::string GamepadMapping_DatabaseText();
// Empties the database (a new game's registration fills it again).
void GamepadMapping_ClearDatabase();

// The standard value of one mapping input from a controller's raw values.
float getMappedPadValueForMappingInput(const GamepadMapping& mapping, int32_t input, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount);
// Stores the standard layout of the raw values into the pad: buttons 0-15 the inputs A to pad
// right, 16 "back", then the raw buttons that no entry names; axes 0-3 the two sticks, then the
// raw axes that no entry names.
void GamepadMapping_Apply(const GamepadMapping& mapping, const float* axes, int32_t axisCount, const float* buttons,
                          int32_t buttonCount, const int32_t* hats, int32_t hatCount, GamepadDevice* pad);
