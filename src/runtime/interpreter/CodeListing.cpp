/*
 * Turns interpreted bytecode into text lines for a console. The buffer walk passes each returned
 * offset back in, so the routine that lists one instruction also decides how far the walk moves. A
 * line grows in one text buffer: address, offset and raw bytes, then name and suffixes, then the
 * operand, with padding measured from the length so far. The code itself is only read.
 */
#include "runtime/interpreter/CodeListing.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VariableNames.h"
#include "runtime/containers/TextBuffer.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/interpreter/VMDebug.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

struct OpcodeName {
    uint32_t opcode;
    const char* name;
};
// Searched by opcode byte. 0x99 and 0xD9 both list as "call": they differ only in bit 0x40, which
// marks a following operand. 0xFF is absent because its name depends on the selector.
constexpr OpcodeName kOpcodeNames[] = {
    {0x05, "popv"}, {0x07, "conv"},    {0x08, "mul"},    {0x09, "div"},    {0x0A, "rem"},   {0x0B, "mod"},
    {0x0C, "add"},  {0x0D, "sub"},     {0x0E, "and"},    {0x0F, "or"},     {0x10, "xor"},   {0x11, "neg"},
    {0x12, "not"},  {0x13, "shl"},     {0x14, "shr"},    {0x15, "set"},    {0x45, "pop"},   {0x80, "pushv"},
    {0x84, "push.i"}, {0x86, "dup"},   {0x99, "call"},   {0xD9, "call"},   {0x9C, "ret"},   {0x9D, "exit"},
    {0x9E, "popz"}, {0xB6, "b"},       {0xB7, "bt"},     {0xB8, "bf"},     {0xBA, "pushenv"}, {0xBB, "popenv"},
    {0xC0, "push"}, {0xC1, "push.l"},  {0xC2, "push.g"}, {0xC3, "push.b"},
};

// The 0xFF family by its selector, from -9 up to -1; every other selector lists as "break".
constexpr const char* kSelectorNames[] = {"restorearef", "savearef", "setstatic", "isstaticok", "setowner",
                                          "pushac",      "popaf",    "pushaf",    "chkindex"};

// Indexed by the 4-bit type code, so the order must follow BytecodeType; codes 10 to 14 have no
// suffix.
constexpr const char* kTypeSuffixes[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds",
                                           ".~", ".u", "",   "",   "",   "",   "",   ".e"};

// Counted from the line's start. Address and offset take 22 characters, so a lone word's 8 hex
// digits end at 30 and are padded to 36.
constexpr int32_t kBytesColumn = 36;
constexpr int32_t kOperandColumn = 46;
constexpr int32_t kPieceLimit = 4096;

constexpr uint32_t kOpcodeHasOperand = 0x40;
// Set in the branch opcodes, pushenv, popenv and 0xFF, which list without type suffixes.
constexpr uint32_t kOpcodeBit5 = 0x20;
// Clear in opcodes such as conv and pop, whose second type is listed too.
constexpr uint32_t kOpcodeBit7 = 0x80;

// Variable operands: bit 29 says the id names a variable, bit 30 that the scope is an instance.
constexpr uint32_t kVariableNamed = 1u << 29;
constexpr uint32_t kVariableInstanceScope = 1u << 30;
constexpr uint32_t kVariableIdMask = 0x07ffffffu;

void Append(TextBuffer* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(TextBuffer* line, const char* format, ...) {
    char piece[kPieceLimit];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    if (written <= 0) return;
    // vsnprintf returns the full length even when it cut the text, so the copied length is capped
    // at 4095.
    const int32_t length = written < kPieceLimit ? written : kPieceLimit - 1;
    // The terminator gets room but is not counted, so the next piece overwrites it.
    char* at = TextBuffer_Reserve(line, length + 1);
    std::memcpy(at, piece, size_t(length) + 1);
    line->length += length;
}

void PadTo(TextBuffer* line, int32_t column) {
    if (line->length < column) Append(line, "%*s", int(column - line->length), "");
}

void AppendOperand(TextBuffer* line, uint32_t word, const uint8_t* operand) {
    switch (Bytecode_Type1(word)) {
    case TYPE_DOUBLE:
        Append(line, "%f", Bytecode_Load<double>(operand));
        return;
    case TYPE_FLOAT:
        Append(line, "%f", double(Bytecode_Load<float>(operand)));
        return;
    case TYPE_INT32: {
        const int32_t value = Bytecode_Load<int32_t>(operand);
        const char* name = nullptr;
        BuiltinFunction function = nullptr;
        int32_t argumentCount = 0;
        // Only a call's operand is treated as a function id; ids from 100000 up, and ids without a
        // name, list as numbers.
        if (Bytecode_Opcode(word) == OP_CALL_OPERAND && value < VM_SCRIPT_ID_BASE &&
            Code_Function_Get(value, &name, &function, &argumentCount) && name) {
            Append(line, "%s", name);
            return;
        }
        Append(line, "%d", value);
        return;
    }
    case TYPE_INT64:
        Append(line, "%" PRId64, Bytecode_Load<int64_t>(operand));
        return;
    case TYPE_BOOL:
        Append(line, "%s", Bytecode_Load<int32_t>(operand) == 1 ? "true" : "false");
        return;
    case TYPE_VARIABLE: {
        const uint32_t reference = Bytecode_Load<uint32_t>(operand);
        if (!(reference & kVariableNamed)) {
            Append(line, "$unknown$");
            return;
        }
        // The scope is the word's signed low half, raised by 100000 for an instance: 5 with bit 30
        // set gives 100005.
        const int32_t scope = Bytecode_Short(word) + ((reference & kVariableInstanceScope) ? VM_SCRIPT_ID_BASE : 0);
        Append(line, "$%s$", Variable_GetName(scope, int32_t(reference & kVariableIdMask)));
        return;
    }
    case TYPE_STRING: {
        const char* text = CodeRecords_String(Bytecode_Load<uint32_t>(operand));
        Append(line, "\"%s\"", text ? text : "");
        return;
    }
    case TYPE_DEBUG_STRING: {
        // The running debugger expression's string constants; none outside one.
        const uint32_t index = Bytecode_Load<uint32_t>(operand);
        const bool known = VM_DebugStrings && index < VM_DebugStrings->size();
        Append(line, "\"%s\"", known ? (*VM_DebugStrings)[index].c_str() : "");
        return;
    }
    case TYPE_SHORT:
        // The value lies in the word itself, so the operand pointer is not read.
        Append(line, "%d", Bytecode_Short(word));
        return;
    default:
        return;
    }
}

}  // namespace

