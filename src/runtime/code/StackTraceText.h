#pragma once

#include "runtime/code/CodeFrame.h"

#include <cstddef>

// The text of one stack-trace frame as the callstack builtin and crash reports show it: the
// function's name, then ':' and the line + 1 when the line is not below 0. Writes at most
// capacity - 1 bytes and a terminator into out and returns the length written; longer text is
// cut. It neither allocates nor locks, so a signal handler may call it.
size_t StackTrace_FormatFrame(const StackTraceFrame& frame, char* out, size_t capacity);
