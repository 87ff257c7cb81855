// How far down the current language's fonts draw their text, in pixels.
#include "common/GameCode.h"
#include "foundation/Languages.h"

#include <iterator>

namespace {

using namespace game;

Value scr_get_font_y_offset(const Script& s) {
    const Value offsets = s.Get(Global<"list_font_y_offsets">);
    const Value language = s.Get(Global<"language">);
    for (int i = 0; i < int(std::size(kLanguages)); ++i) {
        if (Equal(language, Value(i))) return s.Call<"ds_list_find_value">(offsets, kLanguages[i].offsetElement);
    }
    return s.Call<"ds_list_find_value">(offsets, 0);
}

GAME_SCRIPT_ASSET(scr_get_font_y_offset, GAME_FUNCTION(scr_get_font_y_offset));

}  // namespace
