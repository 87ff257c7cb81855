#pragma once

#include <cstdint>

// A frame clock either measures real frame times (a rate of 0 or less) or steps by the fixed
// period of its rate, whatever time the frames really took. Main thread only; no lock.
struct CFrameClock {
    int64_t elapsed = 0;  // microseconds added by ticks while not paused
    int64_t last = 0;     // clock value of the last tick
    bool paused = false;  // ticks still move last and delta, but add nothing to elapsed
    double fps = 0;       // the fixed rate; 0 or less measures real time
    int64_t delta = 0;    // microseconds between the last two ticks

    // Starts again: a fixed-rate clock from now, a measuring one from the start of timing.
    void Reset();
    // Takes the rate, then starts again.
    void SetFPS(double rate);
    void Tick();
    // The fixed rate; else the rate of the last tick; else 30.
    double GetFPS() const;
};

// The game-speed clock: its rate paces version-2 games and is what room_speed reads.
extern CFrameClock GameSpeedClock;
