#pragma once

#include "runtime/Console.h"

// A console that discards everything: the data-file loader's trace console points at it, so its
// trace lines go nowhere.
struct DummyConsole final : tagIConsole {
    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// The one DummyConsole of the process.
tagIConsole* DummyConsole_Get();
