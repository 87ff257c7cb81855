#pragma once

// The rollback core's assertion report: the failed condition is logged, shown to the player and
// the process ends with exit code 1.

// Receives the report text ("Assertion: <condition> @ <module>:<line> (pid:<pid>)"). The default
// shows it (a message box when one can be shown, the release console otherwise) and ends the
// process; tests put a recorder in its place, after which the failing call returns having
// changed nothing.
using RollbackAssertReport = void (*)(const char* text);
extern RollbackAssertReport Rollback_AssertReport;

// The default report.
void Rollback_ShowAssertAndExit(const char* text);

// Builds the report text, logs it and hands it to Rollback_AssertReport.
void Rollback_AssertFail(const char* condition, const char* module, int line);
