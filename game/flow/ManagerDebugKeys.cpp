#include "flow/ManagerDebugKeys.h"

#include "flow/LevelStats.h"

#include <iterator>

namespace game {

namespace {

// The elements of the global save that hold the chosen skin and potion colour.
constexpr int kGlobalSkin = 1, kGlobalPotionColor = 2;
constexpr int kScaleSetting = 1;

void Regress(const Code& code) { code.CallScript<"scr_regress_level_ignore_worlds">(); }
void Advance(const Code& code) { code.CallScript<"scr_advance_level_ignore_worlds">(); }

// The next cosmetic of a list, back to the first after the last, kept in the global save.
void NextCosmetic(const Code& code, int element, const GlobalName& list) {
    const double next = code.Get(Global<"savefile_global">).At(element).Real() + 1;
    const bool wraps = !Less(next, code.Call<"ds_list_size">(code.Get(list)).Real());
    code.SetAt(Global<"savefile_global">, element, wraps ? 0.0 : next);
    code.CallScript<"scr_save_savefile_global">();
}
void NextPotionColor(const Code& code) { NextCosmetic(code, kGlobalPotionColor, Global<"list_skin_colors">); }
void NextSkin(const Code& code) { NextCosmetic(code, kGlobalSkin, Global<"list_skin_sprites">); }

void RetileRoom(const Code& code) {
    const Value seed = code.Call<"randomize">();
    code.Call<"show_debug_message">("Deco Seed: " + code.Call<"string">(seed).Text());
    code.CallScript<"scr_generate_all_tiles">(seed);
}

void ShowOverlay(const Code& code) { code.Call<"show_debug_overlay">(true); }

void ChangeScale(const Code& code, double by) {
    code.CallScript<"scr_change_setting">(kScaleSetting, code.CallScript<"scr_get_setting">(kScaleSetting).Real() + by);
    code.CallScript<"scr_save_settings">();
}
void ScaleDown(const Code& code) { ChangeScale(code, -1); }
void ScaleUp(const Code& code) { ChangeScale(code, 1); }

// Sets the counters in memory only: the next save stores them.
void UnlockEverything(const Code& code) {
    code.CallScript<"scr_unlock_all_levels">();
    code.CallScript<"scr_unlock_all_secrets">();
    code.SetAt(Global<"savefile">, kSlotCurrencySouls, 40);
    code.SetAt(Global<"savefile">, kSlotSecretKeys, 16);
    code.SetAt(Global<"savefile">, kSlotCurrencyGold, 141);
}

void UnlockCosmetics(const Code& code) {
    code.CallScript<"scr_unlock_all_skins">();
    code.CallScript<"scr_unlock_all_potion_colors">();
}

void ToggleDebug(const Code& code) {
    const bool debug = !code.Get(Global<"debug">).Truth();
    code.Set(Global<"debug">, debug);
    code.Call<"show_debug_overlay">(debug);
}

// Any room by its name, entered with slot 1 loaded; an empty answer (or a cancelled prompt) does
// nothing.
void JumpToRoom(const Code& code) {
    const Value name = code.Call<"get_string">("Enter room name", "");
    if (name.Text().empty()) return;
    const Value room = code.Call<"asset_get_index">(name);
    if (!code.Call<"room_exists">(room).Truth()) {
        code.Call<"show_message">("Room " + name.Text() + " doesn't exists");
        return;
    }
    code.Set(Global<"savefile_current">, code.Call<"string">(1));
    code.CallScript<"scr_load_savefile">(code.Get(Global<"savefile_current">));
    code.Call<"room_goto">(room);
}

constexpr struct {
    int key;  // F1 to F12
    void (*effect)(const Code&);
} kDebugKeys[] = {
    {112, Regress},          {113, Advance},   {114, NextPotionColor}, {115, NextSkin},
    {116, RetileRoom},       {117, ShowOverlay}, {118, ScaleDown},     {119, ScaleUp},
    {120, UnlockEverything}, {121, UnlockCosmetics}, {122, ToggleDebug}, {123, JumpToRoom},
};

}  // namespace

void ManagerDebugKeys_Step(const Code& code) {
    for (const auto& debugKey : kDebugKeys) {
        if (code.Call<"keyboard_check_pressed">(debugKey.key).Truth()) debugKey.effect(code);
    }
}

}  // namespace game
