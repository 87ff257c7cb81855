#pragma once

// Shows a run-time error, or raises it as a script exception once the script runtime can; every
// error of the runtime reaches it through Error_Report. `abort` ends the game after the error is
// shown; `noThrow` forces the showing path. A null message counts as empty.
void Error_Show(const char* message, bool abort, bool noThrow);
