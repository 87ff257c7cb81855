// The skin catalogue: the player's eleven skins with their eight sprites, their key and their name
// in the current language. Built at start-up and again at every change of language.
#include "rewards/CatalogueEntry.h"

#include <string>

namespace {

using namespace game;

struct Skin {
    const char* key;
    const char* textKey;  // after "customization.skins."
    int sprites[8];       // idle, idle_hit, walk, walk_hit, jump, jump_hit, fall, fall_hit
};

// In catalogue order, which is also the order of sale and of the outfit menu.
constexpr Skin kSkins[] = {
    {"default", "default", {505, 571, 83, 653, 530, 248, 139, 130}},
    {"cyclops", "cyclops", {144, 58, 161, 439, 288, 117, 605, 191}},
    {"cluck", "cluck", {174, 146, 466, 371, 346, 189, 113, 165}},
    {"baldie", "baldie", {396, 372, 218, 669, 224, 121, 525, 4}},
    {"fizz", "fizz", {171, 127, 269, 107, 69, 570, 299, 252}},
    {"greybeard", "wizard", {500, 665, 442, 628, 432, 363, 279, 13}},
    {"swimmer", "swimmer", {263, 497, 399, 467, 565, 86, 577, 458}},
    {"mushroom", "mushroom", {278, 433, 585, 44, 322, 660, 517, 561}},
    {"ulo", "ulo", {494, 230, 222, 23, 296, 370, 56, 508}},
    {"vesk", "vesk", {459, 259, 452, 661, 526, 680, 640, 118}},
    {"death", "death", {123, 250, 393, 380, 411, 670, 642, 0}},
};

Value scr_init_skin_sprites(const Script& s) {
    DestroyGlobalList(s, Global<"list_skin_sprites">);
    DestroyGlobalList(s, Global<"list_skin_sprites_unlocked">);
    s.Set(Global<"list_skin_sprites">, s.Call<"ds_list_create">());
    s.Set(Global<"list_skin_sprites_unlocked">, s.Call<"ds_list_create">());
    for (const Skin& skin : kSkins) {
        Value row;
        int i = 0;
        for (const int sprite : skin.sprites) row.SetAt(i++, sprite);
        row.SetAt(i++, skin.key);
        const Value name = s.CallScript<"str">(std::string("customization.skins.") + skin.textKey, Value());
        row.SetAt(i, s.Call<"string_upper">(name));
        s.CallScript<"scr_add_skin_sprite">(row);
    }
    s.CallScript<"scr_change_skin_sprite">(0);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_skin_sprites, GAME_FUNCTION(scr_init_skin_sprites));

}  // namespace
