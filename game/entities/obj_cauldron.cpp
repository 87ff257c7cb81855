// A cauldron: the entrance to the secret level of the current world whose letter it carries. It
// sets pieces beside its rim and puts its front, with the letter, on a layer of its own in front of
// the player.
#include "common/VariableDefaults.h"

#include <string_view>

namespace {

using namespace game;

constexpr int kCauldron = 44, kFront = 318, kRimPiece = 8;
constexpr int kPlayerLayerOffset = -50;

struct Letter {
    std::string_view letter;
    int sprite;
};

// Only the capital letters select their sprite; anything else shows the first.
constexpr Letter kLetters[] = {{"A", 357}, {"B", 528}, {"C", 366}, {"D", 34}};

Value LetterSprite(const Code& code) {
    const Value level = code.Get(Var<"secret_level">);
    if (!code.Call<"is_string">(level).Truth()) return Value(kLetters[0].sprite);
    for (const Letter& letter : kLetters) {
        if (level.Text() == letter.letter) return Value(letter.sprite);
    }
    return Value(kLetters[0].sprite);
}

void CauldronPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"secret_level">, "A"}}); }

void CauldronCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"sprite_letter">, LetterSprite(code));
    // The front piece is a cauldron too and runs this as its parent's Create: only a cauldron
    // itself sets up the pieces, the layer and a front, or every front would make another.
    if (!Equal(code.Get(BuiltinVar<"object_index">), Value(kCauldron))) return;
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    code.Call<"instance_create_layer">(x - 20, y - 30, "Objects_Back", kRimPiece);
    code.Call<"instance_create_layer">(x + 11, y - 30, "Objects_Back", kRimPiece);
    const double depth = code.Call<"layer_get_depth">("Player").Real() + kPlayerLayerOffset;
    code.Call<"layer_create">(depth, "Cauldron_Front");
    const Value front = code.Call<"instance_create_layer">(x, y, "Cauldron_Front", kFront);
    code.SetOn(front, Var<"sprite_letter">, code.Get(Var<"sprite_letter">));
}

}  // namespace

GAME_OBJECT(obj_cauldron, GAME_HANDLER(PreCreate_0, CauldronPreCreate), GAME_HANDLER(Create_0, CauldronCreate));
