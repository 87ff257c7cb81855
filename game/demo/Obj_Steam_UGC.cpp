// The workshop screen's controller: the count of subscribed items, and an item button for each of
// the first four results of any query.
#include "demo/DemoButton.h"
#include "demo/WorkshopItems.h"

namespace {

using namespace game;

void UgcAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    // Answers of other kinds reach this same event; dropping them here leaves the item buttons on
    // screen as they are.
    if (!Equal(code.Call<"ds_map_find_value">(answer, "event_type"), Value("ugc_query"))) return;
    const bool hasResults = code.Call<"ds_map_exists">(answer, "results_list").Truth();
    const Value results = hasResults ? code.Call<"ds_map_find_value">(answer, "results_list") : Value();
    // With no results list the count is 0: ShowWorkshopItems still destroys the old buttons but
    // makes none, so the lambda below never runs and the empty `results` is never read.
    const double count = hasResults ? code.Call<"ds_list_size">(results).Real() : 0;
    demo::ShowWorkshopItems(code, count, code.Get(BuiltinVar<"depth">), [&](const Value& button, int i) {
        const Value entry = code.Call<"ds_list_find_value">(results, i);
        code.SetOn(button, Var<"item">, code.Call<"ds_map_find_value">(entry, "published_file_id"));
        code.SetOn(button, Var<"handle_preview_file">, code.Call<"ds_map_find_value">(entry, "handle_preview_file"));
    });
}

void UgcDraw(const Code& code) {
    // Demo texts leave their own alignment in force after drawing, so this line sets one again
    // before its text.
    demo::SetTextAlignment(code);
    code.Call<"draw_text">(50, 100, "subscribed_items: " + code.Call<"string">(code.Call<"steam_ugc_num_subscribed_items">()).Text());
}

GAME_OBJECT(Obj_Steam_UGC, GAME_HANDLER(Other_69, UgcAsync), GAME_HANDLER(Draw_0, UgcDraw));

}  // namespace
