#pragma once

// The game's ten languages, by the index that the global `language` holds: the locale whose string
// table they read, the font set of the font lists and the element of `list_font_y_offsets`.
namespace game {

struct Language {
    const char* locale;
    int fontSet;
    int offsetElement;
};

inline constexpr Language kLanguages[] = {
    {"en", 0, 0},  {"ger", 1, 1}, {"fre", 1, 1}, {"spa", 1, 1}, {"mex", 1, 1},
    {"por", 1, 1}, {"kor", 2, 1}, {"jap", 1, 1}, {"chi", 1, 1}, {"chi_t", 1, 1},
};

// The font for every size class of a language outside the table, and of a size class outside 0-4.
inline constexpr int kFallbackFont = 13;

}  // namespace game