uint32_t Code_ImmediateSize(uint32_t type) { return ImmediateSizeTable[type & 0xf]; }

// Takes the whole word because a 0xFF instruction is named by its signed low half: 0xFFFF is -1,
// which picks entry 8, "chkindex".
const char* Code_OpcodeName(uint32_t word) {
    const uint32_t opcode = Bytecode_Opcode(word);
    if (opcode == OP_BREAK) {
        const int32_t selector = Bytecode_Short(word);
        return selector >= -9 && selector <= -1 ? kSelectorNames[selector + 9] : "break";
    }
    for (const OpcodeName& entry : kOpcodeNames) {
        if (entry.opcode == opcode) return entry.name;
    }
    return "unknown";
}

const char* Code_TypeSuffix(uint32_t type) { return kTypeSuffixes[type & 0xf]; }

int32_t Code_ListInstruction(const VMBuffer* code, int32_t offset, tagIConsole* console) {
    // The sum is widened to 64 bits so that an offset near the int32 limit cannot overflow.
    if (!code || !code->bytes || offset < 0 || int64_t(offset) + 4 > int64_t(code->size)) return code ? code->size : 0;
    const uint8_t* at = code->bytes + offset;
    const uint32_t word = Bytecode_Load<uint32_t>(at);
    const uint32_t opcode = Bytecode_Opcode(word);
    // An operand cut by the code's end is not read: the word alone is listed.
    const bool hasOperand = (opcode & kOpcodeHasOperand) && Code_ImmediateSize(Bytecode_Type1(word)) <= uint32_t(code->size - offset - 4);
    const int32_t length = 4 + int32_t(hasOperand ? Code_ImmediateSize(Bytecode_Type1(word)) : 0);

    TextBuffer line;
    Append(&line, "[%08x] %08x : ", uint32_t(reinterpret_cast<uintptr_t>(at)), uint32_t(offset));
    // Bytes go out in memory order: push.i of 5, word 0x840f0005, shows as 05000f84.
    for (int32_t i = 0; i < length; ++i) Append(&line, "%02x", at[i]);
    PadTo(&line, kBytesColumn);
    Append(&line, "%s", Code_OpcodeName(word));
    if (!(opcode & kOpcodeBit5)) {
        Append(&line, "%s", Code_TypeSuffix(Bytecode_Type1(word)));
        if (!(opcode & kOpcodeBit7)) Append(&line, "%s", Code_TypeSuffix(Bytecode_Type2(word)));
    }
    PadTo(&line, kOperandColumn);
    // push.i keeps its value in the word and has neither the operand bit nor bit 5, so it needs
    // its own case. Branch targets count from the branch itself: at offset 16, a count of -3 gives
    // 16 - 12 = 4.
    if (opcode == OP_PUSHI) {
        Append(&line, "%d", Bytecode_Short(word));
    } else if (hasOperand) {
        AppendOperand(&line, word, at + 4);
    } else if (opcode & kOpcodeBit5) {
        // A branch: its target.
        Append(&line, "0x%08x", uint32_t(offset + Bytecode_BranchWords(word) * 4));
    }
    Append(&line, "\n");
    // The text goes through "%s" because string constants in it may hold percent signs.
    console->Output("%s", line.text);
    TextBuffer_Free(&line);
    // After a cut operand no next instruction can be found, so the size is returned to end the
    // walk.
    return (opcode & kOpcodeHasOperand) && !hasOperand ? code->size : offset + length;
}

// The loop ends because each step advances by at least 4 bytes or returns the size; a tail shorter
// than a word is not listed.
void Code_ListBuffer(const VMBuffer* code, tagIConsole* console) {
    if (!code) return;
    for (int32_t offset = 0; offset < code->size;) offset = Code_ListInstruction(code, offset, console);
}
