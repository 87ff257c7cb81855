// A level-select button: choosing it moves the level selector onto it and makes its level the
// current one (submitting the level's best time and, while the board is open, loading the level's
// board); pressing it leaves the pause screen and enters the level. It draws a frame in its
// world's colours with the level's number or letter embossed on it, the medal ring of a beaten
// gold or developer time and the marks of the found soul and key; a locked level shows a lock.
#include "gui/GuiTree.h"

#include <utility>

namespace {

using namespace game;
using namespace game::gui;

constexpr int kFrame = 645, kRim = 308, kFace = 419, kMedal = 87, kSoulMark = 663, kKeyMark = 464, kLock = 256;
constexpr int kNoMedal = -1;
constexpr int kWhite = 16777215;
constexpr double kCentreX = 19, kCharacterY = 13, kLockY = 10, kCharacterGap = 2;
constexpr double kSoulMarkOffset = 3, kKeyMarkOffset = 2;

void LevelButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"target_world">, -1);
    code.Set(Var<"target_level">, -1);
    code.Set(Var<"offset">, -3);
    code.Set(Var<"collectable_found">, false);
    code.Set(Var<"key_found">, false);
    code.Set(Var<"unlocked">, false);
}

void LevelButtonChosen(const Code& code) {
    code.EventInherited();
    const double offset = code.Get(Var<"offset">).Real();
    code.CallScript<"scr_GUI_movable_sprite_set_target">("|/Screen_Pause/Super_Levelselect/Levelselect/Level_Selector",
                                                         code.Get(BuiltinVar<"x">).Real() + offset,
                                                         code.Get(BuiltinVar<"y">).Real() + offset);
    const Value manager = code.Get(Global<"manager">);
    code.SetOn(manager, Var<"current_world">, code.Get(Var<"target_world">));
    code.SetOn(manager, Var<"current_level">, code.Get(Var<"target_level">));
    code.With(code.CallScript<"scr_GUI_get">("|/Screen_Pause/Super_Levelselect"), [](const Code& panel) {
        panel.CallScript<"scr_submit_best_time">();
        const Value manager = panel.Get(Global<"manager">);
        const Value world = panel.GetOn(manager, Var<"current_world">), level = panel.GetOn(manager, Var<"current_level">);
        panel.CallScript<"scr_refresh_leaderboards">(panel.CallScript<"scr_get_leaderboard_level_name">(world, level),
                                                     panel.CallScript<"scr_get_leaderboard_level_name_english">(world, level));
    });
}

void LevelButtonPressed(const Code& code) {
    code.EventInherited();
    code.CallScript<"scr_unpause">();
    code.CallScript<"scr_unfreeze_player">();
    code.CallScript<"scr_goto_level">(code.Get(Var<"target_world">), code.Get(Var<"target_level">));
}

void DrawPart(const Code& code, const Value& sprite, double x, double y, const Value& colour) {
    code.Call<"draw_sprite_ext">(sprite, 0, x, y, code.Get(BuiltinVar<"image_xscale">), code.Get(BuiltinVar<"image_yscale">),
                                 code.Get(BuiltinVar<"image_angle">), colour, code.Get(BuiltinVar<"image_alpha">));
}

double Width(const Code& code, const Value& sprite) { return code.Call<"sprite_get_width">(sprite).Real(); }

// The level's one or two characters, centred on the button with a gap between two, in the dark
// colour and again a pixel lower in the medium one; anything else is not drawn.
void DrawNumber(const Code& code, double x, double y) {
    Value level = code.Get(Var<"target_level">);
    if (!code.CallScript<"scr_check_if_secret_level">(level).Truth()) level = Value(level.Real() + 1);
    const Value characters = code.CallScript<"scr_get_sprite_level_number">(level);
    const double length = code.Call<"is_array">(characters).Truth() ? code.Call<"array_length">(characters).Real() : 0;
    if (Equal(length, 1)) {
        const Value sprite = characters.At(0);
        const double left = x + kCentreX - Width(code, sprite) / 2;
        DrawPart(code, sprite, left, y + kCharacterY, code.Get(Var<"color_dark">));
        DrawPart(code, sprite, left, y + kCharacterY + 1, code.Get(Var<"color_medium">));
    } else if (Equal(length, 2)) {
        const Value first = characters.At(0), second = characters.At(1);
        const double firstWidth = Width(code, first);
        const double left = x + kCentreX - (firstWidth + Width(code, second) + kCharacterGap) / 2;
        for (const auto& [dy, shade] : {std::pair{0.0, &Var<"color_dark">}, std::pair{1.0, &Var<"color_medium">}}) {
            DrawPart(code, first, left, y + kCharacterY + dy, code.Get(*shade));
            DrawPart(code, second, left + firstWidth + kCharacterGap, y + kCharacterY + dy, code.Get(*shade));
        }
    }
}

void LevelButtonDraw(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    DrawPart(code, kFrame, x, y, code.Call<"make_colour_rgb">(19, 19, 19));
    DrawPart(code, kRim, x, y, code.Get(Var<"color_bright">));
    DrawPart(code, kFace, x, y, code.Get(Var<"color_medium">));
    if (code.Get(Var<"unlocked">).Truth()) {
        DrawNumber(code, x, y);
        const Value medal = code.Get(Var<"color_time_border">);
        if (!Equal(medal, Value(kNoMedal))) DrawPart(code, kMedal, x, y, medal);
        if (code.Get(Var<"collectable_found">).Truth()) {
            DrawPart(code, kSoulMark, x + kSoulMarkOffset, y + kSoulMarkOffset, kWhite);
        }
        if (code.Get(Var<"key_found">).Truth()) DrawPart(code, kKeyMark, x + kKeyMarkOffset, y + kKeyMarkOffset, kWhite);
    } else {
        const double left = x + kCentreX - Width(code, kLock) / 2;
        DrawPart(code, kLock, left, y + kLockY, code.Get(Var<"color_dark">));
        DrawPart(code, kLock, left, y + kLockY + 1, code.Get(Var<"color_medium">));
    }
}

GAME_OBJECT(obj_button_level_new, GAME_HANDLER(Create_0, LevelButtonCreate), GAME_HANDLER(Other_10, LevelButtonChosen),
            GAME_HANDLER(Other_12, LevelButtonPressed), GAME_HANDLER(Other_15, LevelButtonDraw));

}  // namespace
