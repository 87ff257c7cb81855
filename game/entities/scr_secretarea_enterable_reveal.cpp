// Reveals an enterable secret area, given by name or as the area itself: the secret walls around
// it are tiled again and the room's controller fades the cover over it.
#include "common/GameCode.h"
#include "common/Log.h"

namespace {

using namespace game;

constexpr int kArea = 187, kController = 78;
constexpr double kNoone = -4;

// The last area visited whose name matches wins.
Value FindArea(const Code& code, const Value& name) {
    Value found(kNoone);
    code.With(Value(kArea), [&](const Code& area) {
        if (Equal(area.Get(Var<"name">), name)) found = area.GetOn(Value(-1), BuiltinVar<"id">);
    });
    return found;
}

Value scr_secretarea_enterable_finalize_reveal(const Script&) { return Value(); }

Value scr_secretarea_enterable_reveal(const Script& s) {
    Value target = s.Arg(0);
    if (target.IsString()) {
        target = FindArea(s, target);
        // A missing area is a fault of the level, not a reason to end the game.
        if (Equal(target, Value(kNoone))) {
            Log("obj_secretarea_enterable \"%s\" not found", s.Arg(0).Text().c_str());
            return Value(false);
        }
    }
    s.With(Value(kController), [&](const Code& controller) {
        if (controller.Get(Var<"area">).Real() > 0) controller.CallScript<"scr_secretarea_enterable_finalize_reveal">();
        controller.Set(Var<"area">, target);
    });
    s.CallScript<"scr_regenerate_tiles">(s.CallScript<"scr_get_deco_seed">(), target);
    return Value(true);
}

GAME_SCRIPT_ASSET(scr_secretarea_enterable_reveal, GAME_FUNCTION(scr_secretarea_enterable_reveal),
                  GAME_FUNCTION(scr_secretarea_enterable_finalize_reveal));

}  // namespace
