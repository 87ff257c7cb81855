#pragma once

#include <cstdint>

class GameDataView;

// The names of the local variables of each piece of interpreted code, as the data file lists them
// after its function references. Kept for the life of the game.
struct CodeLocalsEntry {
    char* codeName;  // owned; null when the file gives none
    int32_t localCount;
    char** localNames;  // localCount owned names, each null when the file gives none
};

struct CodeLocalsTable {
    CodeLocalsEntry* entries;
    int32_t count;
};

extern CodeLocalsTable CodeLocals_Table;

// Replaces the table with the section at [offset, offset + length) of the file. False, with the
// table left empty and the view marked as failed, when the section's counts do not fit in it or a
// name lies outside the file.
bool CodeLocals_Load(GameDataView& file, uint32_t offset, uint32_t length);
void CodeLocals_Free();
