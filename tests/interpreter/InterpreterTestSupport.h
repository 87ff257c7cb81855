#pragma once

#include "support/GameHarness.h"

#include <vector>

// Console lines go to standard error, where death tests read them.
void ConsoleToStandardError();

// script_execute with the values (the script's number first), as the runner calls a builtin.
harness::Value RunScript(const std::vector<harness::Value>& values);
