// A workshop item's button: asks for one of six actions by number and applies it to its item.
#include "demo/DemoButton.h"

#include <array>
#include <string>

namespace {

using namespace game;

constexpr int kNoRequest = -4;
constexpr int kActionList = 66;
constexpr int kDetailsMaxAge = 60;

void ItemCreate(const Code& code) {
    code.EventInherited();
    // Set after the inherited event, so that these values replace whatever the base button has put
    // there.
    code.Set(BuiltinVar<"image_xscale">, 4);
    code.Set(Var<"text">, "item");
    code.Set(Var<"request">, kNoRequest);
    code.Set(Var<"item">, kNoRequest);
    code.Set(Var<"fromSubs">, false);
}

void ShowActions(const Code& code, bool shown) {
    // The number stands for the object, so the change is made on each of its instances that With
    // reaches, and none is needed for the call to make sense.
    code.With(Value(kActionList), [shown](const Code& list) { list.Set(BuiltinVar<"visible">, shown); });
}

void ItemLeftReleased(const Code& code) {
    ShowActions(code, true);
    // The call returns at once with the dialog's id; the number typed comes later, to ItemDialog,
    // which finds its own answer by this id.
    code.Set(Var<"request">, code.Call<"get_integer_async">("Enter the action index (1-6):", 0));
}

void Say(const Code& code, const std::string& line) { code.Call<"show_debug_message">(line); }

// The map that `query` fills for the item, logged as JSON after `label`, and handed to `more`.
template <const FunctionName& Query>
bool LogItemInfo(const Code& code, const char* label, void (*more)(const Code&, const Value&)) {
    // The map belongs to this function, which destroys it on both paths, so `more` may read it
    // during the call but must not keep it.
    const Value map = code.Call<"ds_map_create">();
    const std::array<Value, 2> args{code.Get(Var<"item">), map};
    const bool known = code.CallBuiltin(Query, args).Truth();
    if (known) {
        Say(code, label + code.Call<"json_encode">(map).Text());
        if (more) more(code, map);
    } else {
        Say(code, "Item needs to be subscribed first");
    }
    code.Call<"ds_map_destroy">(map);
    return known;
}

void LogFirstLine(const Code& code, const Value& info) {
    // The folder comes from the install info map, so this runs only after that query has
    // succeeded; LogItemInfo calls it before destroying the map.
    const Value file = code.Call<"file_text_open_read">(code.Call<"ds_map_find_value">(info, "folder").Text() + "/item.txt");
    Say(code, code.Call<"file_text_read_string">(file).Text());
    code.Call<"file_text_close">(file);
}

void ItemDialog(const Code& code) {
    // The list is hidden before the id is checked, so the answer to any dialog hides it, a
    // cancelled one included.
    ShowActions(code, false);
    const Value answer = code.Get(BuiltinVar<"async_load">);
    // Several item buttons can exist at once and each gets the event; only the one that opened the
    // dialog goes on.
    if (!Equal(code.Call<"ds_map_find_value">(answer, "id"), code.Get(Var<"request">))) return;
    if (!code.Call<"ds_map_find_value">(answer, "status").Truth()) return;
    const Value value = code.Call<"ds_map_find_value">(answer, "value");
    // A number outside 1 to 6, such as the dialog's default 0, is logged here and then matches no
    // branch below.
    Say(code, "Option: " + code.Call<"string">(value).Text());
    const Value item = code.Get(Var<"item">);
    if (Equal(value, Value(1))) {
        Say(code, "Item Subscribe");
        code.Call<"steam_ugc_subscribe_item">(item);
    } else if (Equal(value, Value(2))) {
        Say(code, "Item Unsubscribe");
        code.Call<"steam_ugc_unsubscribe_item">(item);
        // A button made by the "Subs" list stands for a subscription and goes with it; one made
        // from a query's results stays, as its item can still be subscribed to again.
        if (code.Get(Var<"fromSubs">).Truth()) code.Call<"instance_destroy">();
    } else if (Equal(value, Value(3))) {
        Say(code, "Item Install Info");
        LogItemInfo<Function<"steam_ugc_get_item_install_info">>(code, "Item Install info: ", LogFirstLine);
    } else if (Equal(value, Value(4))) {
        Say(code, "Item Update Info");
        LogItemInfo<Function<"steam_ugc_get_item_update_info">>(code, "Update Item Info: ", nullptr);
    } else if (Equal(value, Value(5))) {
        Say(code, "Item Details");
        code.Call<"steam_ugc_request_item_details">(item, kDetailsMaxAge);
    } else if (Equal(value, Value(6))) {
        Say(code, "Delete Item");
        code.Call<"steam_ugc_delete_item">(item);
        // The button goes as soon as the request is sent, without waiting for its result. The
        // item's id was read before, and nothing after this uses the instance.
        code.Call<"instance_destroy">();
    }
}

GAME_OBJECT(Obj_Steam_UGC_Item, GAME_HANDLER(Create_0, ItemCreate), GAME_HANDLER(Mouse_7, ItemLeftReleased),
            GAME_HANDLER(Other_63, ItemDialog));

}  // namespace
