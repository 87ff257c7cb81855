// The pause screen: four panels of which one stands on screen (the pause menu, a world's level
// select, the outfit and the full-run board). Its pass reads the current panel's back and camera
// keys and keeps the panel's names and hints up to date.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"
#include "rewards/LeaderboardPanel.h"
#include "screens/ActionHint.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;
using namespace game::gui;

// Keeps four panels under one screen element and, on each pass, runs the step for the one that
// pause_menu_mode selects. Creation builds the pause menu and outfit panels here and calls scripts
// for the level select and the full-run board. Texts start empty and are reached through variables
// kept on their containers, so the names set by the builders and read by the steps must agree. A
// step reads its keys before it refreshes its texts, so the texts fit the state the keys leave
// behind.
constexpr int kPauseContainer = 482;   // obj_scrollcontainer_pausemenu
constexpr int kOutfitContainer = 30;   // obj_scrollcontainer_outfit
constexpr int kOutfitHighlight = 144;  // obj_outfitmenu_highlight_box
constexpr int kSkinPreview = 87;       // obj_skin_preview
constexpr int kOutfitChooser = 77;     // obj_outfitmenu_choose
constexpr int kTextContainer = 438;    // obj_scrollcontainer_texts
constexpr int kAnchoredText = 241;
constexpr int kContinue = 1022, kHub = 1023, kMainMenu = 1024;
constexpr int kWhite = 16777215;
constexpr int kBottomCentre = 7, kBottomLeft = 6;
constexpr int kCamera = 6, kMenuBack = 8;
constexpr int kNoWorld = 99;

void PauseScreenPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Pausemenu"}}); }

double FontOffset(const Code& code) { return code.CallScript<"scr_get_font_y_offset">().Real(); }

// An anchored text child of the calling element.
Value Text(const Code& code, const char* name, double x, double y, int alignment, const Value& colour, int fontSize) {
    // The height given is shifted by the current font's offset, read at the time of creation; the
    // text stays empty until a step writes it.
    return code.CallScript<"scr_GUI_create">(kAnchoredText, name, x, y + FontOffset(code), "", alignment, colour,
                                             code.CallScript<"scr_get_font">(fontSize));
}

Value BackHintText(const Code& code) { return Text(code, "Text_Back", 20, 350, kBottomLeft, kWhite, 4); }

// A text container child of the calling element, with its texts made inside it.
template <class Fill>
void TextContainer(const Code& code, const Fill& fill) {
    // The container's id is stored on the calling element, and then fill runs with the container
    // as its caller. The variables that fill sets therefore land on the container, not on the
    // panel, and a step has to go through container_texts to find them.
    const Value texts = code.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts", 0, 0);
    code.Set(Var<"container_texts">, texts);
    code.With(texts, fill);
}

void BuildPauseMenu(const Code& menu) {
    TextContainer(menu, [](const Code& texts) {
        texts.Set(Var<"text_level_name_numbers">,
                  Text(texts, "Text_Levelname_Numbers", 320, 70, kBottomCentre, texts.Call<"make_colour_rgb">(198, 91, 255), 2));
        texts.Set(Var<"text_level_name">, Text(texts, "Text_Levelname", 320, 90, kBottomCentre, kWhite, 2));
        texts.Set(Var<"input_tooltip_back">, BackHintText(texts));
    });
    menu.CallScript<"scr_GUI_create">(kContinue, "Button_Continue", 320, 140);
    menu.CallScript<"scr_GUI_create">(kHub, "Button_Hub", 320, 180);
    menu.CallScript<"scr_GUI_create">(kMainMenu, "Button_Main_Menu", 320, 220);
    menu.Set(Var<"start_state">, "Button_Continue");
    // Up and down form a ring of three, and the stops below are set on the two edges where it
    // wraps.
    menu.CallScript<"scr_GUI_element_assign_neighbors">("Button_Continue", kNoone, kNoone, "Button_Main_Menu", "Button_Hub");
    menu.CallScript<"scr_GUI_element_assign_neighbors">("Button_Hub", kNoone, kNoone, "Button_Continue", "Button_Main_Menu");
    menu.CallScript<"scr_GUI_element_assign_neighbors">("Button_Main_Menu", kNoone, kNoone, "Button_Hub", "Button_Continue");
    menu.CallScript<"scr_GUI_element_set_stoppers">("Button_Continue", false, false, true, false);
    menu.CallScript<"scr_GUI_element_set_stoppers">("Button_Main_Menu", false, false, false, true);
}

