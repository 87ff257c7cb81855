// The plain level button: lit while it has the focus, and a press enters its level's room at once,
// without leaving a pause or looking at a lock. The old main screen's level select gives each its level.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kLitSprite = 519, kIdleSprite = 381;

void PlainLevelButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"target_world">, -1);
    code.Set(Var<"target_level">, -1);
}

template <int Sprite>
void ShowSprite(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"sprite_index">, Sprite);
}

// Whether the button's world is one of the catalogue's: the room lookup stops the game on any other,
// and a button keeps world -1 until someone gives it a level.
bool InCatalogue(const Code& code, const Value& world) {
    const Value worlds = code.GetOn(code.Get(Global<"manager">), Var<"list_worlds">);
    return code.Call<"is_real">(world).Truth() &&
           code.CallScript<"is_between">(world, 0, code.Call<"ds_list_size">(worlds).Real() - 1).Truth();
}

// A level the catalogue does not hold has no room to enter.
void PlainLevelButtonPressed(const Code& code) {
    code.EventInherited();
    const Value world = code.Get(Var<"target_world">);
    if (!InCatalogue(code, world)) return;
    const Value room = code.CallScript<"scr_get_room_id">(world, code.Get(Var<"target_level">));
    if (room.IsUndefined() || IsNoone(room)) return;
    code.Call<"room_goto">(room);
}

GAME_OBJECT(obj_button_level, GAME_HANDLER(Create_0, PlainLevelButtonCreate), GAME_HANDLER(Other_10, ShowSprite<kLitSprite>),
            GAME_HANDLER(Other_11, ShowSprite<kIdleSprite>), GAME_HANDLER(Other_12, PlainLevelButtonPressed));

}  // namespace
