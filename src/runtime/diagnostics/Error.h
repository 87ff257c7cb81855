#pragma once

struct CountedString;

// Shows a run-time error, or raises it as a script exception once the script runtime is up; every
// error of the runtime reaches it through Error_Report. The text names where the error happened:
// the object and event, timeline moment, room creation code or shader being compiled, and the
// stack of compiled functions. `abort` ends the game after the error is shown; `noThrow` forces the
// showing path. A null message counts as empty.
void Error_Show(const char* message, bool abort, bool noThrow);

// The showing path alone, for a finished text: the error dialog (which may turn an error that does
// not abort into one), the release console line "ERROR!!! :: ", the last-error text and flag, and
// the abort of the game. Nothing at all while an abort is already under way.
void Error_ShowText(const char* text, bool abort);

// Set once the data file's variable names are loaded: from then on errors are raised as script
// exceptions instead of shown.
extern bool Error_ScriptRuntimeUp;
// Set by every shown error; the builtin variable error_occurred reads and writes it.
extern bool Error_Occurred;
// Set when a shown error aborts the game; until a game restart clears it, errors are dropped.
extern bool Error_AbortInProgress;

// The text of the last shown error (the builtin variable error_last); null before any.
CountedString* Error_GetLastText();
// Makes the record the last error text, shared with a reference of its own.
void Error_SetLastText(CountedString* record);
