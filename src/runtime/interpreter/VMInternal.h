#pragma once

#include "runtime/interpreter/VMFrame.h"

#include <cstdint>

// Shared by the interpreter's own files.

// Stops the process at once when the record's guard was overwritten: the value stack is damaged.
void VM_CheckGuard(const VMCallRecord& record);

// The handler of every opcode byte by its low 5 bits.
extern const VMHandler OpcodeTable[32];
