// The potion colour catalogue: sixteen colours, each with the five colours of potion, puddle and
// their lights, its key and its name in the current language. "rainbow", the last, has no colour
// of its own. Built at start-up and again at every change of language.
#include "rewards/CatalogueEntry.h"

#include <string>

namespace {

using namespace game;

struct Rgb {
    int red, green, blue;
};

struct PotionColor {
    const char* key;
    Rgb colors[5];  // potion_1, potion_2, puddle, light_potion, light_puddle
};

// In catalogue order, which is also the order of sale and of the outfit menu.
constexpr PotionColor kColors[] = {
    {"pink", {{219, 63, 253}, {255, 142, 253}, {242, 101, 255}, {255, 100, 255}, {255, 0, 255}}},
    {"cyan", {{12, 241, 255}, {148, 253, 255}, {12, 241, 255}, {100, 255, 255}, {0, 255, 255}}},
    {"green", {{105, 255, 90}, {162, 255, 202}, {101, 255, 98}, {100, 255, 100}, {0, 255, 0}}},
    {"purple", {{133, 63, 253}, {206, 142, 255}, {122, 9, 250}, {127, 100, 255}, {127, 0, 255}}},
    {"red", {{234, 50, 60}, {246, 129, 135}, {255, 14, 27}, {255, 100, 100}, {255, 0, 0}}},
    {"blue", {{33, 102, 255}, {28, 178, 245}, {14, 89, 255}, {100, 100, 255}, {0, 0, 255}}},
    {"yellow", {{255, 200, 37}, {255, 235, 87}, {255, 227, 17}, {255, 255, 100}, {255, 255, 0}}},
    {"mauve", {{253, 157, 255}, {255, 210, 246}, {253, 157, 255}, {255, 100, 255}, {255, 0, 255}}},
    {"grey", {{146, 161, 185}, {199, 207, 221}, {146, 161, 185}, {255, 255, 255}, {255, 255, 255}}},
    {"brown", {{138, 72, 54}, {230, 156, 105}, {138, 72, 54}, {255, 200, 150}, {255, 210, 180}}},
    {"orange", {{237, 118, 20}, {255, 200, 37}, {237, 118, 20}, {255, 220, 110}, {255, 230, 160}}},
    {"acid", {{211, 252, 126}, {248, 255, 212}, {211, 252, 126}, {248, 255, 212}, {255, 255, 235}}},
    {"auburn", {{87, 28, 39}, {184, 50, 55}, {87, 28, 39}, {255, 100, 100}, {255, 0, 0}}},
    {"white", {{255, 255, 255}, {189, 199, 216}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}}},
    {"black", {{19, 19, 19}, {93, 93, 93}, {19, 19, 19}, {0, 0, 0}, {0, 0, 0}}},
};
// Potions of this colour take the colours of another entry, drawn for each potion.
constexpr const char* kRainbow = "rainbow";
constexpr int kNoColor = -1;

Value DisplayName(const Code& code, const char* key) {
    return code.Call<"string_upper">(code.CallScript<"str">(std::string("customization.colors.") + key, Value()));
}

Value scr_init_skin_colors(const Script& s) {
    DestroyGlobalList(s, Global<"list_skin_colors">);
    DestroyGlobalList(s, Global<"list_skin_colors_unlocked">);
    s.Set(Global<"list_skin_colors">, s.Call<"ds_list_create">());
    s.Set(Global<"list_skin_colors_unlocked">, s.Call<"ds_list_create">());
    for (const PotionColor& color : kColors) {
        Value made[5];
        for (int i = 0; i < 5; ++i) {
            const Rgb& rgb = color.colors[i];
            made[i] = s.Call<"make_colour_rgb">(rgb.red, rgb.green, rgb.blue);
        }
        s.CallScript<"scr_add_skin_color">(made[0], made[1], made[2], made[3], made[4], color.key,
                                           DisplayName(s, color.key));
    }
    s.CallScript<"scr_add_skin_color">(kNoColor, kNoColor, kNoColor, kNoColor, kNoColor, kRainbow, DisplayName(s, kRainbow));
    s.CallScript<"scr_change_skin_color">(0);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_skin_colors, GAME_FUNCTION(scr_init_skin_colors));

}  // namespace
