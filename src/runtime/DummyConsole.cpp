/*
 * Hands out one function-local static console whose output call ignores its arguments and returns
 * zero.
 */
#include "runtime/DummyConsole.h"

int DummyConsole::Output(const char*, ...) { return 0; }

tagIConsole* DummyConsole_Get() {
    static DummyConsole console;
    return &console;
}
