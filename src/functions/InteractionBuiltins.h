#pragma once

// Registers the interaction module's builtins: for now the high-score family (HighScore.h).
void Function_Interaction_Init();
