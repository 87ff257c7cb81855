#pragma once

#include "runtime/diagnostics/ProcessEnd.h"

#include <cstdint>
#include <string>
#include <vector>

// The runner's process-wide state from start-up to the exit code.
struct RunnerState {
    int32_t exitCode = 0;
    // The loop runs while this is 1.
    uint8_t running = 0;
    bool quitReceived = false;
    bool restart = false;  // run the body again after shutdown
    bool debuggerLinkFlag = false;
    // The tokens of the command line this pass parses; a restart replaces them.
    std::vector<std::string> commandLine;
    // The timer resolution currently asked for and the sleep margin it replaced.
    bool schedulerSet = false;
    int32_t schedulerPeriod = 0;
    int32_t savedSleepMargin = 0;
    double startTime = 0;
};

extern RunnerState g_Runner;

// The whole program: start-up, the loop, shutdown, and again after a restart request. The
// arguments are the process's own, program name first. Returns the exit code.
int Runner_Main(int argc, char** argv);

// First-stage set-up: timer, tables, memory pools, temporary folder and the game-state globals.
bool Runner_PreInit();
// Main set-up: job workers, the data file, window and graphics, the chunk walk, the global
// variables, game preparation and the first room. A failed load sets the exit code to 1.
void Runner_Init();
bool Runner_InitGraphics();
void Runner_EndCapture();
void Runner_Shutdown();
// Stops and joins the job workers once the process's last game has ended (a restart keeps them),
// so that none still runs while the process ends.
void Runner_StopJobManager();
// When -exit named a game, the next pass's command line runs that game (headless when this one
// was); after a termination signal nothing more runs.
void Runner_PrepareRestart();

// Releases the resolution asked for before (logging it), then asks for the period clamped to
// what the timer allows; the sleep margin is capped at the period granted.
void Run_SetSchedulerResolution(int32_t period);
// The period asked for, -1 when none.
int32_t Run_GetSchedulerPeriod();

// The executable's full path, found once.
const std::string& Run_GetExecutablePath();
// "data.win" beside the executable: the game file when no -game names one; empty when the
// executable's path is unknown.
std::string Run_DefaultGameFilePath();
