// What the hub's objects do for the player standing at them: portals open their world's level
// select, the mirror the outfit page, the bell sells skins for souls, the vending machine potion
// colours for gold, the leaderboard stand opens the full-run board; the doors light up while
// touched. Every block runs, so that two objects touched at once are both served, in this order.
#include "flow/HubDoors.h"

namespace {

using namespace game;

constexpr int kNoone = -4;
constexpr int kPortal = 74, kMirror = 364, kBell = 113, kVendingMachine = 196, kLeaderboardStand = 50;
constexpr int kReaperCutscene = 40;
constexpr double kReaperX = 2928, kReaperY = 3536;
constexpr int kRefusalSound = 22, kSkinSound = 36;
constexpr int kMenuConfirm = 9;

Value Touching(const Code& code, int object) {
    return code.Call<"instance_place">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), object);
}
bool Found(const Value& instance) { return !Equal(instance, Value(kNoone)); }
bool ConfirmPressed(const Code& code) { return code.CallScript<"scr_action_check_pressed">(kMenuConfirm).Truth(); }
void Prompt(const Code& code, const Value& instance) {
    code.With(instance, [](const Code& on) { on.Call<"event_user">(6); });
}
void PlaySound(const Code& code, int sound) {
    code.Call<"audio_play_sound">(sound, 100, false, code.Get(Global<"sound_volume">));
}

// The object the player touches, prompted; whether confirm was pressed at it.
bool Used(const Code& code, const Value& instance) {
    if (!Found(instance)) return false;
    Prompt(code, instance);
    return ConfirmPressed(code);
}

// Opens a page of the paused pause screen over the hub, the player held still behind it.
template <FixedName Page>
void OpenPausePage(const Code& code) {
    code.CallScript<"scr_activate_menu">();
    code.CallScript<"scr_freeze_player">();
    code.CallScript<"scr_pause">();
    code.CallScript<Page>();
}

// The player bought something: the save records it, and the player stands still until the
// purchase has been handed over.
void Paid(const Code& code, SlotField currency, double price) {
    code.SetAt(Global<"savefile">, currency, SlotValue(code, currency).Real() - price);
    code.CallScript<"scr_check_achievements">();
    code.CallScript<"scr_save_savefile">();
    code.CallScript<"scr_save_savefile_global">();
    code.Set(Var<"input_left">, false);
    code.Set(Var<"input_right">, false);
    code.CallScript<"scr_freeze_player">();
}

void Portal(const Code& code) {
    const Value portal = Touching(code, kPortal);
    if (!Found(portal) || !code.GetOn(portal, Var<"portal_active">).Truth()) return;
    if (!Used(code, portal)) return;
    const Value manager = code.Get(Global<"manager">);
    code.SetOn(manager, Var<"current_world">, code.GetOn(portal, Var<"world_index">));
    code.SetOn(manager, Var<"current_level">, 0);
    code.CallScript<"scr_activate_menu">();
    code.CallScript<"scr_freeze_player">();
    code.CallScript<"scr_show_levelselectcontainer">(code.GetOn(manager, Var<"current_world">));
}

void Bell(const Code& code) {
    if (!Used(code, Touching(code, kBell))) return;
    const double price = code.Get(Global<"cost_skin">).Real();
    int sound = kRefusalSound;
    if (GreaterEqual(SlotValue(code, kSlotCurrencySouls).Real(), price) &&
        code.CallScript<"scr_unlock_next_skin">().Truth()) {
        Paid(code, kSlotCurrencySouls, price);
        code.Call<"instance_create_layer">(kReaperX, kReaperY, "Objects_Middle", kReaperCutscene);
        sound = kSkinSound;
    }
    PlaySound(code, sound);
}

// The first colour of a slot sells cheaper; the sale is judged before the colour is unlocked.
void VendingMachine(const Code& code) {
    const Value machine = Touching(code, kVendingMachine);
    if (!Used(code, machine)) return;
    const bool sale = code.CallScript<"scr_sale">().Truth();
    const double gold = SlotValue(code, kSlotCurrencyGold).Real();
    const double full = code.Get(Global<"cost_potion_color">).Real();
    const double cheap = code.Get(Global<"cost_potion_color_sale">).Real();
    if ((GreaterEqual(gold, full) || (sale && GreaterEqual(gold, cheap))) &&
        code.CallScript<"scr_unlock_next_potion_color">().Truth()) {
        Paid(code, kSlotCurrencyGold, sale ? cheap : full);
        code.With(machine, [](const Code& on) { on.Call<"event_user">(7); });
        return;
    }
    PlaySound(code, kRefusalSound);
}

// Every door is lit or not in each call, so that leaving a door darkens it in the next step.
void Doors(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    for (const HubDoor& door : kHubDoors) {
        if (!code.Call<"instance_exists">(door.object).Truth()) continue;
        const Value lit = code.Call<"place_meeting">(x + door.dx, y + door.dy, door.object);
        code.With(Value(door.object), [&lit](const Code& on) { on.Set(Var<"light_up">, lit); });
    }
}

Value scr_handle_hub_interactables(const Script& s) {
    Portal(s);
    if (Used(s, Touching(s, kMirror))) OpenPausePage<"scr_show_outfitcontainer">(s);
    Bell(s);
    VendingMachine(s);
    if (Used(s, Touching(s, kLeaderboardStand))) OpenPausePage<"scr_show_fullrunleaderboardcontainer">(s);
    Doors(s);
    return Value();
}

GAME_SCRIPT_ASSET(scr_handle_hub_interactables, GAME_FUNCTION(scr_handle_hub_interactables));

}  // namespace
