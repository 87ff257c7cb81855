// The earlier form of the main screen: the night scene with the title, Start, Options and Quit in a
// vertical ring, the shortcuts to the later worlds, the studio line and the version; the first
// world's level select, built and waiting out of view; and one confirm/back hint along the bottom.
#include "gui/GuiTree.h"

#include <iterator>
#include <string>

namespace {

using namespace game;
using namespace game::gui;

enum Object : int {
    kLevelSelectLayer = 11,    // obj_levelselect_bg
    kAnchoredText = 241,       // obj_GUI_anchored_text
    kGem = 376,                // obj_level_select_bg_gem
    kPortal = 379,             // obj_level_select_bg_portal
    kLevelSelect = 424,        // obj_scrollcontainer_level_select
    kMainMenuPanel = 481,      // obj_scrollcontainer_main_menu
    kLogo = 1085,              // obj_credits_logo
    kLevelButton = 1170,       // obj_button_level
    kButtonWorld2 = 1530,      // obj_button_debug_w2 to _w5 follow
    kButtonPlay = 1534,        // obj_button_main_play
    kButtonOptions = 1535,     // obj_button_main_options
    kButtonQuit = 1536,        // obj_button_main_quit
    kStars = 1539,             // obj_title_stars
    kMoon = 1540,              // obj_title_moon
    kTower = 1541,             // obj_title_tower
    kTorch = 1542,             // obj_level_select_bg_torch
    kEyes = 1543,              // obj_level_select_bg_eyes
};

constexpr int kMenuConfirm = 9, kMenuBack = 8;
constexpr int kWhite = 16777215;
constexpr int kDefaultFont = 3;
constexpr int kLeftMiddle = 3, kCentred = 4, kRightMiddle = 5, kBottomCentre = 7;
constexpr int kWorld = 0;  // the one world whose level select this screen builds, 0-based
constexpr int kColumns = 5;
constexpr double kGridLeft = 188, kGridTop = 44, kGridStep = 54;
constexpr double kOutOfView = -10000;

struct Element {
    int object;
    const char* name;
    double x, y;
};

// The title scene behind the buttons, in drawing order, then the three buttons, each 25 pixels
// further left and 28 lower than the one above, and the world shortcuts down the right.
constexpr Element kMainMenu[] = {
    {kStars, "Stars", 0, 0},
    {kMoon, "Moon", 0, 0},
    {kTower, "Tower", 0, 0},
    {kLogo, "Logo", 320, 120},
    {kButtonPlay, "Button_Play", -100, 220},
    {kButtonOptions, "Button_Options", -100 - 25, 220 + 28},
    {kButtonQuit, "Button_Quit", -100 - 2 * 25, 220 + 2 * 28},
    {kButtonWorld2, "Button_W2", 500, 200},
    {kButtonWorld2 + 1, "Button_W3", 500, 225},
    {kButtonWorld2 + 2, "Button_W4", 500, 250},
    {kButtonWorld2 + 3, "Button_W5", 500, 275},
};

// Up and down run round the three buttons, but a held direction stops at Start going up and at
// Quit going down.
struct Links {
    const char* name;
    const char* up;
    const char* down;
    bool stopUp, stopDown;
};
constexpr Links kMainMenuLinks[] = {
    {"Button_Play", "Button_Quit", "Button_Options", true, false},
    {"Button_Options", "Button_Play", "Button_Quit", false, false},
    {"Button_Quit", "Button_Options", "Button_Play", false, true},
};

// The level select's decorations: the variable that keeps an element's id, the mirrored ones and a
// gem's phase (in periods of its bob).
struct Decoration {
    int object;
    const char* name;
    double x, y;
    const VariableName* kept;
    bool mirrored;
    double offset;
};
const Decoration kDecorations[] = {
    {kLevelSelectLayer, "Level_Select_BG", 0, 0, nullptr, false, -1},
    {kPortal, "Level_Select_BG_Portal1", 173, 64, nullptr, false, -1},
    {kPortal, "Level_Select_BG_Portal2", 109, 198, nullptr, false, -1},
    {kPortal, "Level_Select_BG_Portal3", 465, 64, &Var<"portal3">, true, -1},
    {kPortal, "Level_Select_BG_Portal4", 529, 198, &Var<"portal4">, true, -1},
    {kGem, "Level_Select_BG_Gem1", 134, 46, &Var<"gem1">, false, 0},
    {kGem, "Level_Select_BG_Gem2", 107, 105, &Var<"gem2">, false, 0.33},
    {kGem, "Level_Select_BG_Gem3", 96, 254, &Var<"gem3">, false, 0.66},
    {kGem, "Level_Select_BG_Gem4", 504, 46, &Var<"gem4">, true, 0},
    {kGem, "Level_Select_BG_Gem5", 531, 105, &Var<"gem5">, true, 0.33},
    {kGem, "Level_Select_BG_Gem6", 542, 254, &Var<"gem6">, true, 0.66},
    {kTorch, "Level_Select_BG_Torch1", 116, 281, nullptr, false, -1},
    {kTorch, "Level_Select_BG_Torch2", 522, 281, &Var<"torch2">, true, -1},
    {kEyes, "Level_Select_BG_Eyes1", 137, 155, nullptr, false, -1},
    {kEyes, "Level_Select_BG_Eyes2", 503, 155, &Var<"eyes2">, false, -1},
};
// The second eyes blink out of step with the first.
constexpr double kEyes2Frame = 15;

Value Text(const Code& holder, const char* name, double x, double y, const Value& text, int alignment) {
    return holder.CallScript<"scr_GUI_create">(kAnchoredText, name, x, y, text, alignment, kWhite, kDefaultFont);
}

std::string LevelButtonName(int k) { return "Button_Level_" + std::to_string(k); }

void BuildMainMenu(const Code& menu, const Value& version) {
    for (const Element& element : kMainMenu) menu.CallScript<"scr_GUI_create">(element.object, element.name, element.x, element.y);
    menu.Set(Var<"start_state">, "Button_Play");
    for (const Links& link : kMainMenuLinks) {
        menu.CallScript<"scr_GUI_element_assign_neighbors">(link.name, kNoone, kNoone, link.up, link.down);
    }
    for (const Links& link : kMainMenuLinks) {
        if (link.stopUp || link.stopDown) {
            menu.CallScript<"scr_GUI_element_set_stoppers">(link.name, false, false, link.stopUp, link.stopDown);
        }
    }
    Text(menu, "Studio", 625, 335, Value("by Zorbit Studios"), kRightMiddle);
    Text(menu, "Version", 625, 20, version, kRightMiddle);
}

void BuildDecorations(const Code& panel) {
    for (const Decoration& decoration : kDecorations) {
        const Value element = panel.CallScript<"scr_GUI_create">(decoration.object, decoration.name, decoration.x, decoration.y);
        if (decoration.kept != nullptr) panel.Set(*decoration.kept, element);
    }
    for (const Decoration& decoration : kDecorations) {
        if (decoration.kept == nullptr) continue;
        panel.With(panel.Get(*decoration.kept), [&](const Code& on) {
            if (decoration.mirrored) on.Set(BuiltinVar<"image_xscale">, -1);
            if (decoration.offset >= 0) on.Set(Var<"offset">, decoration.offset);
        });
    }
    panel.With(panel.Get(Var<"eyes2">), [](const Code& on) { on.Set(BuiltinVar<"image_index">, kEyes2Frame); });
}

// Five buttons a row, rows 54 pixels apart; left and right run on across the ends of the rows, up
// and down stop at the first and last rows.
void BuildLevelButtons(const Code& panel) {
    const int count = int(panel.CallScript<"scr_get_levelcount">(kWorld).Real());
    double x = kGridLeft, y = kGridTop;
    for (int i = 0; i < count; ++i) {
        const Value button = panel.CallScript<"scr_GUI_create">(kLevelButton, LevelButtonName(i + 1), x, y);
        panel.With(button, [&](const Code& on) {
            Text(on, "Text", 0, 0, Value(std::to_string(i + 1)), kCentred);
            on.Set(Var<"target_world">, kWorld);
            on.Set(Var<"target_level">, i);
        });
        x += kGridStep;
        if (i % kColumns == kColumns - 1) {
            y += kGridStep;
            x = kGridLeft;
        }
    }
    panel.Set(Var<"start_state">, LevelButtonName(1));
    const auto neighbour = [&](int k) {
        return panel.CallScript<"is_between">(k, 1, count).Truth() ? Value(LevelButtonName(k)) : Value(kNoone);
    };
    for (int i = 0; i < count; ++i) {
        panel.CallScript<"scr_GUI_element_assign_neighbors">(LevelButtonName(i + 1), neighbour(i), neighbour(i + 2),
                                                            neighbour(i + 1 - kColumns), neighbour(i + 1 + kColumns));
    }
}

void BuildLevelSelect(const Code& code) {
    const std::string name = "Level_Select_" + std::to_string(kWorld + 1);
    const Value panel = code.CallScript<"scr_GUI_create">(kLevelSelect, name, kOutOfView, kOutOfView);
    code.With(panel, [](const Code& on) {
        BuildDecorations(on);
        BuildLevelButtons(on);
        Text(on, "Text_Levelname", 320, 340, Value(""), kBottomCentre);
    });
}

std::string ActionName(const Code& code, int action) { return code.CallScript<"scr_get_action_to_string">(action, false).Text(); }

void OldMainPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"start_state">, "Main_Menu");
}

