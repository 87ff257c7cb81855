// Builds a world's level buttons inside the calling level-select container: a grid of the normal
// levels and, when a secret level of the world is unlocked, a column of the unlocked secrets to its
// right, each on the row of its number. Then links them for keys and pads: the grid by rows and
// columns, and, with secrets, the row ends up to the last unlocked level and that level's own
// button right into the column, and each secret back into the grid and up and down the column.
#include "flow/LevelStats.h"

#include <cmath>
#include <iterator>

namespace {

using namespace game;

constexpr int kNoone = -4;
constexpr int kLevelButton = 246;  // obj_button_level_new
constexpr int kRowLength = 5;      // the grid's rows end at every fifth level, whatever the columns
// The level index at the end of each row, paired with the secret its button leads to; the fifth
// row shares the fourth one's secret.
constexpr struct {
    int secret, level;
} kRowEnds[] = {{0, 4}, {1, 9}, {2, 14}, {3, 19}, {3, 24}};

Value ButtonName(const Code& code, const Value& level) { return Value("Button_Level_" + code.Call<"string">(level).Text()); }

Value SecretLetter(const Code& code, const Value& secret) { return code.CallScript<"scr_convert_number_to_secret">(secret); }
Value SecretButton(const Code& code, const Value& secret) { return ButtonName(code, SecretLetter(code, secret)); }

bool SecretUnlocked(const Code& code, const Value& world, const Value& secret) {
    return code.CallScript<"scr_get_levelstat">(world, SecretLetter(code, secret), int(UNLOCKED)).Truth();
}

bool InGrid(const Code& code, double number, const Value& count) {
    return code.CallScript<"is_between">(number, 1, count).Truth();
}

// The button with that number (1 for level 0), or noone when the grid has no such button.
Value GridButton(const Code& code, double number, const Value& count) {
    return InGrid(code, number, count) ? ButtonName(code, Value(number)) : Value(kNoone);
}

void Link(const Code& code, const Value& name, const Value& left, const Value& right, const Value& top, const Value& bottom) {
    code.CallScript<"scr_GUI_element_assign_neighbors">(name, left, right, top, bottom);
}

// (secret, level, count, columns): the level's button leads right to the secret. A level outside
// the grid, as the last unlocked level is when a damaged slot has level 0 locked, has no button to
// link.
Value scr_level_assign_neighbors_secret_right(const Script& s) {
    const Value count = s.Arg(2);
    const double level = s.Real(1), columns = s.Real(3);
    if (!InGrid(s, level + 1, count)) return Value();
    Link(s, ButtonName(s, Value(level + 1)), GridButton(s, level, count), SecretButton(s, s.Arg(0)),
         GridButton(s, level + 1 - columns, count), GridButton(s, level + 1 + columns, count));
    return Value();
}

// (row, level, count, secret_count, columns, world): the level's button leads right to the secret of
// the row, or to the first unlocked one when that one is locked.
Value scr_aimed_level_assign_neigbors_secret(const Script& s) {
    const Value world = s.Arg(5);
    Value target = s.Arg(0);
    if (!SecretUnlocked(s, world, target)) {
        target = Value();
        for (int secret = 0; Less(secret, s.Real(3)); ++secret) {
            if (!SecretUnlocked(s, world, Value(secret))) continue;
            target = Value(secret);
            break;
        }
        if (target.IsUndefined()) return Value();
    }
    s.CallScript<"scr_level_assign_neighbors_secret_right">(target, s.Arg(1), s.Arg(2), s.Arg(4));
    return Value();
}

// (level, secret, top, bottom, count, columns): the secret's button leads left to the level's and
// up and down as given. A level outside the grid leaves it nothing to the left.
Value scr_level_assign_neighbors_secret_itself(const Script& s) {
    const double level = s.Real(0);
    Link(s, SecretButton(s, s.Arg(1)), GridButton(s, level + 1, s.Arg(4)), Value(kNoone), s.Arg(2), s.Arg(3));
    return Value();
}

// (aim, secret, count, secret_count, columns, last, world): the secret leads left to the end of its
// row when that level is unlocked, else to the last unlocked level, and up and down to the nearest
// unlocked secrets.
Value scr_aimed_level_assign_neigbors_secret_self(const Script& s) {
    const Value world = s.Arg(6);
    const double secret = s.Real(1);
    Value top(kNoone), bottom(kNoone);
    for (double above = secret - 1; GreaterEqual(above, 0); --above) {
        if (!SecretUnlocked(s, world, Value(above))) continue;
        top = SecretButton(s, Value(above));
        break;
    }
    for (double below = secret + 1; Less(below, s.Real(3)); ++below) {
        if (!SecretUnlocked(s, world, Value(below))) continue;
        bottom = SecretButton(s, Value(below));
        break;
    }
    const bool aimUnlocked = s.CallScript<"scr_get_levelstat">(world, s.Arg(0), int(UNLOCKED)).Truth();
    s.CallScript<"scr_level_assign_neighbors_secret_itself">(aimUnlocked ? s.Arg(0) : s.Arg(5), s.Arg(1), top, bottom,
                                                              s.Arg(2), s.Arg(4));
    return Value();
}

// Creates a button in the calling container and fills it in for the level.
void CreateButton(const Code& code, const Value& name, double x, double y, const Value& world, const Value& level) {
    const Value button = code.CallScript<"scr_GUI_create">(kLevelButton, name, x, y);
    code.With(button, [&](const Code& on) { on.CallScript<"scr_init_level_button">(world, level); });
}

void LinkGrid(const Code& code, const Value& count, double columns) {
    for (int i = 0; Less(i, count.Real()); ++i) {
        const double n = i + 1;
        const Value left = i % kRowLength != 0 ? GridButton(code, n - 1, count) : Value(kNoone);
        const Value right = i % kRowLength != kRowLength - 1 ? GridButton(code, n + 1, count) : Value(kNoone);
        Link(code, ButtonName(code, Value(n)), left, right, GridButton(code, n - columns, count),
             GridButton(code, n + columns, count));
    }
}

void LinkSecrets(const Script& s, const Value& count, const Value& secretCount, const Value& columns, const Value& world) {
    const Value last = s.CallScript<"scr_get_last_unlocked_normal_level">(world);
    const double lastLevel = last.Real();
    const int row = LessEqual(lastLevel, 4) ? 0 : LessEqual(lastLevel, 9) ? 1 : LessEqual(lastLevel, 14) ? 2 : 3;
    s.CallScript<"scr_aimed_level_assign_neigbors_secret">(row, last, count, secretCount, columns, world);
    for (const auto& end : kRowEnds) {
        if (GreaterEqual(lastLevel, end.level)) {
            s.CallScript<"scr_aimed_level_assign_neigbors_secret">(end.secret, end.level, count, secretCount, columns, world);
        }
    }
    for (int secret = 0; Less(secret, secretCount.Real()); ++secret) {
        if (!SecretUnlocked(s, world, Value(secret))) continue;
        const Value aim = secret < int(std::size(kRowEnds)) ? Value(kRowEnds[secret].level) : last;
        s.CallScript<"scr_aimed_level_assign_neigbors_secret_self">(aim, secret, count, secretCount, columns, last, world);
    }
}

// (x, y, count, secret_count, columns, spacing_x, spacing_y, world)
Value scr_init_level_buttons(const Script& s) {
    const Value count = s.Arg(2), secretCount = s.Arg(3), world = s.Arg(7);
    const double y = s.Real(1), columns = s.Real(4), spacingX = s.Real(5), spacingY = s.Real(6);
    const bool hasSecrets = s.CallScript<"scr_check_if_world_has_secrets_unlocked">(world).Truth();
    // The secret column takes half a step of room from the grid's left.
    const double x = hasSecrets ? s.Real(0) - spacingX / 2 : s.Real(0);

    double columnX = x, rowY = y;
    for (int i = 0; Less(i, count.Real()); ++i) {
        CreateButton(s, ButtonName(s, Value(i + 1)), columnX, rowY, world, Value(i));
        columnX += spacingX;
        if (Equal(std::fmod(double(i), columns), columns - 1)) {
            rowY += spacingY;
            columnX = x;
        }
    }
    if (hasSecrets) {
        const double secretX = x + spacingX * kRowLength;
        rowY = y;
        for (int secret = 0; Less(secret, secretCount.Real()); ++secret, rowY += spacingY) {
            if (!SecretUnlocked(s, world, Value(secret))) continue;
            const Value letter = SecretLetter(s, Value(secret));
            CreateButton(s, ButtonName(s, letter), secretX, rowY, world, letter);
        }
    }
    LinkGrid(s, count, columns);
    if (hasSecrets) LinkSecrets(s, count, secretCount, s.Arg(4), world);
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_level_buttons, GAME_FUNCTION(scr_init_level_buttons),
                  GAME_FUNCTION(scr_aimed_level_assign_neigbors_secret),
                  GAME_FUNCTION(scr_level_assign_neighbors_secret_right),
                  GAME_FUNCTION(scr_aimed_level_assign_neigbors_secret_self),
                  GAME_FUNCTION(scr_level_assign_neighbors_secret_itself));

}  // namespace
