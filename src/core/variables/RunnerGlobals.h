#pragma once

#include "graphics/surfaces/ApplicationSurface.h"

#include <cstdint>

// The game-state globals that scripts see through builtin variables, as every run starts them.

struct GameStateGlobals {
    double score = 0;
    double lives = -1;
    double health = 100.0;
    bool showScore = true;
    bool showScoreChanged = false;
    bool showLives = false;
    bool showHealth = false;
    char* captionHealth = nullptr;  // memory-manager texts; null for no text
    char* captionScore = nullptr;
    char* captionLives = nullptr;
    bool errorOccurred = false;
    char* errorLast = nullptr;  // memory-manager text; null for none
    int32_t transitionKind = 0;
    int32_t viewCurrent = 0;
    int32_t cursorSprite = -1;
    bool drawEventsEnabled = true;
    int64_t frameCounter = 0;
    int32_t storedOnly = -1;
};


extern GameStateGlobals g_GameState;

// Sets the globals above to their start values; the running and quit flags become 0.
void Runner_InitGameGlobals();

// End of a pass: frees the per-run texts (captions, game file path, working and game folders),
// forgets the GUID and game id, resets the application surface and lets the global object go.
void Runner_ResetGameGlobals();

// The size the application surface starts with, from the general header.
void ApplicationSurface_SetStartSize(int32_t width, int32_t height);
