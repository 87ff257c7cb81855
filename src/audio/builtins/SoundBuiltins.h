#pragma once

// Registers the script functions of the audio engine (the "Sound" module of the builtin table).
void Function_Sound_Init();

// Tells the game that audio is available (async system event 75), once the first room is in.
void Audio_PostSystemStatus();
