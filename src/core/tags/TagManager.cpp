/*
 * Keeps the tags of assets as lists of shared pointers, one pointer for each distinct text.
 * Canonicalise and TakeChunkText turn a text into its stored pointer, after which the lists are
 * searched by comparing addresses. TagManager_Load fills the store without copying texts,
 * TagManager_AddTags copies new ones, and the queries and removals add none. Replacing or freeing
 * the store frees its lists and copies, so pointers from TagManager_GetTags must not be kept past
 * that.
 */
#include "core/tags/TagManager.h"

#include "runtime/containers/GameDataView.h"
#include "runtime/containers/HashMap.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace {

constexpr int32_t kInitialCapacity = 128;
constexpr uint32_t kTagsVersion = 1;
// An asset key holds the kind in its top 8 bits and the index in the low 24.
constexpr uint32_t kIndexMask = 0xFFFFFF;
constexpr int kKindShift = 24;

// The tags of one asset, each canonical pointer once.
using AssetTagList = std::vector<const char*>;

struct TagStore {
    HashMap<const char*, const char*> tags{kInitialCapacity};
    HashMap<int, AssetTagList*> assets{kInitialCapacity};
    std::vector<char*> copies;  // tags added at run time

    TagStore() = default;
    TagStore(const TagStore&) = delete;
    TagStore& operator=(const TagStore&) = delete;
    ~TagStore() {
        assets.ForEach([](HashMapElement<int, AssetTagList*>& element) { delete element.value; });
        for (char* copy : copies) MemoryManager_Free(copy);
    }
};

std::unique_ptr<TagStore> s_store;

// Made on demand, so calls before TagManager_Init or after TagManager_Free work on an empty store.
TagStore& Store() {
    if (!s_store) s_store = std::make_unique<TagStore>();
    return *s_store;
}

// Kind 2 and index 5 give 0x02000005. An index of -1 would be masked to 0xFFFFFF, so the public
// calls that take an index reject negative ones first; an index must fit in 24 bits to have a key
// of its own.
int KeyOf(int32_t kind, int32_t index) {
    return int(uint32_t(kind) << kKindShift | (uint32_t(index) & kIndexMask));
}

AssetTagList* FindList(int32_t kind, int32_t index) {
    const auto* element = Store().assets.Find(KeyOf(kind, index));
    return element ? element->value : nullptr;
}

bool Holds(const AssetTagList& list, const char* tag) { return std::find(list.begin(), list.end(), tag) != list.end(); }

// The canonical pointers of the tags that the store knows, in the given order. When adding, an
// unknown non-empty text becomes a tag of its own; otherwise unknown texts are dropped.
std::vector<const char*> Canonicalise(std::span<const char* const> tags, bool adding) {
    TagStore& store = Store();
    // Repeated texts give repeated pointers. TagManager_HasTags relies on this: a result shorter
    // than the input then means an unknown text.
    std::vector<const char*> canonical;
    for (const char* text : tags) {
        if (const auto* known = store.tags.Find(text)) {
            canonical.push_back(known->value);
        } else if (adding && *text) {
            char* copy = MemoryManager_StrDup(text, __FILE__, __LINE__);
            store.copies.push_back(copy);
            // The copy serves as the key as well, because the caller's text need not outlive the
            // call.
            store.tags.Insert(copy, copy);
            canonical.push_back(copy);
        }
    }
    return canonical;
}

// The canonical form of a text of the chunk: the first of equal texts that the store took.
const char* TakeChunkText(const char* text) {
    HashMap<const char*, const char*>& tags = Store().tags;
    if (const auto* known = tags.Find(text)) return known->value;
    // Stored without a copy, so the data file must stay in memory as long as the store does.
    tags.Insert(text, text);
    return text;
}

bool Damaged(GameDataView& file) {
    file.Fail();
    return false;
}

}  // namespace

void TagManager_Init() { s_store = std::make_unique<TagStore>(); }

void TagManager_Free() { s_store.reset(); }

