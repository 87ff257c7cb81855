#pragma once

// The least of the simulation services (physics, particles, paths) that start-up calls, until
// that subsystem is built.

// Turns on the physics engine's assertion reports (debug mode). Nothing to report to yet.
void Physics_EnableAssertReports();

#include <cstdint>

// The game-speed clock of version-2 games, until the time sources are built: a fixed rate when
// one is set, else the rate of the last frame, else 30.
struct CFrameClock {
    double fixedRate = 0;
    int64_t lastTick = -1;      // microseconds; -1 before the first tick
    int64_t lastFrameTime = 0;  // microseconds between the last two ticks

    void Tick(int64_t now);
    double GetFPS() const;
    // Sets the fixed rate and starts the clock again.
    void SetFPS(double rate);
};

extern CFrameClock GameSpeedClock;
