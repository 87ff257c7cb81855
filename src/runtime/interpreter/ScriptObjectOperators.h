#pragma once

#include "runtime/interpreter/VMFrame.h"

#include <cstdint>

// The operators' script-object modes (bits 8-11 of the word not 0): both operands read as values,
// converted as script objects convert, the result a value.
enum class ScriptObjectOperator { Add, Sub, Mul, Div, Mod, And, Or, Xor, Shl, Shr, None };

// `op` is one of the operators, never None (an operator without such a mode).
uint8_t* VM_ScriptObjectOperator(uint32_t word, uint8_t* sp, VMExecFrame* frame, ScriptObjectOperator op);
