// The add button of a key-mapping row: opens the rebind window for its row, as confirm on the row
// does; the window belongs to the row, which gets the focus back when it closes.
#include "options/KeyBindingButton.h"

namespace {

using namespace game;

void OpenRebindWindow(const Code& row) { row.CallScript<"scr_create_rebind_window">(); }

using AddKeyButton = game::options::KeyBindingButton<OpenRebindWindow>;

GAME_OBJECT(obj_button_options_add_key, KEY_BINDING_BUTTON_HANDLERS(AddKeyButton));

}  // namespace
