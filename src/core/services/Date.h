#pragma once

#include <ctime>

// The least of the date functions that the builtin variables read, until they are built.

// The calendar time now, in local time.
std::tm Date_GetCurrentTm();