void OldMainCreate(const Code& code) {
    const Value version = code.Get(Global<"version">);
    code.EventInherited();
    const Value menu = code.CallScript<"scr_GUI_create">(kMainMenuPanel, "Main_Menu", 0, 0);
    code.With(menu, [&](const Code& on) { BuildMainMenu(on, version); });
    BuildLevelSelect(code);
    const std::string hint = "Confirm: " + ActionName(code, kMenuConfirm) + " | Back: " + ActionName(code, kMenuBack);
    code.Set(Var<"input_tooltip">, Text(code, "Text_Confirm", 20, 335, Value(hint), kLeftMiddle));
}

// The hint follows the bindings in use: the confirm key alone on the main menu, and the back key on
// a second line wherever else the focus is.
void OldMainPass14(const Code& code) {
    const Value self = code.Get(BuiltinVar<"id">);
    code.EventInherited();
    if (!code.Call<"instance_exists">(self).Truth()) return;
    std::string hint = "Confirm: " + ActionName(code, kMenuConfirm);
    if (!code.GetOn(code.CallScript<"scr_GUI_get">("Main_Menu"), Var<"active">).Truth()) hint += "\n Back: " + ActionName(code, kMenuBack);
    code.SetOn(code.Get(Var<"input_tooltip">), Var<"text">, Value(hint));
}

GAME_OBJECT(obj_screen_main_old, GAME_HANDLER(PreCreate_0, OldMainPreCreate), GAME_HANDLER(Create_0, OldMainCreate),
            GAME_HANDLER(Other_24, OldMainPass14));

}  // namespace
