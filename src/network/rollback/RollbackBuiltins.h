#pragma once

// The rollback_* builtins and read-only variables through which scripts set up, create and play a
// rollback game.

void Rollback_RegisterFunctions();
void Rollback_RegisterVariables();

// The builtins that configure a game before it is created, in their registration order.
void Rollback_RegisterSetupFunctions();
