// The glyphs of an action's bindings for a controller type: all of them as a new list (at most
// `key_image_limit`, in binding order; the caller destroys it), or the first alone, the fallback
// glyph when none suits.
#include "options/BindingType.h"

namespace {

using namespace game;

constexpr int kFallback = 275;

Value scr_get_action_to_images(const Script& s) {
    const Value codes = s.Get(Global<"actions">).At(int(s.Real(0))).At(3);
    const Value list = s.Call<"ds_list_create">();
    for (int i = 0; Less(i, s.Call<"array_length">(codes).Real()); ++i) {
        if (!BindingSuits(s, codes.At(i), s.Real(1))) continue;
        if (Less(s.Call<"ds_list_size">(list).Real(), s.Get(Global<"key_image_limit">).Real())) {
            s.Call<"ds_list_add">(list, s.CallScript<"key_to_image">(codes.At(i), s.Arg(1)));
        }
    }
    return list;
}

Value scr_get_action_to_firstimage(const Script& s) {
    const Value codes = s.Get(Global<"actions">).At(int(s.Real(0))).At(3);
    for (int i = 0; Less(i, s.Call<"array_length">(codes).Real()); ++i) {
        if (BindingSuits(s, codes.At(i), s.Real(1))) return s.CallScript<"key_to_image">(codes.At(i), s.Arg(1));
    }
    return kFallback;
}

GAME_SCRIPT_ASSET(scr_get_action_to_images, GAME_FUNCTION(scr_get_action_to_images),
                  GAME_FUNCTION(scr_get_action_to_firstimage));

}  // namespace
