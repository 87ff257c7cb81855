/*
 * Keeps the table of texture groups read from the data file and answers what state a group is in.
 * Loading fills the table with page numbers; a later mapping step turns them into texture indices
 * and stamps the textures with their group, and the status and texture lookups rely on that having
 * happened. The status flags are a cached summary that follows the textures only when recomputed,
 * so code that loads or frees a texture has to ask for it. Names and asset lists point into the
 * data file image, which must outlive the table.
 */
#include "graphics/textures/TextureGroups.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/drawing/DebugDraw.h"
#include "graphics/fonts/EmbeddedFontData.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/containers/GameDataView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kVersion = 1;
constexpr uint32_t kRecordBytes = 32;
// Groups whose names begin so belong to the runner itself: always loadable, never listed.
constexpr char kBuiltinPrefix[] = "__TV__";

// A group's index here is the number stored in its textures and load requests. Pointers handed out
// point into this vector, so a reload or reset invalidates them.
std::vector<TextureGroup> s_groups;

// A list of the record: an int32 count and that many int32 entries, all inside the file. Null
// (with the file failed) for a damaged list.
const uint8_t* ReadList(GameDataView& file, uint32_t offset, int32_t* count) {
    const int32_t n = file.I32(offset);
    // The sums are done in 64 bits so that a huge count cannot wrap around. With offset 100 and
    // count 3, the 12 bytes from 104 must lie in the file, and the result points at 104.
    if (file.Failed() || n < 0 || !file.Require(uint64_t(offset) + 4, uint64_t(n) * 4)) {
        file.Fail();
        return nullptr;
    }
    *count = n;
    return file.Image() + offset + 4;
}

// A text of the record: null for offset 0; a text that does not end in the file fails it.
bool ReadText(GameDataView& file, uint32_t offset, const char** text) {
    *text = offset ? file.String(offset) : nullptr;
    return !file.Failed();
}

bool ReadRecord(GameDataView& file, uint32_t record, TextureGroup* group) {
    if (!file.Require(record, kRecordBytes)) return false;
    if (!ReadText(file, file.U32(record), &group->name) || !ReadText(file, file.U32(record + 4), &group->directory) ||
        !ReadText(file, file.U32(record + 8), &group->extension))
        return false;
    group->loadType = file.I32(uint64_t(record) + 12);
    // Only in-file groups start as loaded, before their textures are looked at; fetched waits for
    // TextureGroup_UpdateStatus.
    group->loaded = group->loadType == TEXTURE_GROUP_IN_FILE;
    group->fetched = group->failed = false;
    int32_t textureCount = 0;
    const uint8_t* textures = ReadList(file, file.U32(uint64_t(record) + 16), &textureCount);
    group->sprites = ReadList(file, file.U32(uint64_t(record) + 20), &group->spriteCount);
    group->fonts = ReadList(file, file.U32(uint64_t(record) + 24), &group->fontCount);
    group->tilesets = ReadList(file, file.U32(uint64_t(record) + 28), &group->tilesetCount);
    if (file.Failed()) return false;
    // The texture list is copied out because TextureGroup_MapPages rewrites it; the other three
    // lists stay in the file image.
    group->textures.resize(size_t(textureCount));
    for (int32_t i = 0; i < textureCount; ++i) group->textures[size_t(i)] = TextureGroup_ListEntry(textures, i);
    return true;
}

bool IsBuiltinName(const char* name) { return name && std::strncmp(name, kBuiltinPrefix, 6) == 0; }

// The width of a line in the debug font: the advance of each character it has.
float DebugTextWidth(const char* text) {
    float width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); c && *c; ++c) {
        const int32_t glyph = int32_t(*c) - kDebugFontFirst;
        if (glyph >= 0 && glyph < kDebugFontGlyphCount) width += float(g_DebugFontGlyphs[glyph][2]);
    }
    return width;
}

}  // namespace

int32_t TextureGroup_ListEntry(const uint8_t* list, int32_t i) {
    int32_t value;
    // An int32 in the file image need not be aligned, so its bytes are copied; entry 3 starts at
    // byte 12.
    std::memcpy(&value, list + size_t(i) * 4, 4);
    return value;
}

bool TextureGroup_LoadChunk(GameDataChunk& chunk) {
    if (chunk.I32(0) > kVersion) return false;
    s_groups.clear();
    const uint32_t count = chunk.TableCount(4);
    if (chunk.file->Failed()) return false;
    // Records are read into a local list, so a damaged one leaves the group table empty rather
    // than half filled.
    std::vector<TextureGroup> groups(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (!ReadRecord(*chunk.file, chunk.U32(8 + uint64_t(i) * 4), &groups[i])) {
            chunk.file->Fail();
            return false;
        }
    }
    s_groups = std::move(groups);
    return true;
}

void TextureGroup_Reset() { s_groups.clear(); }

int32_t TextureGroup_Count() { return int32_t(s_groups.size()); }

TextureGroup* TextureGroup_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_groups.size() ? &s_groups[size_t(index)] : nullptr;
}

