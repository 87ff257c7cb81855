// The main-menu room's screen: the title art, the main menu, the save-file list with its file
// panels, and the control prompts and version along the bottom.
#include "gui/GuiTree.h"

#include <string>

namespace {

using namespace game;
using namespace game::gui;

// Builds the title screen once, as a tree of panels filled from inside each parent element, and
// then rewrites two prompt texts on each pass. Tables describe the buttons and links of the
// main-menu and file panels; helpers create the buttons first and then assign the links that name
// them. The save slots come from a loop instead, since their names and positions follow from the
// slot number. Creation leaves the text container in container_texts, and the later pass reaches
// the prompts through it.
enum Object : int {
    kAnchoredText = 241,
    kCustomContainer = 476,
    kSaveFileList = 478,
    kFileSelect = 479,
    kFileSelectNewgame = 480,
    kMainMenuPanel = 481,
    kTextsContainer = 438,
    kTitleBackground = 1052,
    kTitleLogo = 1053,
    kTitleForeground = 1055,
    kButtonPlay = 1056,
    kButtonOptions = 1057,
    kButtonCredits = 1058,
    kButtonQuit = 1059,
    kButtonFile = 1060,
    kButtonContinue = 1061,
    kButtonCopy = 1062,
    kButtonDelete = 1063,
    kButtonNewgame = 1064,
};

constexpr int kSlots = 3;
constexpr int kMenuConfirm = 9, kMenuBack = 8;
constexpr int kWhite = 16777215;
constexpr int kPromptFont = 4, kStatsFont = 2;
constexpr int kCentred = 4, kBottomLeft = 6, kBottomRight = 8;

// Each slot's idle and highlight sprites; slot 1's are the button's own defaults.
constexpr int kSlotSprites[kSlots][2] = {{1053, 1054}, {1055, 1056}, {1057, 1058}};

struct Button {
    int object;
    const char* name;
    double x, y;
};

constexpr Button kMainMenuButtons[] = {{kButtonPlay, "Button_Play", 135, 160},
                                       {kButtonOptions, "Button_Options", 135, 200},
                                       {kButtonCredits, "Button_Credits", 135, 240},
                                       {kButtonQuit, "Button_Quit", 135, 280}};
// Copy and Delete sit 39 pixels either side of Continue's x, 320 - 39 = 281 and 320 + 39 = 359, on
// a row 30 below it.
constexpr Button kFileButtons[] = {{kButtonContinue, "Button_File_Continue", 320, 240},
                                   {kButtonCopy, "Button_File_Copy", 281, 270},
                                   {kButtonDelete, "Button_File_Delete", 359, 270}};

// Neighbours left, right, top, bottom and stops, as names; nullptr stands for none.
struct Links {
    const char* name;
    const char* neighbours[4];
    bool stops[4];
};
// The list wraps: up from Play names Quit and down from Quit names Play. The stops are set on just
// those two wrapping edges.
constexpr Links kMainMenuLinks[] = {
    {"Button_Play", {nullptr, nullptr, "Button_Quit", "Button_Options"}, {false, false, true, false}},
    {"Button_Options", {nullptr, nullptr, "Button_Play", "Button_Credits"}, {}},
    {"Button_Credits", {nullptr, nullptr, "Button_Options", "Button_Quit"}, {}},
    {"Button_Quit", {nullptr, nullptr, "Button_Credits", "Button_Play"}, {false, false, false, true}},
};
// Continue leads down to Copy alone, so Delete is reached by going right from Copy; both lead back
// up to Continue.
constexpr Links kFileLinks[] = {
    {"Button_File_Continue", {nullptr, nullptr, nullptr, "Button_File_Copy"}, {}},
    {"Button_File_Copy", {nullptr, "Button_File_Delete", "Button_File_Continue", nullptr}, {}},
    {"Button_File_Delete", {"Button_File_Copy", nullptr, "Button_File_Continue", nullptr}, {}},
};

Value NameOrNoone(const char* name) { return name == nullptr ? Value(kNoone) : Value(name); }

template <size_t N>
void CreateButtons(const Code& panel, const Button (&buttons)[N]) {
    for (const Button& button : buttons) panel.CallScript<"scr_GUI_create">(button.object, button.name, button.x, button.y);
}

// Links every row first and sets the stops in a second run over the table. Rows refer to buttons
// by name, and both callers create the buttons beforehand.
template <size_t N>
void AssignLinks(const Code& panel, const Links (&links)[N], bool withStops) {
    for (const Links& link : links) {
        panel.CallScript<"scr_GUI_element_assign_neighbors">(link.name, NameOrNoone(link.neighbours[0]), NameOrNoone(link.neighbours[1]),
                                                            NameOrNoone(link.neighbours[2]), NameOrNoone(link.neighbours[3]));
    }
    if (!withStops) return;
    for (const Links& link : links) {
        if (!(link.stops[0] || link.stops[1] || link.stops[2] || link.stops[3])) continue;
        panel.CallScript<"scr_GUI_element_set_stoppers">(link.name, link.stops[0], link.stops[1], link.stops[2], link.stops[3]);
    }
}

// Creates the text from inside the parent, so that the parent is the caller of the creation
// script, and hands the new id out through a captured local.
Value Text(const Code& code, const Value& parent, const char* name, double x, double y, const Value& text, int alignment, const Value& colour,
           int font) {
    Value id;
    code.With(parent, [&](const Code& holder) {
        id = holder.CallScript<"scr_GUI_create">(kAnchoredText, name, x, y, text, alignment, colour, holder.CallScript<"scr_get_font">(font));
    });
    return id;
}

std::string SlotName(const char* prefix, int n) { return prefix + std::to_string(n); }

// Builds slot n, counted from 1: its button, then the container for its statistics. The list
// element must already have list_savefiles, which is read here and not created.
void CreateSlot(const Code& list, int n, double fy) {
    const double x = 20 + 150 * n, y = 60;
    const Value button = list.CallScript<"scr_GUI_create">(kButtonFile, SlotName("Save_File_", n), x, y);
    list.Call<"ds_list_add">(list.Get(Var<"list_savefiles">), button);
    list.With(button, [&](const Code& slot) {
        const int* sprites = kSlotSprites[n - 1];
        // Moves the button left by half its sprite's width; a width of 100 would take an x of 170
        // to 120. The sprite measured is the one the button was created with, so this has to run
        // before sprite_index is replaced below.
        slot.Set(BuiltinVar<"x">, slot.Get(BuiltinVar<"x">).Real() -
                                      slot.Call<"sprite_get_width">(slot.Get(BuiltinVar<"sprite_index">)).Real() / 2);
        // The start position follows the shift, so code that returns the button to its start does
        // not undo the centring.
        slot.Set(BuiltinVar<"xstart">, slot.Get(BuiltinVar<"x">));
        slot.Set(BuiltinVar<"ystart">, slot.Get(BuiltinVar<"y">));
        slot.Set(Var<"save_number">, std::to_string(n));
        slot.Set(Var<"sprite_inactive">, sprites[0]);
        slot.Set(Var<"sprite_active">, sprites[1]);
        slot.Set(BuiltinVar<"sprite_index">, sprites[0]);
    });
    const Value texts = list.CallScript<"scr_GUI_create">(kCustomContainer, SlotName("Container_Texts_", n), x - 100, y - 100);
    list.SetOn(texts, Var<"alpha">, 0);
    list.SetOn(texts, Var<"target_alpha">, 0);
    // A slot counts as used when its file exists, 2.sav for slot 2; the file is not opened here.
    const bool used = list.Call<"file_exists">(std::to_string(n) + ".sav").Truth();
    const Value stats = used ? Value(list.CallScript<"str">("ui.menu.time").Text() + ": 03:24\n" +
                                     list.CallScript<"str">("ui.menu.deaths").Text() + ": 69")
                             : Value("");
    const Value colour = list.Call<"make_colour_rgb">(116, 63, 57);
    for (int row = 1; row <= 3; ++row) {
        Text(list, texts, SlotName("Text_Stats_", row).c_str(), 100, 190 + 15 * row + fy, stats, kCentred, colour, kStatsFont);
    }
}

void ScreenMainPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"start_state">, "Main_Menu");
}

