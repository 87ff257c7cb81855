/*
 * Implements the builtins that query, prefetch, flush, load and unload textures, singly or by
 * texture group. Arguments are first resolved to a texture index or a group; the work then goes to
 * the residency functions, the group functions or g_TextureLoadManager. Apart from
 * texture_is_ready, the builtins set their result to -1 at the start and overwrite it when they
 * have something better to answer, so an early return needs no cleanup. The manager may be null
 * and is tested before use. The table at the end binds the names to the functions and is exposed
 * as a span.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/startup/RunnerSettings.h"
#include "debug/overlay/DebugOverlay.h"
#include "functions/BuiltinResults.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/textures/TextureDebug.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TextureResidency.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"
#include "sprites/SpriteTable.h"

#include <vector>

namespace {

// A string argument names a texture group; anything else is a texture index.
bool NamesGroup(const RValue* args) { return Value_Kind(&args[0]) == VALUE_STRING; }

// The group the argument names, its index written; null after logging "<builtin>(): Texture group
// <name> not found" when none has the name.
TextureGroup* NamedGroup(const RValue* args, const char* builtin, int32_t* index) {
    const char* name = Value_GetArgString(args, 0);
    // The index is written through the caller's pointer, because later calls such as
    // TextureGroup_UpdateStatus take the index and not the group.
    TextureGroup* group = TextureGroup_FindByName(name, index);
    if (!group) g_DebugConsole->Output("%s(): Texture group %s not found\n", builtin, name ? name : "");
    return group;
}

// For a group, the answer is true when no texture in its list fails the test, so a group with an
// empty list counts as ready. An unknown name leaves the answer false.
void texture_is_ready(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    bool ready = false;
    if (!NamesGroup(args)) {
        ready = Texture_IsReady(Value_GetArgInt32(args, 0));
    } else if (int32_t index = -1; const TextureGroup* group = NamedGroup(args, "texture_is_ready", &index)) {
        ready = true;
        // Once one texture is not ready, the && skips the query for the rest, though the loop
        // still runs to its end.
        for (int32_t texture : group->textures) ready = ready && Texture_IsReady(texture);
    }
    Value_SetBool(&result, ready);
}

// The result stays -1 whatever happens, so a caller learns about the outcome through
// texture_is_ready or the group's status.
void texture_prefetch(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    if (!NamesGroup(args)) {
        // The prefetch answers the group whose status needs refreshing; a negative answer means
        // there is none to update.
        const int32_t group = Texture_Prefetch(Value_GetArgInt32(args, 0));
        if (group >= 0) TextureGroup_UpdateStatus(group);
    } else if (int32_t index = -1; const TextureGroup* group = NamedGroup(args, "texture_prefetch", &index)) {
        for (int32_t texture : group->textures) Texture_Prefetch(texture);
        // Updated once after the loop, so the status reflects the requests for the whole group.
        TextureGroup_UpdateStatus(index);
    }
}

// Pending requests are cancelled first, so that none makes a texture resident again afterwards;
// the batch may still hold vertices that draw from the textures.
void texture_flush(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    GR_VertexBuilder_Flush();
    if (!NamesGroup(args)) {
        const int32_t texture = Value_GetArgInt32(args, 0);
        // Without a manager there is nothing to cancel, but the eviction below still takes place.
        if (g_TextureLoadManager) g_TextureLoadManager->CancelTextureRequests(texture, true);
        Texture_Evict(texture);
    } else if (int32_t index = -1; const TextureGroup* group = NamedGroup(args, "texture_flush", &index)) {
        if (g_TextureLoadManager) g_TextureLoadManager->CancelGroupRequests(index, true);
        for (int32_t texture : group->textures) Texture_Evict(texture);
    }
}

// The lists of a group, each an array in the group's order; an empty one for a name no group has.
enum class GroupList { Textures, Sprites, Fonts, TileSets };

// Textures are already a vector and are copied as they are. The other three kinds are a count with
// a list, read entry by entry through TextureGroup_ListEntry; a count of 0 gives an empty vector.
template <GroupList kList>
std::vector<int32_t> ListOf(const TextureGroup& group) {
    if constexpr (kList == GroupList::Textures) return group.textures;
    const auto [count, list] = kList == GroupList::Sprites ? std::pair{group.spriteCount, group.sprites}
                               : kList == GroupList::Fonts ? std::pair{group.fontCount, group.fonts}
                                                           : std::pair{group.tilesetCount, group.tilesets};
    std::vector<int32_t> entries;
    for (int32_t i = 0; i < count; ++i) entries.push_back(TextureGroup_ListEntry(list, i));
    return entries;
}

// One body serves four builtins. The list kind and the error text are template arguments, so each
// instantiation has the plain signature that the table stores.
template <GroupList kList, const char* kCountText>
void GroupListBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    // A wrong argument count reports the text and leaves -1 as the result, which differs from the
    // empty array given for an unknown name.
    if (argc != 1) {
        Error_ReportText(kCountText);
        return;
    }
    // No index is needed here, hence the null. The lookup is made directly and not through
    // NamedGroup, so an unknown name is not logged.
    const TextureGroup* group = TextureGroup_FindByName(Value_GetArgString(args, 0), nullptr);
    const std::vector<int32_t> entries = group ? ListOf<kList>(*group) : std::vector<int32_t>{};
    // The new array replaces the -1 set above, and its items are then filled in place. With no
    // entries the loop does not touch the pointer.
    RValue* items = Result_NewArray(result, int32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) Value_SetReal(&items[i], entries[i]);
}

// Named arrays with static storage, because a string literal cannot itself be a template argument.
constexpr char kTexturesCount[] = "texturegroup_get_textures() - needs the name of the texture group";
constexpr char kSpritesCount[] = "texturegroup_get_sprites() - needs the name of the texture group";
constexpr char kFontsCount[] = "texturegroup_get_fonts() - needs the name of the texture group";
constexpr char kTileSetsCount[] = "texturegroup_get_tilesets() - needs the name of the texture group";

// The group a string argument names for the load, unload and status builtins: a non-string is
// silently no group; a name no group has is logged.
TextureGroup* GroupArgument(const RValue* args, const char* builtin, int32_t* index) {
    return NamesGroup(args) ? NamedGroup(args, builtin, index) : nullptr;
}

// 0 only when a synchronous load ended with the group loaded (and fetched, when asked).
void texturegroup_load(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    int32_t index = -1;
    // The count is tested before args[0] is read, since this builtin is registered with -1 and
    // checks its own arguments. The group is looked up before the manager is tested, so an unknown
    // name is logged even without a manager.
    if (argc < 1 || !GroupArgument(args, "texturegroup_load", &index) || !g_TextureLoadManager) return;
    // Fetching is on unless the second argument says otherwise: a call with the name alone passes
    // true.
    const bool prefetch = argc < 2 || Value_GetArgBool(args, 1);
    if (g_TextureLoadManager->LoadGroup(index, prefetch, g_TextureLoadManager->async)) Value_SetReal(&result, 0);
}

void texturegroup_unload(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    int32_t index = -1;
    if (!GroupArgument(args, "texturegroup_unload", &index) || !g_TextureLoadManager) return;
    if (g_TextureLoadManager->UnloadGroup(index)) Value_SetReal(&result, 0);
}

void texturegroup_get_status(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    int32_t index = -1;
    // The -1 remains when the argument names no group; otherwise the group's own status replaces
    // it.
    if (GroupArgument(args, "texturegroup_get_status", &index)) Value_SetReal(&result, TextureGroup_GetStatus(index));
}

// Each argument optional, in order: explicit loading, the debug display, the fallback sprite.
void texturegroup_set_mode(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!g_TextureLoadManager) return;
    // The argument asks for explicit loading while the manager stores the opposite, so true sets
    // implicit to false.
    if (argc > 0) g_TextureLoadManager->implicit = !Value_GetArgBool(args, 0);
    if (argc > 1) {
        const bool debug = Value_GetArgBool(args, 1);
        g_TextureLoadManager->debugDisplay = debug;
        uint32_t& flags = g_RunnerSettings.debugOverlayFlags;
        // Switching on sets the texture group bit and the overlay's own bit together. Switching
        // off clears the group bit alone and leaves kOverlayOn as it was, so other parts of the
        // overlay are not affected.
        flags = debug ? flags | kOverlayTextureGroups | kOverlayOn : flags & ~kOverlayTextureGroups;
    }
    if (argc > 2) {
        int32_t sprite = Value_GetArgInt32(args, 2);
        // A sprite that does not exist is replaced by -1, the default, before it is stored, so the
        // manager does not receive the bad index from here.
        if (!Sprite_Exists(sprite)) {
            g_DebugConsole->Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n", sprite);
            sprite = -1;
        }
        g_TextureLoadManager->fallbackSprite = sprite;
    }
}

void texture_debug_messages(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    g_TextureDebugLevel = Value_GetArgInt32(args, 0);
}

// The last field is the argument count. The two entries with -1 take optional arguments and test
// argc themselves; the others are registered with 1, and those that ignore argc read args[0] on
// the strength of it.
constexpr BuiltinFunctionRecord kTextureBuiltins[] = {
    {"texture_is_ready", texture_is_ready, 1},
    {"texture_prefetch", texture_prefetch, 1},
    {"texture_flush", texture_flush, 1},
    {"texturegroup_get_textures", GroupListBuiltin<GroupList::Textures, kTexturesCount>, 1},
    {"texturegroup_get_sprites", GroupListBuiltin<GroupList::Sprites, kSpritesCount>, 1},
    {"texturegroup_get_fonts", GroupListBuiltin<GroupList::Fonts, kFontsCount>, 1},
    {"texturegroup_get_tilesets", GroupListBuiltin<GroupList::TileSets, kTileSetsCount>, 1},
    {"texturegroup_load", texturegroup_load, -1},
    {"texturegroup_unload", texturegroup_unload, 1},
    {"texturegroup_get_status", texturegroup_get_status, 1},
    {"texturegroup_set_mode", texturegroup_set_mode, -1},
    {"texture_debug_messages", texture_debug_messages, 1},
};

}  // namespace

// The span refers to the table and does not copy it; the table has static storage, so the view
// stays valid while the program runs.
const std::span<const BuiltinFunctionRecord> Resource_TextureBuiltins{kTextureBuiltins};
