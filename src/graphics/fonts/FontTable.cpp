/*
 * Owns the program's fonts and gives each an index that stays the same for the font's life.
 * Font_Load fills the table from the data file, and fonts made at run time are appended behind it
 * or put in place of an existing one. Deleting a font empties its slot without moving the others,
 * so lookups must expect empty slots. Font_Append and Font_Replace take over the font they are
 * handed, even when they refuse it.
 */
#include "graphics/fonts/FontTable.h"

#include "graphics/fonts/Font.h"
#include "graphics/fonts/OutlineFonts.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/values/UTF8.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A null font marks an empty slot: one the data file left out or whose font was deleted.
struct FontSlot {
    CFontOV* font = nullptr;
    std::string name;
};

// The table; a slot's index is the font's index.
std::vector<FontSlot> g_Fonts;

// The characters first, first + 1, ... for the frames of the sprite (none when it does not exist).
std::vector<int32_t> FrameCharacters(int32_t sprite, int32_t first) {
    std::vector<int32_t> characters(size_t(std::max(0, Sprite_GetFrameCount(sprite))));
    // The sum is made unsigned so that a `first` near the top of the range wraps without signed
    // overflow. With first 65 and 3 frames the list is 65, 66, 67.
    for (size_t i = 0; i < characters.size(); ++i) characters[i] = int32_t(uint32_t(first) + uint32_t(i));
    return characters;
}

std::vector<int32_t> DecodeCharacters(const char* text) {
    std::vector<int32_t> characters;
    // Null counts as empty text. The loop has no step of its own: decoding a character moves the
    // cursor on.
    for (const char* cursor = text ? text : ""; *cursor;) characters.push_back(UTF8_DecodeChar(cursor));
    return characters;
}

}  // namespace

int32_t g_FontTexturePageSize = FONT_DEFAULT_TEXTURE_PAGE_SIZE;

void Font_Reset() {
    Font_FreeTypeSetUp();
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
        // A zero offset leaves the slot empty, so the fonts after it keep their indices from the
        // file.
        if (record == 0) continue;
        auto* font = new CFontOV();
        FontSlot& slot = g_Fonts[i];
        // The slot owns the font before it is loaded, so after a failure the next Font_Reset frees
        // it along with the others.
        slot.font = font;
        // The record's own bounds are checked only in LoadFromChunk, so its first word needs a
        // check here.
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
    // Null covers a negative index, one past the end and an empty slot alike.
    return index >= 0 && size_t(index) < g_Fonts.size() ? g_Fonts[size_t(index)].font : nullptr;
}

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

const char* Font_GetName(int32_t index) { return Font_Exists(index) ? g_Fonts[size_t(index)].name.c_str() : "<undefined>"; }

int32_t Font_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < g_Fonts.size(); ++i) {
        // The first match wins. Empty slots are skipped, as their empty name could otherwise
        // match.
        if (g_Fonts[i].font && g_Fonts[i].name == name) return int32_t(i);
    }
    return -1;
}

int32_t Font_Count() {
    int32_t count = 0;
    // Counts fonts, not slots, so it cannot serve as a limit for indices: with slot 1 of 3 empty
    // it gives 2, yet index 2 is valid.
    for (const FontSlot& slot : g_Fonts) count += slot.font != nullptr;
    return count;
}

bool Font_Delete(int32_t index) {
    if (!Font_Exists(index)) return false;
    FontSlot& slot = g_Fonts[size_t(index)];
    delete slot.font;
    // The slot stays in the table, without font or name, to keep later indices unchanged.
    slot = FontSlot{};
    return true;
}

int32_t Font_Append(CFontOV* font) {
    if (!font->valid) {
        delete font;
        return -1;
    }
    // The index is taken before the push, so it is the new slot's place and also ends its name, as
    // in "__newfont7".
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
    // The slot keeps its name, so Font_Find still finds the replaced font under it. An empty slot
    // can be filled this way too.
    slot.font = font;
    return true;
}

int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last,
                         int32_t antialias) {
    return Font_Append(CFontOV::MakeOutlineFont(fileName, size, bold, italic, first, last, antialias));
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return Font_Append(CFontOV::MakeSpriteFont(sprite, FrameCharacters(sprite, first), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    return Font_Append(CFontOV::MakeSpriteFont(sprite, DecodeCharacters(characters), proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // Font_Replace checks the index as well; testing it first avoids building a font only to
    // delete it.
    if (index < 0 || size_t(index) >= g_Fonts.size()) return false;
    return Font_Replace(index, CFontOV::MakeSpriteFont(sprite, FrameCharacters(sprite, first), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation) {
    if (index < 0 || size_t(index) >= g_Fonts.size()) return false;
    return Font_Replace(index, CFontOV::MakeSpriteFont(sprite, DecodeCharacters(characters), proportional, separation));
}

void Font_Shutdown() {
    for (FontSlot& slot : g_Fonts) {
        if (slot.font) slot.font->FreeTexture();
    }
    // Deleting the fonts closes their FreeType faces, so it has to come before the release of
    // FreeType.
    Font_Reset();
    Font_FreeTypeRelease();
}