// The outfit page's choosers: name, height, label key, get and set scripts and the unlocked list.
struct OutfitChooser {
    const char* name;
    double y;
    const char* label;
    const GlobalName* get;
    const GlobalName* set;
    const GlobalName* entries;
};
const OutfitChooser kOutfitChoosers[] = {
    {"Skin", 140, "customization.skins.skin", &Global<"scr_get_option_skin">, &Global<"scr_set_option_skin">,
     &Global<"list_skin_sprites_unlocked">},
    {"Potion_Color", 200, "customization.colors.potion_color", &Global<"scr_get_option_potion_color">,
     &Global<"scr_set_option_potion_color">, &Global<"list_skin_colors_unlocked">},
};

// The outfit page: the preview of the skin worn, and the skin and potion colour choosers, each the
// other's neighbour above and below, with the box that glides to the one that has the focus.
void BuildOutfitMenu(const Code& outfit) {
    TextContainer(outfit, [](const Code& texts) { texts.Set(Var<"input_tooltip_back">, BackHintText(texts)); });
    // Starts at the height of the Skin chooser, 140, which is also the panel's start_state.
    outfit.CallScript<"scr_GUI_create">(kOutfitHighlight, "highlight_box", 320, 140);
    outfit.CallScript<"scr_GUI_create">(kSkinPreview, "Skin_Preview", 320, 100);
    for (const OutfitChooser& chooser : kOutfitChoosers) {
        outfit.CallScript<"scr_GUI_create">(kOutfitChooser, chooser.name, 320, chooser.y, outfit.CallScript<"str">(chooser.label),
                                            outfit.Get(*chooser.get), outfit.Get(*chooser.set), outfit.Get(*chooser.entries));
    }
    outfit.CallScript<"scr_GUI_element_assign_neighbors">("Skin", kNoone, kNoone, "Potion_Color", "Potion_Color");
    outfit.CallScript<"scr_GUI_element_assign_neighbors">("Potion_Color", kNoone, kNoone, "Skin", "Skin");
    outfit.CallScript<"scr_GUI_element_set_stoppers">("Skin", false, false, true, false);
    outfit.CallScript<"scr_GUI_element_set_stoppers">("Potion_Color", false, false, false, true);
    outfit.Set(Var<"start_state">, "Skin");
}

void PauseScreenCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"pause_menu_mode">, 0);
    code.Set(Var<"skip_first_step">, false);
    code.CallScript<"scr_create_super_levelselect_container">(0);
    const Value menu = code.CallScript<"scr_GUI_create">(kPauseContainer, "Pausemenu", 0, 0);
    code.Set(Var<"pausemenu">, menu);
    code.With(menu, BuildPauseMenu);
    const Value outfit = code.CallScript<"scr_GUI_create">(kOutfitContainer, "Outfitmenu", 0, 0);
    code.Set(Var<"outfitmenu">, outfit);
    code.With(outfit, BuildOutfitMenu);
    // The text container for the full-run board hangs on the screen and is kept under its own
    // variable, so TextContainer, which writes container_texts, is not used.
    const Value texts = code.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts", 0, 0);
    code.Set(Var<"lb_container_texts">, texts);
    code.With(texts, [](const Code& on) { on.Set(Var<"input_tooltip_back">, BackHintText(on)); });
    code.CallScript<"scr_create_leaderboards_container">("Any%");
}

bool Pressed(const Code& code, int action) { return code.CallScript<"scr_action_check_pressed">(action).Truth(); }

