/*
 * Reads and changes the unlock maps of skins and potion colours through one set of functions, with
 * a Cosmetic naming the lists and record fields to use. Unlock checks and changes fetch the map
 * anew from the slot or global record, and a change has to go back through StoreMap. Progress in
 * catalogue order follows the slot save, while the count and the unlocked list follow the global
 * save. An unlock leaves the unlocked list as it was until RebuildUnlockedList runs.
 */
#include "rewards/Cosmetics.h"

namespace game {

namespace {

Value ReadMap(const Code& code, const Cosmetic& kind, SaveKind save) {
    return save == SaveKind::Slot ? code.CallScript<"scr_internal_get_map">(kind.slotField)
                                  : code.CallScript<"scr_internal_get_map_global">(kind.globalField);
}

void StoreMap(const Code& code, const Cosmetic& kind, SaveKind save, const Value& map) {
    if (save == SaveKind::Slot) {
        code.CallScript<"scr_internal_set_map">(kind.slotField, map);
    } else {
        code.CallScript<"scr_internal_set_map_global">(kind.globalField, map);
    }
}

int Size(const Code& code, const Value& list) { return int(code.Call<"ds_list_size">(list).Real()); }

}  // namespace

const Cosmetic& Skins() {
    // The numbers are the slot field, the global field and the selection field, in that order.
    // SelectedSkinField reads the same element 1 of the global record, so the two must change
    // together.
    static const Cosmetic kind{Global<"list_skin_sprites">, Global<"list_skin_sprites_unlocked">, 13, 3, 1};
    return kind;
}

const Cosmetic& Colors() {
    static const Cosmetic kind{Global<"list_skin_colors">, Global<"list_skin_colors_unlocked">, 14, 4, 2};
    return kind;
}

Value KeyName(const Code& code, const Value& entry) { return code.GetOn(entry, Var<"key_name">); }

Value ChosenCosmetic(const Code& code, const Cosmetic& kind) {
    return code.Get(Global<"savefile_global">).At(kind.selectionField);
}

void ChooseCosmetic(const Code& code, const Cosmetic& kind, const Value& position) {
    code.SetAt(Global<"savefile_global">, kind.selectionField, position);
}

void UnlockCosmetic(const Code& code, const Cosmetic& kind, SaveKind save, const Value& key) {
    const Value map = ReadMap(code, kind, save);
    code.Call<"ds_map_set">(map, key, true);
    StoreMap(code, kind, save, map);
}

Value CheckCosmetic(const Code& code, const Cosmetic& kind, SaveKind save, const Value& key) {
    const Value map = ReadMap(code, kind, save);
    const Value value = code.Call<"ds_map_find_value">(map, key);
    // The map was fetched for this one lookup, so it is destroyed once the value is taken from it.
    code.Call<"ds_map_destroy">(map);
    return value;
}

int CountCosmetics(const Code& code, const Cosmetic& kind) {
    const Value list = code.Get(kind.catalogue);
    const Value map = ReadMap(code, kind, SaveKind::Global);
    int count = 0;
    for (int i = 0; i < Size(code, list); ++i) {
        if (code.Call<"ds_map_find_value">(map, KeyName(code, code.Call<"ds_list_find_value">(list, i))).Truth()) ++count;
    }
    StoreMap(code, kind, SaveKind::Global, map);
    return count;
}

Value LastUnlockedCosmetic(const Code& code, const Cosmetic& kind) {
    const Value list = code.Get(kind.catalogue);
    // Entry 0 is taken without a check, so it counts as unlocked whatever the save holds. With
    // entries 1, 2 and 4 unlocked and 3 locked, the loop stops at 3 and entry 2 is the answer.
    Value last = code.Call<"ds_list_find_value">(list, 0);
    for (int i = 1; i < Size(code, list); ++i) {
        const Value entry = code.Call<"ds_list_find_value">(list, i);
        if (!CheckCosmetic(code, kind, SaveKind::Slot, KeyName(code, entry)).Truth()) break;
        last = entry;
    }
    return last;
}

Value NextCosmetic(const Code& code, const Cosmetic& kind, const Value& key) {
    const Value list = code.Get(kind.catalogue);
    const int size = Size(code, list);
    for (int i = 0; i < size; ++i) {
        if (!Equal(KeyName(code, code.Call<"ds_list_find_value">(list, i)), key)) continue;
        // In a list of 3, the key at position 1 gives the key at 2, and the key at 2 gives -1.
        if (i + 1 < size) return KeyName(code, code.Call<"ds_list_find_value">(list, i + 1));
        break;
    }
    return Value(-1);
}

bool UnlockNextCosmetic(const Code& code, const Cosmetic& kind) {
    // The slot save alone decides which entry comes next, even when the global save already holds
    // that entry.
    const Value next = NextCosmetic(code, kind, KeyName(code, LastUnlockedCosmetic(code, kind)));
    if (Equal(next, Value(-1))) return false;
    UnlockCosmetic(code, kind, SaveKind::Slot, next);
    UnlockCosmetic(code, kind, SaveKind::Global, next);
    return true;
}

void UnlockAllCosmetics(const Code& code, const Cosmetic& kind) {
    const Value list = code.Get(kind.catalogue);
    for (int i = 0; i < Size(code, list); ++i) {
        UnlockCosmetic(code, kind, SaveKind::Slot, KeyName(code, code.Call<"ds_list_find_value">(list, i)));
    }
}

void RebuildUnlockedList(const Code& code, const Cosmetic& kind) {
    const Value list = code.Get(kind.catalogue);
    const Value unlocked = code.Get(kind.unlocked);
    // Clearing in place keeps the list's id, so the global needs no new value.
    code.Call<"ds_list_clear">(unlocked);
    for (int i = 0; i < Size(code, list); ++i) {
        const Value entry = code.Call<"ds_list_find_value">(list, i);
        if (CheckCosmetic(code, kind, SaveKind::Global, KeyName(code, entry)).Truth()) {
            code.Call<"ds_list_add">(unlocked, entry);
        }
    }
}

}  // namespace game
