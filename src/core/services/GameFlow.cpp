#include "core/services/GameFlow.h"

#include "core/Runner.h"

void Run_Frame() { g_Runner.running = 0; }
