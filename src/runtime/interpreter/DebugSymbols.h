#pragma once

#include <cstdint>

// The debug-symbol file beside a data file, as interpreted code reads it: per code index a debug
// record (instruction offsets to source positions) and a source text. The loader checks the
// chunks' tables; each record is checked against the file when it is asked for, and a record that
// does not fit counts as none.
struct DebugSymbolTable {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    uint32_t codeMapOffset = 0;  // "DBGI": n code-to-record indices
    uint32_t codeMapCount = 0;
    uint32_t recordsOffset = 0;  // then m offsets of debug records
    uint32_t recordCount = 0;
    uint32_t textsOffset = 0;  // "SCPT": one offset of a source text record per code index
    uint32_t textCount = 0;
};
extern DebugSymbolTable VM_DebugSymbols;

// The debug record of a code entry: its first u32 counts the 4-byte words after it. The index
// must be within the code map, the mapped index within the records, and the whole record inside
// the file; else null.
const uint8_t* DebugInfo_GetCodeRecord(int32_t codeIndex);

// The source text of a code entry (u32 length, the text, a zero byte), or null when it has none or
// its record does not fit.
const char* DebugInfo_GetSourceText(int32_t codeIndex);

// Forgets the table and every line table built over its texts (shutdown, or a new game).
void DebugSymbols_Clear();