// Read from the manager at each call, so a step sees a world or level that changed earlier in the
// pass.
Value World(const Code& code) { return code.GetOn(code.Get(Global<"manager">), Var<"current_world">); }
Value Level(const Code& code) { return code.GetOn(code.Get(Global<"manager">), Var<"current_level">); }

void SetText(const Code& code, const Value& element, const Value& text) { code.SetOn(element, Var<"text">, text); }

// The element that a variable of another element holds.
Value Held(const Code& code, const Value& owner, const VariableName& variable) { return code.GetOn(owner, variable); }

// Leaves a panel that the hub opened: the game runs on, the audio as the panel found it.
void LeavePanel(const Code& code) {
    // Shared by the back keys of the level select, outfit and full-run steps; the pause menu has
    // its own script. The replay and the menu are dealt with before the game is unpaused, and the
    // player is released last.
    code.CallScript<"scr_stop_replay">();
    code.CallScript<"scr_deactivate_menu">();
    code.CallScript<"scr_unpause">();
    code.CallScript<"scr_unfreeze_player">();
}

// Unlike the other steps that leave on back, this one does not return, so the labels are still
// refreshed in that pass.
void PauseMenuStep(const Code& code) {
    if (Pressed(code, kMenuBack)) code.CallScript<"scr_unpause_pausemenu">();
    const Value texts = Held(code, code.Get(Var<"pausemenu">), Var<"container_texts">);
    // The hub has no level number to show, so the line above the level's name is blank there.
    const Value label = code.Get(Global<"is_hub">).Truth()
                            ? Value("")
                            : code.CallScript<"scr_get_leaderboard_level_name">(World(code), Level(code));
    SetText(code, Held(code, texts, Var<"text_level_name_numbers">), label);
    SetText(code, Held(code, texts, Var<"text_level_name">), code.CallScript<"scr_get_level_name">(World(code), Level(code)));
    SetText(code, Held(code, texts, Var<"input_tooltip_back">), ActionHint(code, "ui.menu.back", kMenuBack));
}

// Works in two states, list or leaderboard, held in leaderboards_active on the select container.
// Back closes the board in one state and leaves the whole panel in the other; the camera key opens
// the board from the list.
void LevelSelectStep(const Code& code) {
    const Value select = code.Get(Var<"container_super_level_select">);
    const Value list = Held(code, select, Var<"levelselectmenu">);
    if (Held(code, select, Var<"leaderboards_active">).Truth()) {
        if (Pressed(code, kMenuBack)) {
            // Closing only sets targets: the board heads to x 640 and the list back to 0, undoing
            // the -130 set on opening.
            code.SetOn(select, Var<"leaderboards_active">, false);
            code.SetOn(Held(code, select, Var<"container_leaderboards">), Var<"target_x">, 640);
            code.SetOn(list, Var<"target_x">, 0);
        }
        code.With(code.CallScript<"scr_GUI_get">(pause_screen::kPanelPaths[1]), [](const Code& on) {
            on.CallScript<"scr_step_leaderboards_container">(
                on.CallScript<"scr_get_leaderboard_level_name_english">(World(on), Level(on)), false);
        });
    } else {
        if (Pressed(code, kMenuBack)) {
            // The manager is set to no world and level 0 before leaving. The return matters: the
            // text updates below would otherwise ask for the names of world 99.
            code.SetOn(code.Get(Global<"manager">), Var<"current_world">, kNoWorld);
            code.SetOn(code.Get(Global<"manager">), Var<"current_level">, 0);
            LeavePanel(code);
            return;
        }
        if (Pressed(code, kCamera)) {
            code.SetOn(select, Var<"leaderboards_active">, true);
            code.SetOn(Held(code, select, Var<"container_leaderboards">), Var<"target_x">, pause_screen::OpenBoardX(code));
            code.SetOn(list, Var<"target_x">, -130);
            code.With(code.CallScript<"scr_GUI_get">(pause_screen::kPanelPaths[1]), [](const Code& on) {
                // The best time is submitted before the board is requested. The load takes both
                // the displayed name of the level and the English one; the stepping above uses the
                // English one alone.
                on.CallScript<"scr_submit_best_time">();
                on.CallScript<"scr_load_global_leaderboards">(
                    on.CallScript<"scr_get_leaderboard_level_name">(World(on), Level(on)),
                    on.CallScript<"scr_get_leaderboard_level_name_english">(World(on), Level(on)));
            });
        }
    }
    const Value listTexts = Held(code, list, Var<"container_texts">);
    SetText(code, Held(code, listTexts, Var<"text_world_name">), code.CallScript<"scr_get_world_name">(World(code)));
    SetText(code, Held(code, listTexts, Var<"text_level_name">), code.CallScript<"scr_get_level_name">(World(code), Level(code)));
    const Value hints = Held(code, select, Var<"container_texts">);
    const Value back = Held(code, hints, Var<"input_tooltip_back">);
    const Value boardHint = Held(code, hints, Var<"input_tooltip_leaderboards">);
    // The flag is read again rather than taken from the branch above, because back or camera may
    // have changed it in this pass.
    if (Held(code, select, Var<"leaderboards_active">).Truth()) {
        SetText(code, back, ActionHint(code, "ui.menu.back", kMenuBack));
        SetText(code, boardHint, "");
        leaderboard_panel::ShowPage(code, Held(code, select, Var<"container_leaderboards">),
                                    Held(code, select, Var<"leaderboards_page">));
    } else {
        SetText(code, back, ActionHint(code, "ui.menu.back_to_hub", kMenuBack));
        SetText(code, boardHint, ActionHint(code, "ui.menu.leaderboards", kCamera));
    }
}

