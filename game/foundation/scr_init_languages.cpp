// The font lists of the languages: one list per size class, whose element k is the font of font
// set k, and the vertical text offsets.
#include "common/GameCode.h"

namespace {

using namespace game;

// Size classes huge, big, medium, small and tiny: their lists and fonts of sets 0, 1 and 2.
struct SizeClass {
    const GlobalName* list;
    int fonts[3];
};
const SizeClass kSizeClasses[] = {
    {&Global<"list_font_huge">, {9, 10, 11}},  {&Global<"list_font_big">, {13, 10, 11}},
    {&Global<"list_font_medium">, {15, 10, 11}}, {&Global<"list_font_small">, {7, 10, 11}},
    {&Global<"list_font_tiny">, {1, 10, 11}},
};
// English text sits at 0, the fonts of the other languages 4 pixels lower.
constexpr int kOffsets[] = {0, 4};

Value scr_init_languages(const Script& s) {
    s.Set(Global<"language">, 0);
    for (const SizeClass& size : kSizeClasses) s.Set(*size.list, s.Call<"ds_list_create">());
    for (int set = 0; set < 3; ++set) {
        for (const SizeClass& size : kSizeClasses) s.Call<"ds_list_add">(s.Get(*size.list), size.fonts[set]);
    }
    const Value offsets = s.Call<"ds_list_create">();
    s.Set(Global<"list_font_y_offsets">, offsets);
    for (const int offset : kOffsets) s.Call<"ds_list_add">(offsets, offset);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_languages, GAME_FUNCTION(scr_init_languages));

}  // namespace
