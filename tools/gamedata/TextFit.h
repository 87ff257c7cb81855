#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gamedata {

// The game's languages in the order of its language table, each with its string table's code and
// the font set it draws with.
struct Language {
    const char* code;
    int32_t fontSet;
};
extern const Language kLanguages[10];

// Size classes of text, as the game's scripts ask for fonts.
enum class SizeClass : int32_t { Huge, Big, Medium, Small, Tiny };

// The font index a font set draws a size class with: set 0 has a font per class, sets 1 and 2 one
// font for every class.
int32_t FontOfClass(int32_t fontSet, SizeClass sizeClass);

// The codes of the languages whose texts the font draws, in table order.
std::vector<std::string> LanguagesOfFont(int32_t font);

// Every text of a language's string table "<sources>/i18n/<code>.json" by its dotted key, in key
// order; nothing when the table does not exist. A malformed table is a SourceError.
std::optional<std::vector<std::pair<std::string, std::string>>> LoadLocaleTexts(const std::string& sourceDirectory,
                                                                               const std::string& code);

// The code points of UTF-8 text; a malformed sequence gives U+FFFD.
std::vector<uint32_t> CodePoints(const std::string& text);

// The text as the game upper-cases it.
std::vector<uint32_t> UpperCase(const std::vector<uint32_t>& text);

// The width of a line of text drawn in the font as the runner draws it: the advances and kerning of
// its glyphs. A character the font lacks is returned in *missing (the first one) and adds nothing.
int32_t MeasureLine(const datafile::FontDef& font, const std::vector<uint32_t>& line, uint32_t* missing);

// Checks every text of every language's string table under the sources against the fonts it is
// drawn with (the fonts of the data file, by index): each text must have a glyph for every
// character in each font of its language's set, and each text the game draws in a box of known
// width (a button plate, an option row) must fit that box, measured in the font of its size class,
// upper-cased where the game upper-cases it. Returns one line per fault, naming the table, key,
// language and widths; empty when everything fits.
std::vector<std::string> CheckTextWidths(const std::string& sourceDirectory, const std::vector<datafile::FontDef>& fonts,
                                         const std::vector<SpriteSource>& sprites);

}  // namespace gamedata
