// Builds a world's level grid "Levelselect" in the calling panel: five turning backdrop layers and
// the backdrop's panel, the world's level buttons, the selector resting on the first button, and
// above and below the grid the world's name, its tallies of found souls (and, once one is found,
// of keys) and the chosen level's name. The first button takes the focus when the grid does.
#include "gui/GuiTree.h"

#include <string>

namespace {

using namespace game;
using namespace game::gui;

constexpr int kGrid = 95;                 // obj_container_levelselect
constexpr int kLayer = 11;                // obj_levelselect_bg
constexpr int kBackdrop = 39;
constexpr int kSelector = 425;            // obj_level_selector
constexpr int kTextContainer = 438;       // obj_scrollcontainer_texts
constexpr int kAnchoredText = 241;
constexpr int kKeysIcon = 112, kSoulsIcon = 120, kSlash = 325;
constexpr int kTallyFont = 13;
constexpr int kWhite = 16777215;
constexpr int kBottomLeft = 6, kBottomCentre = 7, kBottomRight = 8;
constexpr const char* kSelectorPath = "|/Screen_Pause/Super_Levelselect/Levelselect/Level_Selector";

// The backdrop's layers, from the largest and brightest at the back to the smallest in front.
constexpr struct {
    const VariableName* variable;
    double scale, angle;
    int red, green, blue;
    double angleSpeed;
} kLayers[] = {
    {&Var<"levelselect_bg_1">, 2, 12, 0, 152, 220, 1.5},   {&Var<"levelselect_bg_2">, 0.75, 24, 0, 105, 170, 1.5},
    {&Var<"levelselect_bg_3">, 0.65, 36, 0, 57, 109, 2},   {&Var<"levelselect_bg_4">, 0.55, 48, 3, 25, 63, 2.5},
    {&Var<"levelselect_bg_5">, 0.45, 60, 1, 12, 41, 3},
};

// The tallies' rows: the titles' base line, the souls' row when it stands beside the keys' and
// alone, and the keys' row.
constexpr double kTitleY = 46, kTallyY = kTitleY + 15, kSoulsBesideKeys = 290, kSoulsAlone = 320, kKeysX = 365;

double FontOffset(const Code& code) { return code.CallScript<"scr_get_font_y_offset">().Real(); }

void BuildLayers(const Code& grid) {
    for (const auto& layer : kLayers) {
        const Value element = grid.CallScript<"scr_GUI_create">(kLayer, "Levelselect_BG", 320, 180);
        grid.Set(*layer.variable, element);
        const Value tint = grid.Call<"make_colour_rgb">(layer.red, layer.green, layer.blue);
        grid.With(element, [&](const Code& on) {
            on.Set(BuiltinVar<"image_xscale">, layer.scale);
            on.Set(BuiltinVar<"image_yscale">, layer.scale);
            on.Set(Var<"scale_start">, layer.scale);
            on.Set(BuiltinVar<"image_angle">, layer.angle);
            on.Set(BuiltinVar<"image_blend">, tint);
            on.Set(Var<"angle_speed">, layer.angleSpeed);
        });
    }
}

// A tally row: its icon's name and object and where the icon stands from the row's base x and
// the tally line, the word in its texts' names, the most there is and the row's colour.
struct TallyRow {
    const char* iconName;
    int icon;
    double iconX, iconY;
    const char* word;
    const char* most;
    int red, green, blue;
};
// The element names keep the game's own words: "Collectable" for the souls' icon.
constexpr TallyRow kSouls{"Collectable_Total", kSoulsIcon, -24, -3, "Souls", "8", 198, 91, 255};
constexpr TallyRow kKeys{"Keys_Total", kKeysIcon, -25, -2, "Keys", "4", 0, 205, 249};

// The icon, then the count against the slash and the most after it.
void Tally(const Code& texts, const TallyRow& row, double x, const Value& count) {
    const Value colour = texts.Call<"make_colour_rgb">(row.red, row.green, row.blue);
    const std::string prefix = std::string("Text_") + row.word;
    texts.CallScript<"scr_GUI_create">(row.icon, row.iconName, x + row.iconX, kTallyY + row.iconY, colour);
    texts.CallScript<"scr_GUI_create">(kAnchoredText, prefix + "_Counter", x - 4, kTallyY, texts.Call<"string">(count),
                                       kBottomRight, colour, kTallyFont);
    texts.CallScript<"scr_GUI_create">(kSlash, prefix + "_Slash", x, kTallyY - 2, colour);
    texts.CallScript<"scr_GUI_create">(kAnchoredText, prefix + "_Max", x + 5, kTallyY, row.most, kBottomLeft, colour,
                                       kTallyFont);
}

// The souls' row stands alone in the middle until a key of the world is found.
void BuildTexts(const Code& texts, const Value& world) {
    texts.Set(Var<"text_world_name">,
              texts.CallScript<"scr_GUI_create">(kAnchoredText, "Text_Worldname", 320, kTitleY - FontOffset(texts), "",
                                                 kBottomCentre, kWhite, texts.CallScript<"scr_get_font">(0)));
    const Value keys = texts.CallScript<"scr_get_world_key_count">(world);
    const bool anyKey = Greater(keys.Real(), 0);
    Tally(texts, kSouls, Equal(keys, Value(0)) ? kSoulsAlone : kSoulsBesideKeys,
          texts.CallScript<"scr_get_world_collectable_count">(world));
    if (anyKey) Tally(texts, kKeys, kKeysX, keys);
    texts.Set(Var<"text_level_name">,
              texts.CallScript<"scr_GUI_create">(kAnchoredText, "Text_Levelname", 320, 320 + FontOffset(texts), "",
                                                 kBottomCentre, kWhite, texts.CallScript<"scr_get_font">(2)));
}

// The selector rests on the first button, shifted by the button's offset, without a glide.
void PlaceSelector(const Code& grid, const Value& selector) {
    grid.With(grid.CallScript<"scr_GUI_get">("|/Screen_Pause/Super_Levelselect/Levelselect/Button_Level_1"),
              [&](const Code& button) {
                  const double offset = button.Get(Var<"offset">).Real();
                  const double x = button.Get(BuiltinVar<"x">).Real() + offset, y = button.Get(BuiltinVar<"y">).Real() + offset;
                  button.With(selector, [x, y](const Code& on) {
                      on.Set(BuiltinVar<"x">, x);
                      on.Set(BuiltinVar<"y">, y);
                  });
                  button.CallScript<"scr_GUI_movable_sprite_set_target">(kSelectorPath, x, y);
              });
}

Value scr_create_levelselect_container(const Script& s) {
    const Value world = s.Arg(0);
    const Value grid = s.CallScript<"scr_GUI_create">(kGrid, "Levelselect", 0, 0);
    s.Set(Var<"levelselectmenu">, grid);
    s.With(grid, [&](const Code& on) {
        on.Set(Var<"target_x">, on.Get(BuiltinVar<"x">));
        on.Set(Var<"lerpspeed">, 0.2);
        BuildLayers(on);
        on.CallScript<"scr_GUI_create">(kBackdrop, "Levelselect_BG", 0, 9);
        on.CallScript<"scr_init_level_buttons">(193, 70, on.CallScript<"scr_get_levelcount">(world),
                                                on.CallScript<"scr_get_levelcount_secrets">(world), 5, 54, 46, world);
        const Value selector = on.CallScript<"scr_GUI_create">(kSelector, "Level_Selector", 0, 0);
        on.Set(Var<"level_selector">, selector);
        PlaceSelector(on, selector);
        const Value texts = on.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts", 0, 0);
        on.Set(Var<"container_texts">, texts);
        on.With(texts, [&](const Code& inside) { BuildTexts(inside, world); });
        on.Set(Var<"start_state">, "Button_Level_1");
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_levelselect_container, GAME_FUNCTION(scr_create_levelselect_container));

}  // namespace
