#pragma once

#include "common/GameCode.h"

// The unlock state of the two kinds of cosmetic, skins and potion colours. Each kind has a
// catalogue list, a list of the entries worn, and an unlock map kept as text in the slot record
// and in the global record; every query reads the map afresh through the save records' map
// functions.
namespace game {

struct Cosmetic {
    const GlobalName& catalogue;
    const GlobalName& unlocked;  // the entries unlocked in the global save, in catalogue order
    int slotField;
    int globalField;
    int selectionField;  // of the global record
};

const Cosmetic& Skins();
const Cosmetic& Colors();

enum class SaveKind { Slot, Global };

// Marks the key unlocked in the save's map (adding the key when it is absent).
void UnlockCosmetic(const Code& code, const Cosmetic& kind, SaveKind save, const Value& key);
// The value the save's map holds for the key, as stored: true, false, or undefined when absent.
Value CheckCosmetic(const Code& code, const Cosmetic& kind, SaveKind save, const Value& key);
// How many catalogue entries the global save holds unlocked.
int CountCosmetics(const Code& code, const Cosmetic& kind);
// The last entry of the unbroken run of entries unlocked in the slot save from entry 1 on; entry
// 0 when entry 1 is locked.
Value LastUnlockedCosmetic(const Code& code, const Cosmetic& kind);
// The key of the entry after the one with the key, or -1 when it is the last or in no entry.
Value NextCosmetic(const Code& code, const Cosmetic& kind, const Value& key);
// Unlocks the entry after the last unlocked one in the slot save, then in the global save;
// whether there was one.
bool UnlockNextCosmetic(const Code& code, const Cosmetic& kind);
// Unlocks every catalogue entry in the slot save only.
void UnlockAllCosmetics(const Code& code, const Cosmetic& kind);
// Refills the list of worn entries from the global save.
void RebuildUnlockedList(const Code& code, const Cosmetic& kind);

// The chosen entry of the kind: its catalogue position, kept in the global record.
Value ChosenCosmetic(const Code& code, const Cosmetic& kind);
// Chooses an entry by its position, unchecked; writes no file.
void ChooseCosmetic(const Code& code, const Cosmetic& kind, const Value& position);

// The key name of a catalogue entry.
Value KeyName(const Code& code, const Value& entry);

}  // namespace game
