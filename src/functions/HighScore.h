#pragma once

#include <cstdint>

// The table of the ten best scores with a player name each, kept from highest to lowest (equal
// values in the order added), and its file "hiscore.dat" in the save area.

inline constexpr int32_t HIGHSCORE_PLACES = 10;

struct HighScoreEntry {
    char* name;  // owned UTF-8 text; null for an entry without a name
    int32_t value;
};

// Every place becomes "<nobody>" with 0; the changed flag stays as it is.
void HighScore_Clear();
// Reads "hiscore.dat" into the table. A missing or foreign file leaves the table; a damaged record
// ends the load at its place. Clears the changed flag.
void HighScore_Load();
// Writes the file when an add changed the table since the load or the last save; clears the flag.
void HighScore_Save();

// Puts the entry at the first place whose value is lower, moving the later ones down (the tenth
// is dropped); nothing when no place has a lower value.
void HighScore_Add(const char* name, int32_t value);
// The entry at place 1 to 10; null outside them.
const HighScoreEntry* HighScore_Get(int32_t place);