// Must run once per load: a second run would take texture indices for page numbers. With
// pageTextures {5, 6, 9}, entry 2 becomes 9, and an entry outside the vector keeps its value.
void TextureGroup_MapPages(const std::vector<int32_t>& pageTextures) {
    for (TextureGroup& group : s_groups) {
        for (int32_t& entry : group.textures) {
            if (entry >= 0 && size_t(entry) < pageTextures.size()) entry = pageTextures[size_t(entry)];
        }
    }
    for (size_t g = 0; g < s_groups.size(); ++g) {
        for (int32_t texture : s_groups[g].textures) {
            Texture* record = GR_Texture_Get_If_Exists(texture);
            if (!record) continue;
            // A texture listed by two groups ends with the later group's index.
            record->group = int32_t(g);
            record->builtinGroup = IsBuiltinName(s_groups[g].name) ? 1 : 0;
        }
    }
}

void TextureGroup_UpdateStatus(int32_t index) {
    TextureGroup* group = TextureGroup_Get(index);
    if (!group) return;
    // Starts from the best case, and the textures can only take loaded or fetched away, so a group
    // with no textures counts as loaded and fetched.
    group->loaded = group->fetched = true;
    group->failed = false;
    for (int32_t entry : group->textures) {
        const Texture* texture = GR_Texture_Get_If_Exists(entry);
        if (!texture) {
            group->loaded = group->fetched = false;
            return;
        }
        // Noted before the device test, which leaves the loop for a texture without a record of
        // its own.
        if (texture->loadFailed != 0) group->failed = true;
        if (!texture->device || texture->borrowed) {
            group->loaded = group->fetched = false;
            return;
        }
        if (!(texture->device->flags & DEVICE_TEXTURE_RESIDENT)) group->fetched = false;
    }
}

int32_t TextureGroup_GetStatus(int32_t index) {
    const TextureGroup* group = TextureGroup_Get(index);
    if (!group) return TEXTURE_GROUP_MISSING;
    // Fetched implies loaded, so it is asked first. A group that is neither counts as loading only
    // while a request for it is in the manager's list.
    if (group->fetched) return TEXTURE_GROUP_FETCHED;
    if (group->loaded) return TEXTURE_GROUP_LOADED;
    if (g_TextureLoadManager && g_TextureLoadManager->FindGroupRequest(index, false) >= 0) return TEXTURE_GROUP_LOADING;
    return TEXTURE_GROUP_UNLOADED;
}

TextureGroup* TextureGroup_FindByName(const char* name, int32_t* index) {
    if (!name) return nullptr;
    for (size_t g = 0; g < s_groups.size(); ++g) {
        if (s_groups[g].name && std::strcmp(s_groups[g].name, name) == 0) {
            if (index) *index = int32_t(g);
            return &s_groups[g];
        }
    }
    return nullptr;
}

TextureGroup* TextureGroup_FindByTexture(int32_t texture) {
    for (TextureGroup& group : s_groups) {
        if (std::find(group.textures.begin(), group.textures.end(), texture) != group.textures.end()) return &group;
    }
    return nullptr;
}

bool TextureGroup_PageFileName(const Texture* texture, char* out, size_t capacity) {
    const TextureGroup* group = TextureGroup_Get(texture->group);
    const char* name = group && group->name ? group->name : "";
    const char* extension = group && group->extension ? group->extension : "";
    int written;
    if (group && group->directory && *group->directory)
        written = std::snprintf(out, capacity, "%s/%s_%d%s", group->directory, name, texture->fileIndex, extension);
    else if (group)
        written = std::snprintf(out, capacity, "%s_%d%s", name, texture->fileIndex, extension);
    else
        written = std::snprintf(out, capacity, "texture_%d.tvtex", texture->pageIndex);
    // snprintf returns the length the whole name needs, without the terminator: with a capacity of
    // 260, 259 characters fit and 260 do not.
    return written >= 0 && size_t(written) < capacity;
}

void TextureGroup_DrawDebugInfo() {
    constexpr uint32_t kOutline = 0xFF000000, kText = 0xFFFFFFFF;
    constexpr const char* kStatusNames[] = {"Unknown", "Unloaded", "Loading", "Loaded", "Fetched"};
    const float h = DebugLineHeight;
    float statusX = 200;
    for (const TextureGroup& group : s_groups) statusX = std::max(statusX, DebugTextWidth(group.name) + 20);
    Debug_DrawTextOutlined(10, 100, kOutline, kText, "Texture Group Info");
    float y = 100 + 2 * h;
    Debug_DrawTextOutlined(10, y, kOutline, kText, "Name:");
    Debug_DrawTextOutlined(statusX + 10, y, kOutline, kText, "Status:");
    for (size_t g = 0; g < s_groups.size(); ++g) {
        if (IsBuiltinName(s_groups[g].name)) continue;
        y += h;
        Debug_DrawTextOutlined(10, y, kOutline, kText, "%s", s_groups[g].name ? s_groups[g].name : "");
        // The status values start at -1 for a missing group, so 1 is added to index the names.
        Debug_DrawTextOutlined(statusX + 10, y, kOutline, kText, "%s", kStatusNames[TextureGroup_GetStatus(int32_t(g)) + 1]);
    }
}
