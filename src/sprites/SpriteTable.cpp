#include "sprites/SpriteTable.h"

#include "sprites/SkeletonInstance.h"

#include "sprites/Sprite.h"
#include "graphics/textures/TextureLoadManager.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/containers/HashMap.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstdio>
#include <vector>

namespace {

// One slot: the sprite and its name (a memory-manager string owned by the table).
struct SpriteSlot {
    CSprite* sprite = nullptr;
    char* name = nullptr;
};

// Names are told apart by their 31-bit hashes alone, so a lookup never compares texts; two names
// whose hashes agree are one key.
struct SpriteNameTraits {
    static uint32_t Hash(const char* key) { return Hash_CString(key); }
    static bool Equals(const char*, const char*) { return true; }
};
using SpriteNameMap = HashMap<const char*, int, SpriteNameTraits>;

// Owned by this module, main thread only.
std::vector<SpriteSlot> s_slots;
SpriteNameMap* s_names = nullptr;

constexpr int32_t kNameMapCapacity = 128;

void FreeSlots() {
    for (SpriteSlot& slot : s_slots) {
        delete slot.sprite;
        MemoryManager_Free(slot.name);
    }
    s_slots.clear();
    delete s_names;
    s_names = nullptr;
}

}  // namespace

void Sprite_Init() {
    FreeSlots();
    s_names = new SpriteNameMap(kNameMapCapacity);
}

bool Sprite_Load(GameDataChunk& chunk, bool format2) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    if (file.Failed()) return false;
    Sprite_Init();
    s_slots.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) continue;
        auto* sprite = new CSprite;
        s_slots[i].sprite = sprite;
        if (!sprite->LoadFromChunk(file, record, format2)) return false;
        const char* name = file.String(file.U32(record));
        if (file.Failed()) return false;
        s_slots[i].name = MemoryManager_StrDup(name ? name : "", __FILE__, __LINE__);
        s_names->Insert(s_slots[i].name, int32_t(i));
        sprite->index = int32_t(i);
        sprite->name = s_slots[i].name;
    }
    return true;
}

void Sprite_InitTextures() {
    for (SpriteSlot& slot : s_slots) {
        if (!slot.sprite) continue;
        slot.sprite->CreateTextures();
        slot.sprite->BuildPageEntries();
    }
}

void Sprite_Free() {
    for (SpriteSlot& slot : s_slots) {
        if (slot.sprite) slot.sprite->FreeTextures();
    }
    FreeSlots();
}

int32_t Sprite_AddEmpty() {
    if (!s_names) s_names = new SpriteNameMap(kNameMapCapacity);
    const auto index = int32_t(s_slots.size());
    char name[32];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    SpriteSlot slot;
    slot.sprite = new CSprite;
    slot.name = MemoryManager_StrDup(name, __FILE__, __LINE__);
    slot.sprite->index = index;
    slot.sprite->name = slot.name;
    s_slots.push_back(slot);
    s_names->Insert(slot.name, index);
    return index;
}

namespace {
SpriteChangeListener s_changeListener = nullptr;
}  // namespace

void Sprite_SetChangeListener(SpriteChangeListener listener) { s_changeListener = listener; }

void Sprite_NotifyChanged(int32_t sprite) {
    if (s_changeListener) s_changeListener(sprite);
}

void Sprite_GiveBackSlot(int32_t index) {
    if (index < 0 || size_t(index) + 1 != s_slots.size()) return;
    Sprite_Delete(index);
    s_slots.pop_back();
}

bool Sprite_Delete(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) return false;
    // An image still loading for the sprite ends as cancelled instead of building into nothing.
    if (g_TextureLoadManager) g_TextureLoadManager->CancelSpriteRequests(index);
    SpriteSlot& slot = s_slots[size_t(index)];
    delete sprite;
    slot.sprite = nullptr;
    // The map may hold the name under a later sprite of the same hash; only this slot's entry goes.
    const auto* entry = s_names ? s_names->Find(slot.name) : nullptr;
    if (entry && entry->value == index) s_names->Delete(slot.name);
    MemoryManager_Free(slot.name);
    slot.name = nullptr;
    return true;
}

CSprite* Sprite_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_slots.size() ? s_slots[size_t(index)].sprite : nullptr;
}

bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

int32_t Sprite_Find(const char* name) {
    if (!s_names || !name) return -1;
    const auto* found = s_names->Find(name);
    return found ? found->value : -1;
}

// The slot keeps the name: a sprite that is cleared and refilled loses its own pointer to it.
const char* Sprite_GetName(int32_t index) {
    if (!Sprite_Get(index)) return "<undefined>";
    const char* name = s_slots[size_t(index)].name;
    return name ? name : "<undefined>";
}

int32_t Sprite_Count() {
    int32_t count = 0;
    for (const SpriteSlot& slot : s_slots) count += slot.sprite ? 1 : 0;
    return count;
}

int32_t Sprite_GetFrameCount(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) return 0;
    return sprite->type == SPRITE_TYPE_SKELETON ? Skeleton_FirstAnimationFrames(*sprite) : sprite->frameCount;
}
