#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The vertex_format_* and vertex_* builtins, registered with the graphics module in their checked
// forms.
extern const std::span<const BuiltinFunctionRecord> Vertex_Builtins;

// Puts the checked (true) or fast (false) element writers, vertex_submit and vertex_freeze behind
// their names; the fast forms check only what is cheap.
void VertexBuffer_SetCheckedWriters(bool checked);
