#pragma once

#include "runtime/values/Value.h"

// A new string record (one reference) holding the two texts joined; null when it cannot be had (a
// failed allocation, reported as such). The compiled and the interpreted add join texts with it.
CountedString* Value_JoinTexts(const char* left, const char* right);
