// Fills in a new level button from the slot: its level, whether it may be played, its world's
// colours for that state, the medal its best time earned and the marks of the found soul and key.
// Read once; the button does not follow later changes of the slot.
#include "flow/LevelStats.h"

#include <iterator>

namespace {

using namespace game;

struct Rgb {
    int red, green, blue;
};

// A world's bright, medium and dark colours, unlocked and locked.
struct Palette {
    Rgb unlocked[3], locked[3];
};

constexpr Palette kPalettes[] = {
    {{{236, 224, 255}, {100, 68, 131}, {51, 24, 59}}, {{147, 146, 185}, {74, 66, 110}, {36, 25, 50}}},
    {{{224, 255, 236}, {68, 131, 100}, {24, 59, 51}}, {{163, 185, 146}, {78, 110, 66}, {25, 50, 25}}},
    {{{255, 224, 227}, {131, 68, 68}, {59, 33, 24}}, {{185, 150, 146}, {110, 78, 66}, {50, 38, 25}}},
    {{{224, 243, 255}, {68, 99, 131}, {24, 32, 59}}, {{146, 161, 185}, {66, 76, 110}, {26, 25, 50}}},
    {{{224, 255, 252}, {68, 131, 131}, {24, 50, 59}}, {{146, 180, 185}, {66, 98, 110}, {25, 37, 50}}},
};
const VariableName* const kShades[] = {&Var<"color_bright">, &Var<"color_medium">, &Var<"color_dark">};

constexpr Rgb kDeveloperMedal{0, 205, 249}, kGoldMedal{255, 155, 49};
constexpr int kNoMedal = -1;

// A world outside the five takes the first one's colours.
const Palette& PaletteOf(const Value& world) {
    for (int w = 0; w < int(std::size(kPalettes)); ++w) {
        if (Equal(world, Value(w))) return kPalettes[w];
    }
    return kPalettes[0];
}

Value Colour(const Code& code, const Rgb& rgb) { return code.Call<"make_colour_rgb">(rgb.red, rgb.green, rgb.blue); }

Value scr_init_level_button(const Script& s) {
    const Value world = s.Arg(0), level = s.Arg(1);
    const auto stat = [&](LevelStat element) { return s.CallScript<"scr_get_levelstat">(world, level, int(element)); };
    s.Set(Var<"target_world">, world);
    s.Set(Var<"target_level">, level);
    const Value unlocked = stat(UNLOCKED);
    s.Set(Var<"unlocked">, unlocked);
    s.Set(Var<"locked">, !unlocked.Truth());

    const Palette& palette = PaletteOf(world);
    const Rgb* shades = unlocked.Truth() ? palette.unlocked : palette.locked;
    for (int shade = 0; shade < int(std::size(kShades)); ++shade) s.Set(*kShades[shade], Colour(s, shades[shade]));

    Value medal(kNoMedal);
    if (stat(DIAMOND).Truth()) {
        medal = Colour(s, kDeveloperMedal);
    } else if (stat(GOLD).Truth()) {
        medal = Colour(s, kGoldMedal);
    }
    s.Set(Var<"color_time_border">, medal);
    if (stat(COLLECTABLE).Truth()) s.Set(Var<"collectable_found">, true);
    if (stat(KEY).Truth()) s.Set(Var<"key_found">, true);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_level_button, GAME_FUNCTION(scr_init_level_button));

}  // namespace
