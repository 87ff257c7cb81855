#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>

// The resource module: the builtins through which scripts query and change the game's assets.

// The kinds of assets, as asset_get_type answers them.
enum AssetKind : int32_t {
    ASSET_NONE = -1,
    ASSET_OBJECT = 0,
    ASSET_SPRITE = 1,
    ASSET_SOUND = 2,
    ASSET_ROOM = 3,
    ASSET_BACKGROUND = 4,
    ASSET_PATH = 5,
    ASSET_SCRIPT = 6,
    ASSET_FONT = 7,
    ASSET_TIMELINE = 8,
    ASSET_TILESET = 9,
    ASSET_SHADER = 10,
    ASSET_SEQUENCE = 11,
    ASSET_ANIMCURVE = 12,
    ASSET_PARTICLE_SYSTEM = 13,
};

// The asset of that exact name and its kind, the kinds tried in a fixed order so that a name
// shared by two kinds always finds the same one; a script is answered as 100000 + its index.
// -1 and ASSET_NONE when nothing has the name.
int32_t Asset_FindByName(const char* name, AssetKind* kind);
// The name of the asset of that index and kind (a script's without its "ovl_Script_" prefix; kinds
// 4 and 9 both name tile sets); null when the asset does not exist or the kind is not one above.
const char* Asset_GetName(int32_t index, int32_t kind);

// Finding assets by name, and calling builtins and scripts by their function index.
extern const std::span<const BuiltinFunctionRecord> Resource_AssetScriptBuiltins;
// Cache controls and queries that this platform answers with 0.
extern const std::span<const BuiltinFunctionRecord> Resource_ZeroResultBuiltins;
// Asset tags.
extern const std::span<const BuiltinFunctionRecord> Resource_TagBuiltins;

// Sprites: queries, changes, creation, saving and texture residency.
extern const std::span<const BuiltinFunctionRecord> Resource_SpriteBuiltins;
// Sprite playback speeds, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_SpriteSpeedBuiltins;

// Path queries and edits.
extern const std::span<const BuiltinFunctionRecord> Resource_PathBuiltins;

// Objects and rooms, in registration order.
extern const std::span<const BuiltinFunctionRecord> Resource_ObjectRoomBuiltins;
// The views and cameras of rooms, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_RoomViewBuiltins;
// Creating, editing and querying timelines.
extern const std::span<const BuiltinFunctionRecord> Resource_TimelineBuiltins;
// Font queries and fonts added from faces and sprites.
extern const std::span<const BuiltinFunctionRecord> Resource_FontBuiltins;

// Reading and changing sequences, their tracks and keyframes, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_SequenceBuiltins;
// Creating, finding, destroying and evaluating animation curves, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_AnimCurveBuiltins;

// Effect instances, their parameters and the layers that carry them, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_EffectBuiltins;
// Texture residency, texture groups and texture debug messages, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_TextureBuiltins;

// Creating sequences, tracks, keyframes and keys, and pointing a playing sequence's instance tracks
// elsewhere, which only version-2 games have.
extern const std::span<const BuiltinFunctionRecord> Resource_SequenceConstructionBuiltins;

// Registers every family of the module that the game's version has.
void Resource_RegisterBuiltins();
