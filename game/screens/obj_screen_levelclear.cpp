// The results over a finished level's replay: the run's time, the best and gold times and, once
// earned, the developer time, with the hints for what comes next. The camera slides the level's
// board in and back slides it out again.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"
#include "rewards/LeaderboardPanel.h"
#include "screens/ActionHint.h"
#include "screens/PauseScreen.h"

namespace {

using namespace game;

constexpr int kTextContainer = 438;  // obj_scrollcontainer_texts
constexpr int kAnchoredText = 241;
constexpr int kRunClock = 1026, kBestClock = 1027, kGoldMedal = 1028, kDiamond = 1029;
constexpr int kTimerFont = 7;  // fnt_small, the same in every language
constexpr int kWhite = 16777215;
constexpr int kCamera = 6, kReset = 7, kMenuBack = 8, kMenuConfirm = 9;
constexpr int kSuperHub = 99;
// These are indices into two different stores: kAnyPercentDone into the global savefile, the other
// two into a level's stats as read by scr_get_levelstat.
constexpr int kAnyPercentDone = 10, kDevTimeBeaten = 6, kBestTime = 0;
// The board's target x while it is closed. Opening and closing change only target_x, so the board
// slides instead of jumping.
constexpr double kClosedBoardX = 640;

void LevelClearPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"start_state">, "Container_Texts"}}); }

// World and Level read the manager afresh on each call, so nothing here holds a copy that could go
// stale.
Value World(const Code& code) { return code.GetOn(code.Get(Global<"manager">), Var<"current_world">); }
Value Level(const Code& code) { return code.GetOn(code.Get(Global<"manager">), Var<"current_level">); }

double FontOffset(const Code& code) { return code.CallScript<"scr_get_font_y_offset">().Real(); }

// Adds the font's vertical offset to y, so callers pass plain layout positions and must not add it
// themselves.
Value Label(const Code& code, const char* name, double x, double y, const Value& text, int alignment, const Value& colour,
            const Value& font) {
    return code.CallScript<"scr_GUI_create">(kAnchoredText, name, x, y + FontOffset(code), text, alignment, colour, font);
}

// Hints start empty; LevelClearPass14 writes their text, which depends on whether the board is
// open.
Value Hint(const Code& code, const char* name, double x, double y, int alignment) {
    return Label(code, name, x, y, "", alignment, kWhite, code.CallScript<"scr_get_font">(4));
}

// One row of times: its icon, and its timer text in its colour.
void TimeRow(const Code& code, int icon, const char* iconName, double iconY, const char* textName, double textY,
             const Value& ticks, int r, int g, int b) {
    code.CallScript<"scr_GUI_create">(icon, iconName, 5, iconY);
    Label(code, textName, 20, textY, code.CallScript<"scr_ticks_to_timer">(ticks), 0, code.Call<"make_colour_rgb">(r, g, b),
          kTimerFont);
}

// Runs with the text container as its instance, so the hint handles set here belong to the
// container and not to the screen. SetHint relies on that when it looks them up.
void BuildTexts(const Code& texts) {
    const std::string headline = texts.Call<"string_upper">(texts.CallScript<"str">("ui.menu.replay")).Text();
    Label(texts, "Text_Replay", 320, 30, "- " + headline + " -", 4, kWhite, texts.CallScript<"scr_get_font">(3));
    texts.Set(Var<"input_tooltip_back">, Hint(texts, "Text_Back", 20, 350, 6));
    texts.Set(Var<"input_tooltip_replay">, Hint(texts, "Text_Replay", 20, 338, 6));
    texts.Set(Var<"input_tooltip_next">, Hint(texts, "Text_Next", 320, 350, 7));
    texts.Set(Var<"input_tooltip_leaderboards">, Hint(texts, "Text_Leaderboards", 620, 350, 8));
    const Value world = World(texts), level = Level(texts);
    texts.CallScript<"scr_GUI_create">(kRunClock, "Level_Time_Clock", 5, 62);
    texts.CallScript<"scr_GUI_create">(kBestClock, "Best_Time_Clock", 5, 82);
    // The run's time comes from a global left by the finished level, while the best time comes
    // from the level's stored stats, so the two rows may differ.
    Label(texts, "Text_Level_Time", 20, 65, texts.CallScript<"scr_ticks_to_timer">(texts.Get(Global<"completed_level_time_value">)),
          0, texts.Call<"make_colour_rgb">(146, 161, 185), kTimerFont);
    Label(texts, "Text_Best_Time", 20, 85,
          texts.CallScript<"scr_ticks_to_timer">(texts.CallScript<"scr_get_levelstat">(world, level, kBestTime)), 0,
          texts.Call<"make_colour_rgb">(205, 55, 238), kTimerFont);
    TimeRow(texts, kGoldMedal, "Gold_Medal", 120, "Text_Gold_Time", 120, texts.CallScript<"scr_get_gold_time">(world, level),
            255, 155, 49);
    // Either condition is enough: the savefile's entry shows the developer time on whichever level
    // this is, the level's own stat just on that level. Otherwise neither the icon nor the text is
    // created.
    if (texts.Get(Global<"savefile">).At(kAnyPercentDone).Truth() ||
        texts.CallScript<"scr_get_levelstat">(world, level, kDevTimeBeaten).Truth()) {
        TimeRow(texts, kDiamond, "Diamond", 141, "Text_Dev_Time", 140, texts.CallScript<"scr_get_dev_time">(world, level), 0,
                205, 249);
    }
    texts.Set(Var<"start_state">, "Text_Replay");
}

