#include "runtime/interpreter/CodeRecords.h"

#include "runtime/containers/GameDataView.h"
#include "runtime/interpreter/Bytecode.h"

CodeRecordTable VM_CodeRecords;

namespace {

// Opcodes before format 15, by their low 5 bits, to the current ones; the six comparisons of that
// numbering (17-22) became one opcode whose kind the word carries.
constexpr uint8_t kLegacyOpcodes[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                        20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
constexpr uint32_t kCompareOpcode = 21;
constexpr uint32_t kLegacyCompareBase = 16;

// Operand sizes of the legacy walk, which knows no debugger strings.
uint32_t LegacyOperandSize(uint32_t word) {
    if (!(word & INSTRUCTION_HAS_OPERAND)) return 0;
    switch (Bytecode_Type1(word)) {
    case TYPE_DOUBLE:
    case TYPE_INT64:
        return 8;
    case TYPE_FLOAT:
    case TYPE_INT32:
    case TYPE_BOOL:
    case TYPE_VARIABLE:
    case TYPE_STRING:
        return 4;
    default:
        return 0;
    }
}

uint32_t RemapLegacyWord(uint32_t word) {
    const uint32_t oldByte = word >> 24;
    const uint32_t opcode = kLegacyOpcodes[oldByte & 0x1f];
    word = (word & 0xe0ffffffu) | (opcode << 24);
    if (opcode == kCompareOpcode) word = (word & 0xffff00ffu) | (((oldByte - kLegacyCompareBase) & 0xff) << 8);
    return word;
}

// Renumbers the instructions in place; an operand cut by the code's end stops the walk, leaving
// the cut instruction to the interpreter's own check.
void RemapLegacyCode(GameDataView& file, uint64_t at, uint32_t size) {
    const uint64_t end = at + size;
    while (end - at >= 4) {
        const uint32_t word = RemapLegacyWord(file.U32(at));
        file.WriteU32(at, word);
        const uint32_t operand = LegacyOperandSize(word);
        if (end - at - 4 < operand) return;
        at += 4 + operand;
    }
}

// The bytecode of the record at `record`; false when any of it lies outside the file.
bool RecordBytecode(GameDataView& file, uint32_t record, bool version15, uint64_t* bytes, uint32_t* size,
                    uint32_t* start) {
    if (!file.Require(record, version15 ? 20 : 8)) return false;
    if (!file.String(file.U32(record))) return false;
    *size = file.U32(uint64_t(record) + 4);
    *start = 0;
    if (version15) {
        const int64_t position = int64_t(record) + 12 + file.I32(uint64_t(record) + 12);
        if (position < 0) return false;
        *bytes = uint64_t(position);
        *start = file.U32(uint64_t(record) + 16);
    } else {
        *bytes = uint64_t(record) + 8;
    }
    return file.Require(*bytes, *size);
}

}  // namespace

bool CodeRecords_Get(int32_t index, CodeRecord* out) {
    const CodeRecordTable& t = VM_CodeRecords;
    if (!t.image || index < 0 || uint32_t(index) >= t.count) return false;
    GameDataView file(t.image, t.size);
    const uint32_t record = file.U32(t.offsetsAt + uint64_t(index) * 4);
    if (record == 0) return false;
    uint64_t bytes = 0;
    uint32_t size = 0, start = 0;
    if (!RecordBytecode(file, record, t.version15, &bytes, &size, &start)) return false;
    out->name = file.String(file.U32(record));
    out->bytes = t.image + bytes;
    out->size = int32_t(size);
    out->localsWord = t.version15 ? file.U16(uint64_t(record) + 8) : 0;
    out->argumentWord = t.version15 ? file.U16(uint64_t(record) + 10) : 0;
    out->startOffset = int32_t(start);
    return true;
}

bool CodeRecords_Load(GameDataView& file) {
    const CodeRecordTable& t = VM_CodeRecords;
    if (!file.Require(t.offsetsAt, uint64_t(t.count) * 4)) return false;
    for (uint32_t i = 0; i < t.count; ++i) {
        const uint32_t record = file.U32(t.offsetsAt + uint64_t(i) * 4);
        if (record == 0) continue;
        uint64_t bytes = 0;
        uint32_t size = 0, start = 0;
        // A size beyond 2 GiB cannot be a code size in a file the runner holds.
        if (!RecordBytecode(file, record, t.version15, &bytes, &size, &start) || size > 0x7fffffffu) {
            file.Fail();
            return false;
        }
        if (!t.version15) RemapLegacyCode(file, bytes, size);
    }
    return !file.Failed();
}

const char* CodeRecords_String(uint32_t index) {
    const CodeRecordTable& t = VM_CodeRecords;
    if (!t.image || index >= t.stringCount) return nullptr;
    GameDataView file(t.image, t.size);
    const uint32_t record = file.U32(t.stringOffsetsAt + uint64_t(index) * 4);
    if (file.Failed() || !file.Contains(record, 4)) return nullptr;
    return file.String(record + 4);
}

void CodeRecords_Clear() { VM_CodeRecords = CodeRecordTable(); }
