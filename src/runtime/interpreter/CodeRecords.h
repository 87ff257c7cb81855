#pragma once

#include <cstdint>

class GameDataView;

// The code records of the data file's "CODE" chunk and the string table of "STRG", as interpreted
// code reads them. Kept only while no compiled game is linked (the chunks are then the game's
// code); the header pass fills it, the chunk walk checks and lays out the records.
struct CodeRecordTable {
    uint8_t* image = nullptr;  // the loaded data file
    uint32_t size = 0;
    bool version15 = false;         // the newer record layout
    uint32_t count = 0;             // code records
    uint32_t offsetsAt = 0;         // of the record offsets
    uint32_t stringCount = 0;
    uint32_t stringOffsetsAt = 0;   // of the string record offsets
};
extern CodeRecordTable VM_CodeRecords;

// What a code object takes from its record.
struct CodeRecord {
    const char* name;
    const uint8_t* bytes;
    int32_t size;
    uint32_t localsWord;
    uint32_t argumentWord;
    int32_t startOffset;
};

// The record of that code index; false for an index past the table or a record offset of 0.
// Records are checked by CodeRecords_Load before any code object reads one.
bool CodeRecords_Get(int32_t index, CodeRecord* record);

// The chunk walk's pass over "CODE": every record must lie in the file with its name and its
// bytecode (else the view fails and the load with it); before format 15 each instruction word is
// renumbered in place to the current opcodes.
bool CodeRecords_Load(GameDataView& file);

// The text of string [index] of "STRG"; null past the table or for a record outside the file.
const char* CodeRecords_String(uint32_t index);

// Forgets the table (shutdown, or a game that links compiled code).
void CodeRecords_Clear();
