/*
 * Window and dialog calls answered without a window: console text, null, success, nothing pumped.
 */
#include "core/services/Window.h"

#include "runtime/Console.h"

void Window_MessageBoxTopmost(const char* text) { g_ReleaseConsole->Output("%s\n", text); }

const char* Dialog_OpenGameFile() { return nullptr; }

bool Window_Create(int /*width*/, int /*height*/) { return true; }

void Run_PumpMessages() {}
