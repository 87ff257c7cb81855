#pragma once

// printf-style text straight to standard output, past the consoles and their log files, flushed
// at once: for reports made while the process is ending. Returns what printf returns.
int StdOut_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
