#pragma once

#include <cstdint>

class CFontOV;
struct GameDataChunk;

// The font table: fonts by index with their asset names. Slots of deleted fonts stay empty and are
// never reused; new fonts are appended. Main thread only.

// Sets FreeType up when it is not, then deletes every font and empties the table (before the data
// file's chunks are read).
void Font_Reset();
// "FONT": one font per slot of the chunk, read in the layout of the data file's format version.
// False, with the file failed, when a record, glyph or kerning list lies outside the file.
bool Font_Load(GameDataChunk& chunk, int32_t formatVersion);
// The slot's font; null when the index is out of range or the slot is empty.
CFontOV* Font_Get(int32_t index);
bool Font_Exists(int32_t index);
// The slot's name, or "<undefined>" when it holds no font.
const char* Font_GetName(int32_t index);
// The first font of that exact name, else -1.
int32_t Font_Find(const char* name);
int32_t Font_Count();
// Deletes the slot's font and name; false when it holds none.
bool Font_Delete(int32_t index);
// Appends a font under the name "__newfont<index>" and returns its index; an invalid font is
// deleted and gives -1.
int32_t Font_Append(CFontOV* font);
// Puts a valid font in place of the slot's font (which is deleted), keeping the name; an invalid
// font, or an index out of range, deletes the new font and gives false.
bool Font_Replace(int32_t index, CFontOV* font);
// font_add: an outline font (CFontOV::MakeOutlineFont) appended as by Font_Append.
int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last,
                         int32_t antialias);
// Sprite fonts (CFontOV::MakeSpriteFont), appended as by Font_Append: one character per frame of
// the sprite counting up from `first`, or the characters of a UTF-8 text. -1 when the sprite does
// not exist or has no page entries.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation);
// The same fonts put in place of the slot's font as by Font_Replace; false, keeping the old font,
// when the index is out of range or the sprite font is not valid.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation);
// The side of the square pages that glyphs rendered from font faces are packed into; scripts set
// it through font_texture_page_size.
inline constexpr int32_t FONT_DEFAULT_TEXTURE_PAGE_SIZE = 1024;
extern int32_t g_FontTexturePageSize;
// At runner shutdown: frees every font's texture, then the fonts, the table and FreeType.
void Font_Shutdown();