void OutfitStep(const Code& code) {
    if (Pressed(code, kMenuBack)) {
        LeavePanel(code);
        return;
    }
    const Value texts = Held(code, code.Get(Var<"outfitmenu">), Var<"container_texts">);
    SetText(code, Held(code, texts, Var<"input_tooltip_back">), ActionHint(code, "ui.menu.back", kMenuBack));
}

void FullRunBoardStep(const Code& code) {
    if (Pressed(code, kMenuBack)) {
        LeavePanel(code);
        return;
    }
    code.CallScript<"scr_step_leaderboards_container">("Any%", true);
    // Here the board's container and page are variables of the screen itself, while the level
    // select keeps its own pair on its container.
    leaderboard_panel::ShowPage(code, code.Get(Var<"container_leaderboards">), code.Get(Var<"leaderboards_page">));
    SetText(code, Held(code, code.Get(Var<"lb_container_texts">), Var<"input_tooltip_back">),
            ActionHint(code, "ui.menu.back", kMenuBack));
}

void PauseScreenPass14(const Code& code) {
    code.EventInherited();
    // When set, the flag costs the panel one whole pass: it is cleared and no step reads a key
    // until the next.
    if (code.Get(Var<"skip_first_step">).Truth()) {
        code.Set(Var<"skip_first_step">, false);
        return;
    }
    // This hint belongs to the screen and not to a panel, so it is blanked on each pass and the
    // full-run step writes it again. Without this it would stay up after the mode moved on from 3.
    SetText(code, Held(code, code.Get(Var<"lb_container_texts">), Var<"input_tooltip_back">), "");
    using Step = void (*)(const Code&);
    // The position is the mode: 0 pause menu, 1 level select, 2 outfit, 3 full-run board.
    constexpr Step kSteps[] = {PauseMenuStep, LevelSelectStep, OutfitStep, FullRunBoardStep};
    // Read once, so a step that changes the mode cannot start a second step in the same pass. A
    // value such as 4, which matches no position, runs none.
    const double mode = code.Get(Var<"pause_menu_mode">).Real();
    for (int k = 0; k < 4; ++k) {
        if (mode == k) kSteps[k](code);
    }
}

GAME_OBJECT(obj_screen_pause, GAME_HANDLER(PreCreate_0, PauseScreenPreCreate), GAME_HANDLER(Create_0, PauseScreenCreate),
            GAME_HANDLER(Other_24, PauseScreenPass14));

}  // namespace
