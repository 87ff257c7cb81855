#include "core/services/Simulation.h"

void Physics_EnableAssertReports() {}

CFrameClock GameSpeedClock;

void CFrameClock::Tick(int64_t now) {
    if (lastTick >= 0) lastFrameTime = now - lastTick;
    lastTick = now;
}

double CFrameClock::GetFPS() const {
    if (fixedRate > 0) return fixedRate;
    if (lastFrameTime > 0) return 1000000.0 / double(lastFrameTime);
    return 30;
}

void CFrameClock::SetFPS(double rate) {
    fixedRate = rate;
    lastTick = -1;
    lastFrameTime = 0;
}
