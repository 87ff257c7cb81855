#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct GameDataChunk;

// Asset tags: one store of known tag texts, and per asset the list of its tags. Assets are keyed
// by kind (an AssetKind) and index; tags are case-sensitive texts, matched by their canonical
// pointer, the one the store holds. Tags of the data file point into it; tags added at run time
// are copies that live until the store is emptied. Main thread only.

// An empty store, replacing any other: a game without a "TAGS" chunk has untagged assets.
void TagManager_Init();
// The "TAGS" chunk: a version (1), the offsets of the tag texts, then the offsets of the asset
// entries {key, tag count, tag text offsets}. Another version is logged and tags nothing. False
// (with the view failed) for offsets or counts outside the file, a text without its end, or an
// asset tag that is not one of the chunk's tag texts.
bool TagManager_Load(GameDataChunk& chunk);
// Frees the store (shutdown).
void TagManager_Free();

// Adds the tags, creating unknown ones; true when the asset gained one. Empty texts are no tags.
bool TagManager_AddTags(int32_t kind, int32_t index, std::span<const char* const> tags);
// True when the asset lost one of the tags. The last tag of the list takes the place of each
// removed one.
bool TagManager_RemoveTags(int32_t kind, int32_t index, std::span<const char* const> tags);
// With all: whether the asset has every tag; else whether it has one of them. False for an asset
// without a list; a list and no tags at all answer all.
bool TagManager_HasTags(int32_t kind, int32_t index, std::span<const char* const> tags, bool all);
// Empties the asset's list, which stays for the next tags; false when it had none.
bool TagManager_ClearTags(int32_t kind, int32_t index);
// The asset's tags in list order.
std::vector<const char*> TagManager_GetTags(int32_t kind, int32_t index);

struct TaggedAsset {
    int32_t kind;
    int32_t index;
};
// The assets that have at least one of the tags, of that kind (-1 for any), in the store's order.
std::vector<TaggedAsset> TagManager_FindAssets(std::span<const char* const> tags, int32_t kind);
