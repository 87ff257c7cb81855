// The workshop screen's "Subs" button: an item button for each of the first four subscribed items.
#include "demo/DemoButton.h"
#include "demo/WorkshopItems.h"

namespace {

using namespace game;

void SubscribedLeftReleased(const Code& code) {
    const Value list = code.Call<"ds_list_create">();
    code.Call<"steam_ugc_get_subscribed_items">(list);
    demo::ShowWorkshopItems(code, code.Call<"ds_list_size">(list).Real(), code.Get(BuiltinVar<"depth">),
                            [&](const Value& button, int i) {
                                code.SetOn(button, Var<"item">, code.Call<"ds_list_find_value">(list, i));
                                code.SetOn(button, Var<"fromSubs">, true);
                            });
    code.Call<"ds_list_destroy">(list);
}

GAME_OBJECT(Obj_Steam_UGC_Subscribed, GAME_HANDLER(Create_0, demo::LabelledButtonCreate<"Subs">),
            GAME_HANDLER(Mouse_7, SubscribedLeftReleased));

}  // namespace
