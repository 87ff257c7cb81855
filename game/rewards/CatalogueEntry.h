#pragma once

#include "common/GameCode.h"

// The records of the skin and potion colour catalogues, read by position. The record at a position
// outside the catalogue, which only a hand-edited global save can select, is the first one: the
// player is drawn in the default skin and throws pink potions instead of the game stopping.
namespace game {

template <FixedName Catalogue, FixedName Field>
Value CatalogueField(const Code& code, const Value& position) {
    const Value list = code.Get(Global<Catalogue>);
    Value entry = code.Call<"ds_list_find_value">(list, position);
    if (!code.Call<"is_struct">(entry).Truth()) entry = code.Call<"ds_list_find_value">(list, 0);
    return code.GetOn(entry, Var<Field>);
}

// A field of the selected skin: element 1 of the global save record holds its position.
template <FixedName Field>
Value SelectedSkinField(const Script& s) {
    return CatalogueField<"list_skin_sprites", Field>(s, s.Get(Global<"savefile_global">).At(1));
}

// A field of the selected potion colour: element 2 of the global save record holds its position.
template <FixedName Field>
Value SelectedColorField(const Script& s) {
    return CatalogueField<"list_skin_colors", Field>(s, s.Get(Global<"savefile_global">).At(2));
}

// A field of the potion colour at the position given as the argument.
template <FixedName Field>
Value ColorField(const Script& s) {
    return CatalogueField<"list_skin_colors", Field>(s, s.Arg(0));
}

// Destroys the list that the global holds, when the global exists and the list does.
void DestroyGlobalList(const Code& code, const GlobalName& global);

}  // namespace game
