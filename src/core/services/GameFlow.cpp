#include "core/services/GameFlow.h"

bool Game_Prepare() { return true; }

void Run_Start() {}

void Run_Frame() {}

void Run_GameEndSequence() {}
