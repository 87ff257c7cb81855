// The workshop screen's list of the actions an item button offers, shown while its dialog is open.
#include "demo/DemoButton.h"

namespace {

using namespace game;

void ActionsCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"font">, demo::kTextFont);
    code.Set(Var<"text">, "Available Actions:\r\n  (1) Subscribe\r\n  (2) Unsubscribe\r\n  (3) Install Info\r\n"
                          "  (4) Update Info\r\n  (5) Details\r\n  (6) Delete");
    code.Set(Var<"valign">, 0);
    code.Set(Var<"halign">, 0);
}

GAME_OBJECT(Obj_Steam_UGC_Item_Actions, GAME_HANDLER(Create_0, ActionsCreate));

}  // namespace
