/*
 * Finds assets by name or index across the asset kinds, and lets scripts call a function by its
 * number. One search table serves both directions: Asset_FindByName tries its rows in order, and
 * Asset_GetName picks the row of a given kind. Both script_execute forms end in Execute, which
 * tells builtins from scripts by number range and passes the remaining arguments on.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "audio/Sound.h"
#include "audio/Voice.h"

#include "core/datafile/GameData.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/RoomTable.h"
#include "core/services/AssetNames.h"
#include "simulation/paths/PathTable.h"
#include "core/services/Layers.h"
#include "core/timelines/TimeLineTable.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/fonts/FontTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr char kNoScript[] = "Trying to execute non-existing script.";

// The kinds an asset name can be found as, in the order they are tried; the first that knows the
// name wins. Each also names its assets by index. Kinds whose assets this runner does not load yet
// know no names.
struct AssetSearch {
    AssetKind kind;  // ASSET_BACKGROUND stands for ASSET_TILESET in version-2 games
    // A negative answer means the name is unknown and the search goes on to the next row.
    int32_t (*find)(const char* name);
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};
// Reordering the rows changes results: when an object and a sprite share a name, the object is
// found because its row comes first.
const AssetSearch kAssetSearches[] = {
    {ASSET_OBJECT, Object_FindByName, Object_Exists, Object_GetName},
    {ASSET_SPRITE, Sprite_Find, Sprite_Exists, Sprite_GetName},
    {ASSET_SOUND, Audio_FindSoundByName, Audio_Exists, Audio_GetName},
    {ASSET_BACKGROUND, Background_Find, Background_Exists, Background_GetName},
    {ASSET_PATH, Path_Find, Path_Exists, Path_GetName},
    {ASSET_FONT, Font_Find, Font_Exists, Font_GetName},
    {ASSET_TIMELINE, TimeLine_FindByName, TimeLine_Exists, TimeLine_GetName},
    {ASSET_SCRIPT, Script_FindWithPrefix, Script_Exists, Script_GetName},
    {ASSET_ROOM, Room_Find, Room_Exists, Room_GetName},
    {ASSET_SHADER, Shader_Find, Shader_Exists, Shader_GetName},
    {ASSET_SEQUENCE, Sequence_FindByName, Sequence_Exists, Sequence_GetName},
    {ASSET_ANIMCURVE, AnimCurve_Find, AnimCurve_Exists, AnimCurve_GetName},
    {ASSET_PARTICLE_SYSTEM, ParticleSystemAsset_Find, ParticleSystemAsset_Exists, ParticleSystemAsset_GetName},
};

// Tile sets are kind 9 in version-2 games and kind 4 (background) before.
AssetKind KindFound(AssetKind kind) {
    return kind == ASSET_BACKGROUND && g_GameData.version2 ? ASSET_TILESET : kind;
}

// Builtins are numbered from 0, scripts from 100000 (or, as Script_Exists allows, from 200000).
bool IsBuiltin(int32_t f) { return uint32_t(f) < uint32_t(CALLABLE_SCRIPT_BASE) && f < Builtin_Count(); }
// Script_Exists is asked with the base taken off: f = 100005 asks for script 5.
bool IsScript(int32_t f) { return f >= CALLABLE_SCRIPT_BASE && Script_Exists(f - CALLABLE_SCRIPT_BASE); }

// Calls builtin or script f with the arguments, which the callee borrows.
void Execute(RValue& result, TVObjectBase* self, TVObjectBase* other, int32_t f, int argc, RValue* args) {
    // A negative f is neither kind: as an unsigned number it lies above the script base, and
    // IsScript needs at least the base. It ends in the error below.
    if (IsBuiltin(f)) {
        const BuiltinFunctionRecord& builtin = Builtin_Table.records[f];
        // A count of -1 marks a variable number of arguments and passes for any argc, so such
        // builtins are never padded.
        if (builtin.argumentCount <= argc) return builtin.function(result, self, other, argc, args);
        // A builtin of a fixed count reads all of its arguments: those a script left out are undefined.
        std::vector<RValue> padded(static_cast<size_t>(builtin.argumentCount), Value_UndefinedConst);
        // A builtin of 3 arguments called with 1 reads the given value and two undefined ones. The
        // argc it receives stays 1, so it can still tell what was left out.
        std::copy(args, args + argc, padded.begin());
        builtin.function(result, self, other, argc, padded.data());
    } else if (IsScript(f)) {
        ScopedValue answer;
        Script_Run(f - CALLABLE_SCRIPT_BASE, self, other, argc, answer.get(), args);
        Value_Free(&result);
        // The answer is moved, not copied: result's old value is freed first, and the local is
        // then marked unset so that only result owns the value.
        result = *answer.get();
        Value_InitUnset(answer.get());
    } else {
        Error_Report(kNoScript);
    }
}

void asset_get_index(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    AssetKind kind;
    // The kind is required by the search but not used here; an unknown name answers -1.
    Value_SetReal(&result, Asset_FindByName(Value_GetArgString(args, 0), &kind));
}

void asset_get_type(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    AssetKind kind;
    Asset_FindByName(Value_GetArgString(args, 0), &kind);
    // The search always writes the kind, so an unknown name answers ASSET_NONE.
    Value_SetReal(&result, kind);
}

void script_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Script_Exists(Value_GetArgInt32(args, 0)) ? 1 : 0);
}

void script_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (JS_IsCallable(&args[0]) && Value_Kind(&args[0]) == VALUE_OBJECT) {
        const auto* method = static_cast<const CScriptRef*>(args[0].object);
        const CScript* script = method->script;
        // A method without a script record is looked up by its compiled function. If that finds
        // nothing either, the result is left as it came in.
        if (!script && method->compiledFunction) script = Script_FindByFunction(method->compiledFunction);
        if (script && script->name) Value_SetString(&result, script->name);
        return;
    }
    const int32_t f = Value_GetArgInt32(args, 0);
    // The ranges are tested from the outside in: -1 gives "<undefined>", 100000 and above asks the
    // script table, and a number from the builtin count up to 99999 gives "<unknown>".
    const char* name = f < 0                        ? "<undefined>"
                       : f >= CALLABLE_SCRIPT_BASE ? Script_GetName(f)
                       : f < Builtin_Count()       ? Builtin_Table.records[f].name
                                                   : "<unknown>";
    Value_SetString(&result, name);
}

void script_execute(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    // Without an argument there is nothing to say which function to call.
    if (argc < 1) {
        Error_Report(kNoScript);
        return;
    }
    // Argument 0 chose the function, so the callee sees the list shifted by one: its first
    // argument is this call's second.
    Execute(result, self, other, Value_GetArgInt32(args, 0), argc - 1, args + 1);
}

// Calls f with copies of a run of the array's items: from the offset, at most count of them.
void script_execute_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    const RefDynamicArrayOfRValue* array =
        argc >= 2 && Value_Kind(&args[1]) == VALUE_ARRAY ? args[1].array : nullptr;
    const RValue* items = array ? array->items : nullptr;
    int32_t n = array ? array->length : 0;
    if (argc >= 3) {
        const int32_t offset = Value_GetArgInt32(args, 2);
        // An offset equal to the length is allowed and leaves no items, so the function is called
        // without arguments.
        if (offset < 0 || offset > n) {
            Error_Report("array base offset %d is out of range 0..%d", offset, n);
            return;
        }
        // With 5 items, offset 2 and count 10, the pointer moves to the third item, n drops to 3,
        // and the clamp below holds the count at 3.
        if (items) items += offset;
        n -= offset;
    }
    // A negative count calls with no arguments rather than handing the callee a negative count.
    if (argc >= 4) n = std::clamp(Value_GetArgInt32(args, 3), 0, n);
    // Tested only after the offset, so a call with a non-array and offset 1 reports the range 0..0
    // instead. Past this point argc is at least 2, so argument 0 exists.
    if (!array) {
        Error_Report("script_execute_ext : argument 2 is not an array");
        return;
    }
    std::vector<RValue> copies(static_cast<size_t>(n));
    // The callee works on copies, so the values it was given do not depend on what it does to the
    // array.
    for (int32_t i = 0; i < n; ++i) Value_InitCopy(&copies[size_t(i)], &items[i]);
    Execute(result, self, other, Value_GetArgInt32(args, 0), n, copies.data());
    // Execute only lends the arguments, so the copies are released here, and marking them
    // undefined keeps the freed values from being used again.
    for (RValue& copy : copies) {
        Value_Free(&copy);
        copy.kind = VALUE_UNDEFINED;
    }
}

constexpr BuiltinFunctionRecord kAssetScriptBuiltins[] = {
    {"asset_get_index", asset_get_index, 1},
    {"asset_get_type", asset_get_type, 1},
    {"script_exists", script_exists, 1},
    {"script_get_name", script_get_name, 1},
    {"script_execute", script_execute, -1},
    {"script_execute_ext", script_execute_ext, -1},
};

// These names stay callable but all share one stub, whatever their arguments.
constexpr BuiltinFunctionRecord kZeroResultBuiltins[] = {
    {"sprite_set_cache_size", Builtin_StubZero, 2},
    {"sprite_set_cache_size_ext", Builtin_StubZero, 3},
    {"font_set_cache_size", Builtin_StubZero, 2},
    {"sprite_get_tpe", Builtin_StubZero, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_AssetScriptBuiltins{kAssetScriptBuiltins};
const std::span<const BuiltinFunctionRecord> Resource_ZeroResultBuiltins{kZeroResultBuiltins};

// Writes kind on both paths, so callers may pass an uninitialised variable, but never null.
int32_t Asset_FindByName(const char* name, AssetKind* kind) {
    for (const AssetSearch& search : kAssetSearches) {
        if (const int32_t index = search.find(name); index >= 0) {
            *kind = KindFound(search.kind);
            return index;
        }
    }
    *kind = ASSET_NONE;
    return -1;
}

const char* Asset_GetName(int32_t index, int32_t kind) {
    // Undoes KindFound: the table has a row for ASSET_BACKGROUND only, and tile sets share it.
    if (kind == ASSET_TILESET) kind = ASSET_BACKGROUND;
    for (const AssetSearch& search : kAssetSearches) {
        // The existence test guards the name lookup, so an index with no asset gives null, which
        // tag_get_assets uses to leave assets out.
        if (search.kind == kind) return search.exists(index) ? search.name(index) : nullptr;
    }
    return nullptr;
}