void LevelClearCreate(const Code& code) {
    code.EventInherited();
    const Value texts = code.CallScript<"scr_GUI_create">(kTextContainer, "Container_Texts", 0, 0);
    code.Set(Var<"container_texts">, texts);
    code.With(texts, BuildTexts);
    // The screen keeps its own copy of the flag. It decides whether reset and back work, while
    // confirm reads the global at the moment of the press.
    code.Set(Var<"credits">, code.Get(Global<"credits">));
    code.CallScript<"scr_create_leaderboards_container">(
        code.CallScript<"scr_get_leaderboard_level_name">(World(code), Level(code)));
}

bool Pressed(const Code& code, int action) { return code.CallScript<"scr_action_check_pressed">(action).Truth(); }

// Goes in two steps: from the screen to its text container, then from the container's variable to
// the label whose text is replaced.
void SetHint(const Code& code, const VariableName& hint, const Value& text) {
    code.SetOn(code.GetOn(code.Get(Var<"container_texts">), hint), Var<"text">, text);
}

// Confirm, reset and back lead away from the screen, the first pressed alone; camera opens the
// board. Returns whether the screen was left.
bool ResultsInput(const Code& code) {
    const bool credits = code.Get(Var<"credits">).Truth();
    // The credits come before the secret-level test, so a run that leads to the credits goes there
    // whatever level it ended on. A secret level returns to the hub, and the rest advance to the
    // next level.
    if (Pressed(code, kMenuConfirm)) {
        if (code.Get(Global<"credits">).Truth()) {
            code.CallScript<"room_goto_credits">();
        } else if (code.CallScript<"scr_check_if_secret_level">(Level(code)).Truth()) {
            code.CallScript<"scr_enter_hub">(kSuperHub);
        } else {
            code.CallScript<"scr_advance_level">();
        }
        return true;
    }
    // While the credits are due, reset and back are ignored, which leaves confirm as the one way
    // off this screen.
    if (!credits && Pressed(code, kReset)) {
        code.CallScript<"scr_goto_same_level">();
        return true;
    }
    if (!credits && Pressed(code, kMenuBack)) {
        code.CallScript<"scr_stop_replay">();
        code.CallScript<"scr_enter_hub">(kSuperHub);
        return true;
    }
    // Opening the board does not leave the screen, so this falls through to false. The best time
    // is submitted before the board is requested, and the load takes both the localized and the
    // English level name.
    if (Pressed(code, kCamera)) {
        code.Set(Var<"leaderboards_active">, true);
        code.SetOn(code.Get(Var<"container_leaderboards">), Var<"target_x">, pause_screen::OpenBoardX(code));
        code.CallScript<"scr_submit_best_time">();
        code.CallScript<"scr_load_global_leaderboards">(code.CallScript<"scr_get_leaderboard_level_name">(World(code), Level(code)),
                                                        code.CallScript<"scr_get_leaderboard_level_name_english">(World(code), Level(code)));
    }
    return false;
}

// While the board is open, ResultsInput is not called at all. The press of back that closes the
// board therefore cannot also send the player to the hub in the same pass.
void LevelClearPass14(const Code& code) {
    code.EventInherited();
    if (code.Get(Var<"leaderboards_active">).Truth()) {
        if (Pressed(code, kMenuBack)) {
            code.Set(Var<"leaderboards_active">, false);
            code.SetOn(code.Get(Var<"container_leaderboards">), Var<"target_x">, kClosedBoardX);
        }
        // Also runs in the pass in which back closes the board, since the flag was tested before
        // it was cleared.
        code.CallScript<"scr_step_leaderboards_container">(
            code.CallScript<"scr_get_leaderboard_level_name_english">(World(code), Level(code)), false);
    } else if (ResultsInput(code)) {
        // A room change has been asked for, so the hints are left as they are.
        return;
    }
    // Read again because either branch above may have just changed it; the hints then match the
    // new state in the same pass.
    if (code.Get(Var<"leaderboards_active">).Truth()) {
        SetHint(code, Var<"input_tooltip_back">, ActionHint(code, "ui.menu.back", kMenuBack));
        // An open board has no use for these three inputs, so their hints are blanked; the lines
        // after this block write hints again once it is closed.
        for (const VariableName* hint : {&Var<"input_tooltip_replay">, &Var<"input_tooltip_next">, &Var<"input_tooltip_leaderboards">}) {
            SetHint(code, *hint, "");
        }
        leaderboard_panel::ShowPage(code, code.Get(Var<"container_leaderboards">), code.Get(Var<"leaderboards_page">));
        return;
    }
    if (!code.Get(Var<"credits">).Truth()) {
        SetHint(code, Var<"input_tooltip_back">, ActionHint(code, "ui.menu.back_to_hub", kMenuBack));
        SetHint(code, Var<"input_tooltip_replay">, ActionHint(code, "ui.menu.replay_level", kReset));
    }
    // Written in each pass with the board closed, because opening it blanked both texts.
    SetHint(code, Var<"input_tooltip_next">, ActionHint(code, "ui.menu.next_level", kMenuConfirm));
    SetHint(code, Var<"input_tooltip_leaderboards">, ActionHint(code, "ui.menu.leaderboards", kCamera));
}

GAME_OBJECT(obj_screen_levelclear, GAME_HANDLER(PreCreate_0, LevelClearPreCreate), GAME_HANDLER(Create_0, LevelClearCreate),
            GAME_HANDLER(Other_24, LevelClearPass14));

}  // namespace
