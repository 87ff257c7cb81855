// Gives a layer, by name, the begin and end scripts that draw it through a surface of the drawing
// resolution.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_pixelate_spritelayer(const Script& s) {
    const Value layer = s.Call<"layer_get_id">(s.Arg(0));
    s.Call<"layer_script_begin">(layer, s.Get(Global<"scr_pixelate_layer_begin">));
    s.Call<"layer_script_end">(layer, s.Get(Global<"scr_pixelate_layer_end">));
    return Value();
}

GAME_SCRIPT_ASSET(scr_pixelate_spritelayer, GAME_FUNCTION(scr_pixelate_spritelayer));

}  // namespace