void ScreenMainCreate(const Code& code) {
    // Both globals are copied before the inherited creation runs, so the values used below are
    // those on entry, whatever it changes.
    const Value version = code.Get(Global<"version">);
    const bool reloaded = code.Get(Global<"reloaded">).Truth();
    code.EventInherited();
    const double fy = code.CallScript<"scr_get_font_y_offset">().Real();

    code.CallScript<"scr_GUI_create">(kTitleBackground, "Art_BG", 0, 0);
    code.CallScript<"scr_GUI_create">(kTitleForeground, "Art_FG", 0, -46);
    code.With(code.CallScript<"scr_GUI_create">(kMainMenuPanel, "Main_Menu", 0, 0), [&](const Code& menu) {
        CreateButtons(menu, kMainMenuButtons);
        menu.Set(Var<"start_state">, "Button_Play");
        AssignLinks(menu, kMainMenuLinks, true);
    });
    code.With(code.CallScript<"scr_GUI_create">(kCustomContainer, "Game_Info", 0, 0), [&](const Code& info) {
        info.CallScript<"scr_GUI_create">(kTitleLogo, "Logo", 0, 100);
        info.Set(Var<"can_hover_other_containers">, false);
    });
    code.With(code.CallScript<"scr_GUI_create">(kFileSelect, "File_Select", 0, 0), [&](const Code& panel) {
        CreateButtons(panel, kFileButtons);
        panel.Set(Var<"start_state">, "Button_File_Continue");
        AssignLinks(panel, kFileLinks, false);
    });
    code.With(code.CallScript<"scr_GUI_create">(kFileSelectNewgame, "File_Select_Newgame", 0, 0), [&](const Code& panel) {
        panel.CallScript<"scr_GUI_create">(kButtonNewgame, "Button_File_Newgame", 320, 240);
        panel.Set(Var<"start_state">, "Button_File_Newgame");
    });
    code.With(code.CallScript<"scr_GUI_create">(kSaveFileList, "Savefiles", 0, 0), [&](const Code& list) {
        for (int n = 1; n <= kSlots; ++n) CreateSlot(list, n, fy);
        list.Set(Var<"start_state">, "Save_File_1");
        // A second loop, so all three buttons exist before any slot names the next one.
        for (int n = 1; n <= kSlots; ++n) {
            // Slots do not wrap: slot 1 asks for 0 on its left and slot 3 for 4 on its right, both
            // outside 1 to 3, and each gets kNoone.
            const auto neighbour = [&](int m) {
                return list.CallScript<"is_between">(m, 1, kSlots).Truth() ? Value(SlotName("Save_File_", m)) : Value(kNoone);
            };
            list.CallScript<"scr_GUI_element_assign_neighbors">(SlotName("Save_File_", n), neighbour(n - 1), neighbour(n + 1), kNoone, kNoone);
        }
    });
    const Value texts = code.CallScript<"scr_GUI_create">(kTextsContainer, "Container_Texts", 0, 0);
    code.Set(Var<"container_texts">, texts);
    // The prompts start empty because the pass fills them; the version line is given its text once
    // and left alone.
    code.SetOn(texts, Var<"input_tooltip_confirm">, Text(code, texts, "Text_Confirm", 20, 335 + fy, "", kBottomLeft, kWhite, kPromptFont));
    code.SetOn(texts, Var<"input_tooltip_back">, Text(code, texts, "Text_Back", 20, 350 + fy, "", kBottomLeft, kWhite, kPromptFont));
    code.SetOn(texts, Var<"version">, Text(code, texts, "Text_Version", 620, 350 + fy, version, kBottomRight, kWhite, kPromptFont));
    // The flag stays set here; the options screen reads it in its own creation and clears it.
    if (reloaded) code.CallScript<"scr_GUI_schedule_future">("|/Screen_Options");
}

