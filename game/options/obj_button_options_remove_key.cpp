// The remove button of a key-mapping row: clears the row's removable bindings, as the special key
// on the row does.
#include "options/KeyBindingButton.h"

namespace {

using namespace game;

void ClearRowBindings(const Code& row) {
    row.CallScript<"scr_unbind">(row.Get(Var<"action_name">), row.Get(Var<"controller_type_name">), row.Get(BuiltinVar<"id">));
}

using RemoveKeyButton = game::options::KeyBindingButton<ClearRowBindings>;

GAME_OBJECT(obj_button_options_remove_key, KEY_BINDING_BUTTON_HANDLERS(RemoveKeyButton));

}  // namespace
