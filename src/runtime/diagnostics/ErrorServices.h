#pragma once

#include <cstdint>

// Where interpreted code stands when an error arises, from its debug information.
struct InterpretedLocation {
    const char* functionName;  // the interpreted function that runs
    bool hasDebugInfo;         // the fields below are known
    const char* sourceName;    // the function that the debug information names for the instruction
    int32_t line;
    const char* sourceLine;  // the text of that source line
};

// What the error report needs from the runner above the script runtime: settings, names, the
// abort, input, the window and the debugger. Each module fills its entries when it starts. Until
// then an entry is left out: no dialog opens, nothing aborts or is cleared, names read
// "<undefined>" and no interpreted code runs.
struct ErrorServices {
    // False under -headless and -noerrors, and while the game's options turn the dialog off.
    bool (*dialogsEnabled)() = nullptr;
    // The game's option that makes every error abort the game.
    bool (*abortOnAllErrors)() = nullptr;
    const char* (*currentRoomName)() = nullptr;
    const char* (*timeLineName)(int32_t index) = nullptr;
    // Fills location and answers true while interpreted code runs.
    bool (*interpretedLocation)(InterpretedLocation* location) = nullptr;
    // Forgets every key and mouse button held or pressed.
    void (*clearInput)() = nullptr;
    // Ends the game after an aborting error: the pending room change becomes the abort value and
    // the window is asked to quit.
    void (*abortGame)() = nullptr;
    // Handles the window messages that are waiting.
    void (*pumpMessages)() = nullptr;
    bool (*debuggerConnected)() = nullptr;
    // Hands the error text to the connected debugger and waits while it keeps the game paused.
    void (*debuggerHoldOnError)(const char* text) = nullptr;
};

extern ErrorServices g_ErrorServices;
