#include "graphics/fonts/FontTable.h"

#include "graphics/fonts/Font.h"
#include "runtime/containers/GameDataView.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct FontSlot {
    CFontOV* font = nullptr;
    std::string name;
};

// The table; a slot's index is the font's index.
std::vector<FontSlot> g_Fonts;

}  // namespace

void Font_Reset() {
    for (FontSlot& slot : g_Fonts) delete slot.font;
    g_Fonts.clear();
    g_Fonts.shrink_to_fit();
}

bool Font_Load(GameDataChunk& chunk, int32_t formatVersion) {
    Font_Reset();
    const uint32_t count = chunk.TableCount(0);
    g_Fonts.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) continue;
        auto* font = new CFontOV();
        FontSlot& slot = g_Fonts[i];
        slot.font = font;
        const char* name = chunk.file->Contains(record, 4) ? chunk.file->String(chunk.file->U32(record)) : nullptr;
        slot.name = name ? name : "";
        if (!font->LoadFromChunk(*chunk.file, record, formatVersion)) {
            chunk.file->Fail();
            return false;
        }
    }
    return true;
}

CFontOV* Font_Get(int32_t index) {
    return index >= 0 && size_t(index) < g_Fonts.size() ? g_Fonts[size_t(index)].font : nullptr;
}

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

const char* Font_GetName(int32_t index) { return Font_Exists(index) ? g_Fonts[size_t(index)].name.c_str() : "<undefined>"; }

int32_t Font_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_Fonts.size(); ++i) {
        if (g_Fonts[i].font && g_Fonts[i].name == name) return int32_t(i);
    }
    return -1;
}

int32_t Font_Count() {
    int32_t count = 0;
    for (const FontSlot& slot : g_Fonts) count += slot.font != nullptr;
    return count;
}

bool Font_Delete(int32_t index) {
    if (!Font_Exists(index)) return false;
    FontSlot& slot = g_Fonts[size_t(index)];
    delete slot.font;
    slot = FontSlot{};
    return true;
}

int32_t Font_Append(CFontOV* font) {
    if (!font->valid) {
        delete font;
        return -1;
    }
    const int32_t index = int32_t(g_Fonts.size());
    g_Fonts.push_back({font, "__newfont" + std::to_string(index)});
    return index;
}

bool Font_Replace(int32_t index, CFontOV* font) {
    if (index < 0 || size_t(index) >= g_Fonts.size() || !font->valid) {
        delete font;
        return false;
    }
    FontSlot& slot = g_Fonts[size_t(index)];
    delete slot.font;
    slot.font = font;
    return true;
}

void Font_Shutdown() {
    for (FontSlot& slot : g_Fonts) {
        if (slot.font) slot.font->FreeTexture();
    }
    Font_Reset();
}
