#pragma once

// While set, reports are not shown: they only set Error_Happened, and the reporting code goes on
// with its fallback value.
extern bool Error_Suppress;
extern bool Error_Happened;

// Reports a run-time error, printf-style, cut to 1024 bytes. Once the script runtime is up the
// error is raised as a script exception and this does not return.
void Error_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Error_Report with a finished text, not taken as a format.
void Error_ReportText(const char* text);
