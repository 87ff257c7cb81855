#pragma once

#include <cstdint>
#include <cstring>

// The instruction format of interpreted code. An instruction is one little-endian 32-bit word,
// at a multiple of 4 from the start of the code, followed by an operand when bit 30 is set:
//   bits 24-31 opcode, 20-23 type 2, 16-19 type 1, 0-15 a field whose meaning depends on the
//   opcode; branches, pushenv and popenv hold a signed count of words in bits 0-22.

// Type codes of stack items and operands.
enum BytecodeType : uint32_t {
    TYPE_DOUBLE = 0,
    TYPE_FLOAT = 1,
    TYPE_INT32 = 2,
    TYPE_INT64 = 3,
    TYPE_BOOL = 4,
    TYPE_VARIABLE = 5,
    TYPE_STRING = 6,
    TYPE_DEBUG_STRING = 7,
    TYPE_DELETE = 8,
    TYPE_UNSET = 9,
    TYPE_SHORT = 15,  // the instruction's own low 16 bits
};

// Opcode bytes, as the code holds them.
enum BytecodeOpcode : uint32_t {
    OP_POPV = 0x05,
    OP_CONV = 0x07,
    OP_SET = 0x15,
    OP_POP = 0x45,
    OP_PUSHV = 0x80,
    OP_PUSHI = 0x84,
    OP_DUP = 0x86,
    OP_CALL = 0x99,
    OP_CALL_OPERAND = 0xD9,
    OP_RET = 0x9C,
    OP_EXIT = 0x9D,
    OP_POPZ = 0x9E,
    OP_B = 0xB6,
    OP_BT = 0xB7,
    OP_BF = 0xB8,
    OP_PUSHENV = 0xBA,
    OP_POPENV = 0xBB,
    OP_PUSH = 0xC0,
    OP_PUSHL = 0xC1,
    OP_PUSHG = 0xC2,
    OP_PUSHB = 0xC3,
    OP_BREAK = 0xFF,
};

// Bit 30 of the word: an operand follows it.
inline constexpr uint32_t INSTRUCTION_HAS_OPERAND = 0x40000000u;

// The operand's size by type 1; the one rule for an instruction's length.
inline constexpr uint8_t ImmediateSizeTable[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};

// The guard that every call record on the value stack begins with.
inline constexpr uint32_t VM_CALL_GUARD = 0xaabbccddu;
// The guard that every with-frame on the value stack begins with, so that a popenv finds its own.
inline constexpr uint32_t VM_WITH_GUARD = 0xddccbbaau;

// Function ids: builtins below 100000, scripts from there.
inline constexpr int32_t VM_SCRIPT_ID_BASE = 100000;

inline uint32_t Bytecode_Opcode(uint32_t word) { return word >> 24; }
inline uint32_t Bytecode_Type1(uint32_t word) { return (word >> 16) & 0xf; }
inline uint32_t Bytecode_Type2(uint32_t word) { return (word >> 20) & 0xf; }
inline int32_t Bytecode_Short(uint32_t word) { return int16_t(uint16_t(word & 0xffff)); }
// The signed word count of a branch, pushenv or popenv.
inline int32_t Bytecode_BranchWords(uint32_t word) {
    const uint32_t field = word & 0x7fffffu;
    return int32_t(field ^ 0x400000u) - 0x400000;
}
inline uint32_t Bytecode_InstructionSize(uint32_t word) {
    return 4 + ((word & INSTRUCTION_HAS_OPERAND) ? ImmediateSizeTable[Bytecode_Type1(word)] : 0);
}
// Whether the opcode byte is one the interpreter knows.
bool Bytecode_IsKnownOpcode(uint32_t opcode);
// Whether the opcode's 23-bit field is a branch target.
inline bool Bytecode_HasTarget(uint32_t opcode) {
    return (opcode >= OP_B && opcode <= OP_BF) || opcode == OP_PUSHENV || opcode == OP_POPENV;
}

// Unaligned reads and writes of the code and the value stack, whose items lie back to back
// whatever their size.
template <typename T>
inline T Bytecode_Load(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}
template <typename T>
inline void Bytecode_Store(void* at, const T& value) {
    std::memcpy(at, &value, sizeof value);
}
