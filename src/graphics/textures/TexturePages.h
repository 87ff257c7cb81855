#pragma once

#include <cstdint>

struct GameDataChunk;

// The texture pages of the data file: "TPAG" entries (the rectangles of a page that sprite frames,
// glyphs and tiles draw from, used in place inside the loaded file), "TXTR" pages (one texture
// each) and "EMBI" named images with the fallback image drawn while a texture is not loaded.

inline constexpr uint32_t TEXTURE_PAGE_ENTRY_BYTES = 22;

// A copy of one page entry record: eleven little-endian int16 fields. The record itself may sit at
// any byte of the file, so it is read and written through these functions only.
struct TexturePageEntry {
    int16_t x, y, width, height;
    int16_t xOffset, yOffset;       // where the stored rectangle starts in the untrimmed image
    int16_t cropWidth, cropHeight;  // drawn size
    int16_t originalWidth, originalHeight;
    int16_t texturePage;            // the TXTR page, then (once "TXTR" is read) its texture index
};
TexturePageEntry TexturePageEntry_Read(const uint8_t* record);
// The entry's rectangle on its page's texture as left, top, right and bottom fractions of the
// texture; false, and uvs left alone, while that texture does not exist.
bool TexturePageEntry_PageUVs(const TexturePageEntry& entry, double uvs[4]);

// Remembers the "TPAG" table; its entries must lie in the file.
bool TexturePageEntry_LoadChunk(GameDataChunk& chunk);
// "TXTR": a texture per page in page order, then the remembered entries name their page's texture
// ("what!!!!\n" on the console, and the entry left, for a page that does not exist).
bool Texture_LoadChunk(GameDataChunk& chunk);

struct EmbeddedImage {
    const char* name;     // in the data file
    const uint8_t* entry; // its page entry record in the data file
};
// "EMBI": false, and nothing loaded, for a version other than 1.
bool EmbeddedImage_Load(GameDataChunk& chunk);
// The first image whose name contains (substring) or equals the text; null for a null name.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
// Picks the fallback image: the first whose name contains "fallbacktexture", else none.
void GR_Texture_Find_Fallback_Image();
const EmbeddedImage* GR_Texture_Get_Fallback_Image();

// The page entry record at a script's handle: only the address of an entry of the loaded data
// file is one; null for any other value, which is never read.
const uint8_t* TexturePageEntry_FromHandle(int64_t handle);
// The bytes lie in the data file whose pages were read (device records leave them unfreed).
bool TexturePages_InDataFile(const void* pointer);
// Forgets the pages, entries and embedded images (the data file is going away).
void TexturePages_Reset();