bool TagManager_Load(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    TagManager_Init();
    const uint32_t version = chunk.U32(0);
    if (file.Failed()) return false;
    if (version != kTagsVersion) {
        g_DebugConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", int32_t(version), int32_t(kTagsVersion));
        return true;
    }
    const uint32_t textCount = chunk.TableCount(4);
    // With 3 texts the asset table starts at 8 + 12 = 20, where its count lies, and its offsets
    // follow from 24. The 64-bit sum keeps a large count from wrapping.
    const uint64_t assetTable = 8 + uint64_t(textCount) * 4;
    const uint32_t assetCount = chunk.TableCount(assetTable);
    if (file.Failed()) return false;

    // An asset names its tags by the offsets of the chunk's tag texts.
    std::unordered_map<uint32_t, const char*> textAt;
    for (uint32_t i = 0; i < textCount; ++i) {
        const uint32_t offset = chunk.U32(8 + uint64_t(i) * 4);
        const char* text = file.String(offset);
        if (!text) return Damaged(file);
        textAt[offset] = TakeChunkText(text);
    }
    // Which asset entry took a tag last, so that each list holds a tag once.
    std::unordered_map<const char*, uint32_t> lastEntry;
    HashMap<int, AssetTagList*>& assets = Store().assets;
    for (uint32_t a = 0; a < assetCount; ++a) {
        const uint32_t entry = chunk.U32(assetTable + 4 + uint64_t(a) * 4);
        const int key = int(file.U32(entry));
        const uint32_t count = file.U32(uint64_t(entry) + 4);
        // The whole entry is checked before its count sizes the list, so a damaged count cannot
        // ask for a huge reserve. Lists taken before a failure stay in the store.
        if (file.Failed() || !file.Require(uint64_t(entry) + 8, uint64_t(count) * 4)) return Damaged(file);
        auto list = std::make_unique<AssetTagList>();
        list->reserve(count);
        for (uint32_t j = 0; j < count; ++j) {
            const auto found = textAt.find(file.U32(uint64_t(entry) + 8 + uint64_t(j) * 4));
            if (found == textAt.end()) return Damaged(file);
            // One map serves the whole table without clearing: an entry listing x, y, x finds x
            // already marked with its own number the third time and skips it. Two offsets with
            // equal texts count as one tag, since both lead to the same pointer.
            auto [seen, first] = lastEntry.try_emplace(found->second, a);
            if (!first && seen->second == a) continue;
            seen->second = a;
            list->push_back(found->second);
        }
        // A key given twice keeps the later list.
        if (auto* element = assets.Find(key)) {
            delete element->value;
            element->value = list.release();
        } else {
            assets.Insert(key, list.release());
        }
    }
    return true;
}

bool TagManager_AddTags(int32_t kind, int32_t index, std::span<const char* const> tags) {
    if (index < 0) return false;
    AssetTagList* list = FindList(kind, index);
    if (!list) {
        // The list is made even when no tag ends up in it, as with a single empty text.
        list = new AssetTagList();
        Store().assets.Insert(KeyOf(kind, index), list);
    }
    const std::vector<const char*> canonical = Canonicalise(tags, true);
    const size_t before = list->size();
    list->reserve(before + canonical.size());
    for (const char* tag : canonical) {
        // Checked against the growing list, so a tag given twice is added once.
        if (!Holds(*list, tag)) list->push_back(tag);
    }
    return list->size() > before;
}

bool TagManager_RemoveTags(int32_t kind, int32_t index, std::span<const char* const> tags) {
    AssetTagList* list = index >= 0 ? FindList(kind, index) : nullptr;
    if (!list) return false;
    bool removed = false;
    for (const char* tag : Canonicalise(tags, false)) {
        // Removing b from a, b, c, d leaves a, d, c. A tag repeated in the request is not found
        // the second time and is passed over.
        const auto at = std::find(list->begin(), list->end(), tag);
        if (at == list->end()) continue;
        *at = list->back();
        list->pop_back();
        removed = true;
    }
    return removed;
}

bool TagManager_HasTags(int32_t kind, int32_t index, std::span<const char* const> tags, bool all) {
    const AssetTagList* list = index >= 0 ? FindList(kind, index) : nullptr;
    if (!list) return false;
    const std::vector<const char*> canonical = Canonicalise(tags, false);
    // A tag that the store does not know cannot be on the asset.
    if (all && canonical.size() < tags.size()) return false;
    for (const char* tag : canonical) {
        // With all set, the first missing tag answers false; without it, the first tag held
        // answers true. When no tag decides, the answer is all itself.
        if (Holds(*list, tag) != all) return !all;
    }
    return all;
}

bool TagManager_ClearTags(int32_t kind, int32_t index) {
    AssetTagList* list = index >= 0 ? FindList(kind, index) : nullptr;
    if (!list) return false;
    list->clear();
    return true;
}

std::vector<const char*> TagManager_GetTags(int32_t kind, int32_t index) {
    const AssetTagList* list = index >= 0 ? FindList(kind, index) : nullptr;
    return list ? *list : std::vector<const char*>();
}

std::vector<TaggedAsset> TagManager_FindAssets(std::span<const char* const> tags, int32_t kind) {
    std::vector<TaggedAsset> found;
    const std::vector<const char*> canonical = Canonicalise(tags, false);
    if (canonical.empty()) return found;
    Store().assets.ForEach([&](HashMapElement<int, AssetTagList*>& element) {
        // The unsigned shift gives 0 to 255, so -1 cannot clash with a stored kind.
        const int32_t assetKind = int32_t(uint32_t(element.key) >> kKindShift);
        if (kind != -1 && assetKind != kind) return;
        const bool matches = std::any_of(canonical.begin(), canonical.end(),
                                         [&](const char* tag) { return Holds(*element.value, tag); });
        if (matches) found.push_back({assetKind, int32_t(uint32_t(element.key) & kIndexMask)});
    });
    return found;
}
