#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The gesture settings' setters and getters, in their registration order; the interaction module
// registers them last, with the version-2 header only.
extern const std::span<const BuiltinFunctionRecord> Gesture_Builtins;
