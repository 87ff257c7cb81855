/*
 * Lets scripts add, remove, test, clear and list the tags of assets, and find assets by tag.
 * ReadAsset and ReadTags turn the arguments into an index with its kind and a list of texts, and
 * TagManager does the work. An empty optional from either means that the builtin keeps the default
 * it set at its start: false for the operations, an empty array for the queries.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/tags/TagManager.h"
#include "functions/BuiltinResults.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <optional>
#include <vector>

namespace {

// How one builtin of the family names itself and what it reports.
struct TagBuiltin {
    // Used in ReadTags' console lines; the two texts below go to the error report instead.
    const char* name;
    const char* wrongCount;
    const char* missingKind;
};

// These constants are passed to AssetTags as template arguments by reference, which requires
// objects with static storage, so they cannot become locals.
constexpr TagBuiltin kAdd{"asset_add_tags", "asset_add_tags() - wrong number of arguments",
                          "asset_add_tags() - asset type argument is required"};
constexpr TagBuiltin kRemove{"asset_remove_tags", "asset_remove_tags() - wrong number of arguments",
                             "asset_remove_tags() - asset type argument is required"};
constexpr TagBuiltin kHasAll{"asset_has_tags", "asset_has_tag() - wrong number of arguments",
                             "asset_has_tag() - asset type argument is required"};
constexpr TagBuiltin kHasAny{"asset_has_any_tag", "asset_has_any_tag() - wrong number of arguments",
                             "asset_has_any_tag() - asset type argument is required"};
constexpr TagBuiltin kClear{"asset_clear_tags", "asset_clear_tags() - wrong number of arguments",
                            "asset_clear_tags() - asset type argument is required"};
constexpr TagBuiltin kGet{"asset_get_tags", "asset_get_tags() - wrong number of arguments",
                          "asset_get_tags() - asset type argument is required"};

struct Asset {
    int32_t index;
    int32_t kind;
};

// The asset of argument 0: a name, or an index whose kind is the argument at kindPosition. Empty
// (with the builtin's report) when that argument is missing.
std::optional<Asset> ReadAsset(const RValue* args, int argc, int kindPosition, const TagBuiltin& builtin) {
    // A name settles the kind by itself, so a kind argument given as well is ignored. An unknown
    // name is not reported here: it goes on as index -1 with ASSET_NONE.
    if (Value_Kind(&args[0]) == VALUE_STRING) {
        AssetKind kind;
        const int32_t index = Asset_FindByName(Value_GetArgString(args, 0), &kind);
        return Asset{index, kind};
    }
    // For asset_clear_tags the position is 1, so a lone index (argc 1) is reported, while a lone
    // name has already returned above.
    if (argc <= kindPosition) {
        Error_ReportText(builtin.missingKind);
        return std::nullopt;
    }
    return Asset{Value_GetArgInt32(args, 0), Value_GetArgInt32(args, kindPosition)};
}

// The tags of the argument: a string, or the strings of an array (other items are skipped). Empty
// when the builtin is to answer its default: for other kinds (logged), an array without storage
// (logged) and an empty array.
std::optional<std::vector<const char*>> ReadTags(const RValue* args, int position, const char* builtin) {
    const RValue& arg = args[position];
    // The list holds pointers, not copies of the texts, so it must be used while the arguments are
    // still alive.
    if (Value_Kind(&arg) == VALUE_STRING) return std::vector<const char*>{Value_GetArgString(args, position)};
    if (Value_Kind(&arg) != VALUE_ARRAY) {
        // Positions count from 0 in the code but from 1 in the message.
        g_DebugConsole->Output("%s: parameter %d should be string or array of strings\n", builtin, position + 1);
        return std::nullopt;
    }
    const RefDynamicArrayOfRValue* array = arg.array;
    // Missing storage matters only when the length is above 0; an empty array without it falls to
    // the silent return below.
    if (!array || (array->length > 0 && !array->items)) {
        g_DebugConsole->Output("%s: array parameter %d invalid\n", builtin, position + 1);
        return std::nullopt;
    }
    if (array->length <= 0) return std::nullopt;
    std::vector<const char*> tags;
    for (int32_t i = 0; i < array->length; ++i) {
        if (Value_Kind(&array->items[i]) == VALUE_STRING) tags.push_back(Value_GetArgString(array->items, i));
    }
    // An array of numbers only gives an empty list rather than no list, so the operation still
    // runs, with no tags; an array of length 0 never gets that far.
    return tags;
}

void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

using TagOperation = bool (*)(int32_t kind, int32_t index, std::span<const char* const> tags);
// This and HasAny fix the last argument of TagManager_HasTags, all tags or any of them, so that
// both fit the TagOperation signature the template needs.
bool HasAll(int32_t kind, int32_t index, std::span<const char* const> tags) {
    return TagManager_HasTags(kind, index, tags, true);
}
bool HasAny(int32_t kind, int32_t index, std::span<const char* const> tags) {
    return TagManager_HasTags(kind, index, tags, false);
}

// asset_add_tags, asset_remove_tags, asset_has_tags and asset_has_any_tag: (asset, tags, kind
// when the asset is an index), answering false by default.
template <const TagBuiltin& kBuiltin, TagOperation kOperation>
void AssetTags(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Set before any check, so each early return below answers false.
    SetTruth(result, false);
    if (argc != 2 && argc != 3) {
        Error_ReportText(kBuiltin.wrongCount);
        return;
    }
    // The kind is the third argument, after the tags, so an index needs all three arguments while
    // a name needs two.
    const std::optional<Asset> asset = ReadAsset(args, argc, 2, kBuiltin);
    if (!asset) return;
    const std::optional<std::vector<const char*>> tags = ReadTags(args, 1, kBuiltin.name);
    if (tags) SetTruth(result, kOperation(asset->kind, asset->index, *tags));
}

void asset_clear_tags(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    SetTruth(result, false);
    if (argc != 1 && argc != 2) {
        Error_ReportText(kClear.wrongCount);
        return;
    }
    if (const std::optional<Asset> asset = ReadAsset(args, argc, 1, kClear))
        SetTruth(result, TagManager_ClearTags(asset->kind, asset->index));
}

// Fills the result with copies of the texts.
void SetTexts(RValue& result, const std::vector<const char*>& texts) {
    // The array is made at its final size and its items are then filled in place, so the count
    // must match the texts.
    RValue* items = Result_NewArray(result, int32_t(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) Result_InitText(&items[i], texts[i]);
}

void asset_get_tags(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The script gets an array even when a check below fails; on success SetTexts replaces it.
    Result_NewArray(result, 0);
    if (argc != 1 && argc != 2) {
        Error_ReportText(kGet.wrongCount);
        return;
    }
    if (const std::optional<Asset> asset = ReadAsset(args, argc, 1, kGet))
        SetTexts(result, TagManager_GetTags(asset->kind, asset->index));
}

void tag_get_asset_ids(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Result_NewArray(result, 0);
    if (argc != 2) {
        Error_Report("tag_get_asset_ids() - wrong number of arguments");
        return;
    }
    const std::optional<std::vector<const char*>> tags = ReadTags(args, 0, "tag_get_asset_ids");
    if (!tags) return;
    // The second argument limits the search to one kind of asset, where tag_get_assets passes -1.
    const std::vector<TaggedAsset> assets = TagManager_FindAssets(*tags, Value_GetArgInt32(args, 1));
    RValue* items = Result_NewArray(result, int32_t(assets.size()));
    // Only the index is kept, which is enough because the caller named the kind.
    for (size_t i = 0; i < assets.size(); ++i) Value_SetReal(&items[i], assets[i].index);
}

// The names of the assets that have one of the tags; assets without a name are left out.
void tag_get_assets(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Result_NewArray(result, 0);
    if (argc != 1) {
        Error_Report("tag_get_assets() - wrong number of arguments");
        return;
    }
    const std::optional<std::vector<const char*>> tags = ReadTags(args, 0, "tag_get_assets");
    if (!tags) return;
    std::vector<const char*> names;
    // Assets of different kinds can share an index, so the kind found with each one is needed to
    // get its name.
    for (const TaggedAsset& asset : TagManager_FindAssets(*tags, -1)) {
        if (const char* name = Asset_GetName(asset.index, asset.kind)) names.push_back(name);
    }
    SetTexts(result, names);
}

// The counts are the fewest arguments that can be valid: 2 for asset_add_tags, whose third is
// needed only when the asset is an index. The upper limit is checked in the functions themselves.
constexpr BuiltinFunctionRecord kTagBuiltins[] = {
    {"asset_add_tags", AssetTags<kAdd, TagManager_AddTags>, 2},
    {"asset_remove_tags", AssetTags<kRemove, TagManager_RemoveTags>, 2},
    {"asset_has_tags", AssetTags<kHasAll, HasAll>, 2},
    {"asset_has_any_tag", AssetTags<kHasAny, HasAny>, 2},
    {"asset_clear_tags", asset_clear_tags, 1},
    {"asset_get_tags", asset_get_tags, 1},
    {"tag_get_asset_ids", tag_get_asset_ids, 2},
    {"tag_get_assets", tag_get_assets, 1},
};

}  // namespace

// The span only refers to the table, which has static storage and so lasts as long as the program.
const std::span<const BuiltinFunctionRecord> Resource_TagBuiltins{kTagBuiltins};
