// The font of a size class (0 huge to 4 tiny) for the current language, or for a font set.
#include "common/GameCode.h"
#include "foundation/Languages.h"

#include <iterator>

namespace {

using namespace game;

// The language number picks a font set from kLanguages, and the set is then the element to read in
// one of these five lists. A list's place here is its size class: size 2 reads list_font_medium,
// so reordering them changes the font of every caller.
const GlobalName* const kSizeLists[] = {&Global<"list_font_huge">, &Global<"list_font_big">, &Global<"list_font_medium">,
                                        &Global<"list_font_small">, &Global<"list_font_tiny">};

// Takes the set first and the size second. A size that equals none of 0 to 4 gets kFallbackFont.
Value scr_get_font_size(const Script& s) {
    const Value size = s.Arg(1);
    for (int i = 0; i < int(std::size(kSizeLists)); ++i) {
        if (Equal(size, Value(i))) return s.Call<"ds_list_find_value">(s.Get(*kSizeLists[i]), s.Arg(0));
    }
    return kFallbackFont;
}

Value scr_get_font(const Script& s) {
    const Value language = s.Get(Global<"language">);
    for (int i = 0; i < int(std::size(kLanguages)); ++i) {
        if (Equal(language, Value(i))) return s.CallScript<"scr_get_font_size">(kLanguages[i].fontSet, s.Arg(0));
    }
    return kFallbackFont;
}

GAME_SCRIPT_ASSET(scr_get_font, GAME_FUNCTION(scr_get_font), GAME_FUNCTION(scr_get_font_size));

}  // namespace
