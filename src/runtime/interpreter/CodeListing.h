#pragma once

#include <cstdint>

struct VMBuffer;
struct tagIConsole;

// Names of the bytecode's opcodes and data types, and the one-line listing of an instruction:
//   [address] offset : bytes               name.suffixes  operand

// The operand size of a data type: the interpreter's one table for every walk over code.
uint32_t Code_ImmediateSize(uint32_t type);

// The opcode's name ("push.i", "call"; the 0xFF family by its selector; "unknown").
const char* Code_OpcodeName(uint32_t word);

// The listing suffix of a data type (".i", ".v"); "" for the types that have none.
const char* Code_TypeSuffix(uint32_t type);

// Writes the listing line of the instruction at the offset to the console; returns the offset of
// the next instruction (the code's size when none follows).
int32_t Code_ListInstruction(const VMBuffer* code, int32_t offset, tagIConsole* console);

// Lists every instruction of the buffer in order.
void Code_ListBuffer(const VMBuffer* code, tagIConsole* console);
