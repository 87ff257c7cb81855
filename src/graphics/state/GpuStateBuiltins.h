#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

// The `gpu_*` builtins over the render-state manager's wanted states, the state stack and the
// state map, and the two flushes (`draw_flush`, `draw_texture_flush`).
extern const std::span<const BuiltinFunctionRecord> GpuState_Builtins;

// Where `draw_texture_flush` tells the debugger that the device textures were flushed (text and
// message category). Null drops the message; the debugger link installs itself here when the
// game allows debugging.
using GpuDebugMessageSink = void (*)(const char* text, int32_t category);
extern GpuDebugMessageSink g_GpuDebugMessages;
