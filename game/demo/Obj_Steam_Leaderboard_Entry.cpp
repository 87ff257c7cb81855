// One downloaded entry of the leaderboard screen, drawn as three lines: rank and name, score, and
// the text of its details.
#include "demo/DemoButton.h"

namespace {

using namespace game;

void EntryCreate(const Code& code) {
    code.Set(Var<"rank">, -4);
    code.Set(Var<"score_">, -4);
    code.Set(Var<"name">, "");
    code.Set(Var<"userID">, -4);
    code.Set(Var<"data">, "");
}

void EntryDraw(const Code& code) {
    demo::SetTextAlignment(code);
    const auto text = [&](const VariableName& variable) { return code.Call<"string">(code.Get(variable)).Text(); };
    code.Call<"draw_text">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">),
                           text(Var<"rank">) + ") " + text(Var<"name">) + "\n score: " + text(Var<"score_">) +
                               "\n data: " + text(Var<"data">));
}

GAME_OBJECT(Obj_Steam_Leaderboard_Entry, GAME_HANDLER(Create_0, EntryCreate), GAME_HANDLER(Draw_0, EntryDraw));

}  // namespace
