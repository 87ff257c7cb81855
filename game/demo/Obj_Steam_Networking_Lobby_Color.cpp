// The lobby screen's colour button: each click takes the next of seven colours for the local
// cursor, after the last the first again; its label names the colour.
#include "common/GameCode.h"

namespace {

using namespace game;

// Colours as 0xBBGGRR, with their names.
constexpr struct {
    int colour;
    const char* name;
} kColours[] = {
    {0x0000FF, "Red"},   {0x800080, "Purple"}, {0xFF0000, "Blue"},  {0x00FFFF, "Yellow"},
    {0x008000, "Green"}, {0x40A0FF, "Orange"}, {0x000000, "Black"},
};

void Choose(const Code& code) {
    const Value index = code.Get(Var<"index">);
    code.Set(Var<"color_">, code.Get(Var<"array">).At(int(index.Real())));
    code.Set(Var<"text">, code.Get(Var<"array_text">).At(int(index.Real())));
}

void ColorCreate(const Code& code) {
    code.EventInherited();
    Value colours, names;
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        colours.SetAt(i, kColours[i].colour);
        names.SetAt(i, kColours[i].name);
    }
    code.Set(Var<"array">, colours);
    code.Set(Var<"array_text">, names);
    code.Set(Var<"index">, 0);
    Choose(code);
}

void ColorLeftReleased(const Code& code) {
    const double next = code.Get(Var<"index">).Real() + 1;
    code.Set(Var<"index">, Equal(next, code.Call<"array_length">(code.Get(Var<"array">)).Real()) ? 0 : next);
    Choose(code);
}

GAME_OBJECT(Obj_Steam_Networking_Lobby_Color, GAME_HANDLER(Create_0, ColorCreate),
            GAME_HANDLER(Mouse_7, ColorLeftReleased));

}  // namespace