// Only the label is put in capitals, not the key's name: a label "Back" bound to "Esc" gives
// "BACK: Esc".
Value Prompt(const Code& code, const char* key, int action) {
    return code.Call<"string_upper">(code.CallScript<"str">(key)).Text() + ": " +
           code.CallScript<"scr_get_action_to_string">(action, true).Text();
}

void ScreenMainPass14(const Code& code) {
    code.EventInherited();
    // The inherited pass can end with this instance gone, and the reads below need it alive.
    if (!code.Call<"instance_exists">(code.Get(BuiltinVar<"id">)).Truth()) return;
    const Value confirm = Prompt(code, "ui.menu.confirm", kMenuConfirm);
    const Value back = Prompt(code, "ui.menu.back", kMenuBack);
    const Value texts = code.Get(Var<"container_texts">);
    const Value confirmText = code.GetOn(texts, Var<"input_tooltip_confirm">), backText = code.GetOn(texts, Var<"input_tooltip_back">);
    const bool onMainMenu = code.GetOn(code.CallScript<"scr_GUI_get">("Main_Menu"), Var<"active">).Truth();
    // The main menu has one prompt and puts confirm on the lower line, at height 350, leaving the
    // upper one blank. Elsewhere confirm takes the upper line, at 335, and back the lower.
    code.SetOn(confirmText, Var<"text">, onMainMenu ? Value("") : confirm);
    code.SetOn(backText, Var<"text">, onMainMenu ? confirm : back);
}

GAME_OBJECT(obj_screen_main, GAME_HANDLER(PreCreate_0, ScreenMainPreCreate), GAME_HANDLER(Create_0, ScreenMainCreate),
            GAME_HANDLER(Other_24, ScreenMainPass14));

}  // namespace
