#pragma once

#include <cstdint>

struct GameDataChunk;

// The language tables of the data file: entry names, and per language its name, a second string
// and one text per entry. The runner loads them and keeps them; nothing else reads them yet.
struct LanguageTable {
    const char* name;
    const char* second;
    const char** texts;  // one per entry; null where the file gives none
};
struct LanguageState {
    int32_t languageCount = 0;
    int32_t entryCount = 0;
    const char** entryNames = nullptr;
    LanguageTable* languages = nullptr;
    int32_t current = -1;  // -1 until a table is loaded
};
extern LanguageState g_Language;

// "LANG": builds the tables, with every text used in place in the data file. False, with the file
// failed, when a list or a text lies outside it.
bool Language_Load(GameDataChunk& chunk);
// Frees the tables (the data file is going away).
void Language_Free();
