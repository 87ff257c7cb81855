/*
 * Registers the resource module's builtins by walking a table of families in order and passing
 * each one the game may use to Code_Function_AddAll. The game's version must be known in
 * g_GameData before the call.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/datafile/GameData.h"

namespace {

struct Family {
    // Held by address, so the span is read when registration runs and not while this table is
    // initialised.
    const std::span<const BuiltinFunctionRecord>* builtins;
    bool version2Only;
};

// Families in registration order.
const Family kFamilies[] = {
    {&Resource_AssetScriptBuiltins, false},
    {&Resource_ZeroResultBuiltins, false},
    {&Resource_TagBuiltins, false},
    {&Resource_SpriteBuiltins, false},
    {&Resource_SpriteSpeedBuiltins, true},
    {&Resource_PathBuiltins, false},
    {&Resource_ObjectRoomBuiltins, false},
    {&Resource_RoomViewBuiltins, true},
    {&Resource_TimelineBuiltins, false},
    {&Resource_FontBuiltins, false},
    {&Resource_SequenceBuiltins, true},
    {&Resource_AnimCurveBuiltins, true},
    {&Resource_EffectBuiltins, true},
    {&Resource_TextureBuiltins, true},
    {&Resource_SequenceConstructionBuiltins, true},
};

}  // namespace

void Resource_RegisterBuiltins() {
    for (const Family& family : kFamilies) {
        if (!family.version2Only || g_GameData.version2) Code_Function_AddAll(*family.builtins);
    }
}
