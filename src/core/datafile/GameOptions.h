#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GameDataChunk;

// The game's build options from the "OPTN" chunk. Many are stored and read by nothing in this
// program; they keep their names so that they stay readable. Fields marked "kept" survive
// GameOptions_Reset.
struct GameOptions {
    bool fullscreen = false;
    bool optionA = false;
    bool audioGroupsEnabled = false;  // kept
    bool optionB = false;
    bool showCursor = true;
    int32_t numberA = 100;
    bool optionC = false, optionD = false;
    uint32_t windowColour = 0xffffff;  // 0xBBGGRR
    bool optionE = false;
    int32_t numberB = 0;
    bool altEnterFullscreen = true;
    bool optionF = true, optionG = true, optionH = true, optionI = true, optionJ = true;
    int32_t numberC = 0;
    bool pauseWhenInactive = false;
    bool optionK = false, optionL = false;  // kept
    bool optionM = true;
    int32_t dataReference = 0;  // kept; signed offset from the start of the file
    bool optionN = false;
    int32_t numberD = 255;
    bool optionO = true;
    bool optionP = false;
    bool errorsAbort = false;
    bool optionQ = false;
    bool optionR = false;              // kept
    bool fileSandboxOff = false;       // kept
    bool wholePixelCollision = false;  // kept
    bool arrayCopyOnWrite = true;      // kept
    // The "@@DrawColour" constant: the default draw colour, when the game gives one.
    bool drawColourGiven = false;
    uint32_t drawColour = 0;
    // The named constants, names and values in order; entries past the stored ones are empty.
    int32_t constantCount = 0;
    std::vector<std::string> constantNames;
    std::vector<std::string> constantValues;
    int32_t versionMajor = 0, versionMinor = 0, versionBuild = 0, versionRevision = 0;  // kept
};

extern GameOptions g_GameOptions;

// Back to the defaults, keeping the kept fields; run-time error dialogs are enabled again, also
// after -noerrors.
void GameOptions_Reset();

// The "OPTN" reader. The layout follows the first word: negative for the newer layout, whose
// version word must be 2 (else nothing is read and the result is false).
bool GameOptions_Load(GameDataChunk& chunk);
