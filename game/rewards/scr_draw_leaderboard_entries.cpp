// Draws up to a count of the stored entries of a kind from a first index, one row of rank, name
// and time each, 17 pixels apart from the calling element's position plus an offset. The top three
// ranks draw in their colours. An entry that lacks its rank, name or time is skipped and takes no
// row: the service's answers are stored as they come.
#include "rewards/LeaderboardPanel.h"

#include <algorithm>

namespace {

using namespace game;
using namespace game::leaderboard_panel;

constexpr double kRowHeight = 17, kNameWidth = 130, kNameGap = 80;
constexpr int kLeft = 0, kRight = 2;
constexpr int kWhite = 0xFFFFFF;

struct RankColour {
    double rank;
    int r, g, b;
};
constexpr RankColour kRankColours[] = {{1, 255, 200, 37}, {2, 159, 187, 241}, {3, 207, 122, 70}};

Value RowColour(const Code& code, const Value& rank) {
    for (const RankColour& colour : kRankColours) {
        if (Equal(rank, Value(colour.rank))) return code.Call<"make_colour_rgb">(colour.r, colour.g, colour.b);
    }
    return kWhite;
}

bool Complete(const Code& code, const Value& entry) {
    if (!code.Call<"is_struct">(entry).Truth()) return false;
    for (const char* member : {"rank", "name", "score"}) {
        if (!code.Call<"variable_struct_exists">(entry, member).Truth()) return false;
    }
    return true;
}

Value scr_draw_leaderboard_entries(const Script& s) {
    const Value list = StoredEntries(s, int(s.Real(0)));
    if (Equal(list, Value(-1)) || !s.Call<"is_array">(list).Truth()) return Value();
    const double offset = s.Real(1);
    const double end = std::min(s.Real(2) + s.Real(3), s.Call<"array_length">(list).Real());
    const double x = s.Get(BuiltinVar<"x">).Real(), y = s.Get(BuiltinVar<"y">).Real();
    double row = 0;
    for (double i = std::max(0.0, s.Real(3)); i < end; ++i) {
        const Value entry = s.Call<"array_get">(list, i);
        if (!Complete(s, entry)) continue;
        const double rowY = y + offset + kRowHeight * row;
        double column = 0;
        s.Call<"draw_set_halign">(kLeft);
        s.Call<"draw_set_colour">(RowColour(s, s.Call<"variable_struct_get">(entry, "rank")));
        s.Call<"draw_text">(x + column - 10, rowY, s.Call<"string">("{0}", s.Call<"variable_struct_get">(entry, "rank")));
        column += 20;
        const Value name = s.Call<"string_upper">(s.Call<"string">(s.Call<"variable_struct_get">(entry, "name")));
        s.Call<"draw_text">(x + column + 10, rowY, s.CallScript<"scr_shorten_string">(name, kNameWidth));
        column += kNameWidth + kNameGap;
        s.Call<"draw_set_halign">(kRight);
        s.Call<"draw_text">(x + column + 5, rowY,
                            s.Call<"string">("{0}", s.CallScript<"scr_millis_to_timer">(s.Call<"variable_struct_get">(entry, "score"))));
        s.Call<"draw_set_halign">(kLeft);
        s.Call<"draw_set_colour">(kWhite);
        ++row;
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_draw_leaderboard_entries, GAME_FUNCTION(scr_draw_leaderboard_entries));

}  // namespace
