#pragma once

#include "graphics/fonts/FontGlyph.h"
#include "graphics/fonts/GlyphCache.h"
#include "graphics/textures/TexturePages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class GameDataView;

// The SDF spread a new font starts with.
inline constexpr int32_t kDefaultSDFSpread = 8;
// The glyph drawn for a character the font lacks (U+25AF, a white rectangle).
inline constexpr int32_t kMissingGlyphCharacter = 9647;

// A font: its glyphs sorted by character, where their images lie (a page entry, or a texture when
// there is none) and how text drawn with it is scaled and placed. Fonts of the data file use their
// glyph records and page entry in place; built-in and sprite fonts own theirs.
class CFontOV {
public:
    CFontOV() = default;
    virtual ~CFontOV();
    CFontOV(const CFontOV&) = delete;
    CFontOV& operator=(const CFontOV&) = delete;

    // The two built-in fonts: the default one of version-2 games on its own PNG page, and the
    // "debug" font on embedded image 15. Null when the image cannot become a texture.
    static CFontOV* MakeEmbeddedFont();
    static CFontOV* MakeDebugFont();
    // A font whose glyphs are the frames of a sprite, one character (kept as 16 bits) per frame;
    // a space is added when none is among the characters. Proportional glyphs advance by their
    // frame's drawn width, others by the sprite's, both plus the separation. Not valid when the
    // sprite does not exist or has no page entries.
    static CFontOV* MakeSpriteFont(int32_t sprite, const std::vector<int32_t>& characters, bool proportional,
                                   int32_t separation);

    // A font rendered from a font file through FreeType (file name, or system font name) with the
    // anti-aliasing level (0 renders one bit per pixel). Characters are kept from max(first, 0) to
    // min(last, 255) for kerning; glyphs are made for every character of the face below 0x10000.
    // Not valid when the file cannot be found or read as a face.
    static CFontOV* MakeOutlineFont(const char* fileName, float size, bool bold, bool italic, int32_t first,
                                    int32_t last, int32_t antialias);

    // Reads the font record at `record` of the data file; the longer layout from format version 17.
    // False, with the view failed, when the record or a glyph or kerning list it names does not
    // lie in the file.
    bool LoadFromChunk(GameDataView& file, uint32_t record, int32_t formatVersion);
    // Frees what the font owns and restores the defaults.
    void Clear();

    // The glyph of the character, else that of U+25AF, else null. An outline font's glyph is
    // rendered into the glyph cache first when it is not there.
    const FontGlyph* FindGlyph(int32_t character) const;
    // Whether the glyph has an image to draw: an outline glyph only while it is in the cache.
    bool HasImage(const FontGlyph& glyph) const {
        return glyph.width * glyph.height > 0 && !(IsFreeType() && glyph.x == -1 && glyph.y == -1);
    }
    // The glyph's kerning pair for the character before it, or null.
    static const FontKerning* FindKerning(int32_t preceding, const FontGlyph* glyph);
    // The unscaled advance of the glyph FindGlyph gives; 0 without one.
    int32_t GetGlyphShift(int32_t character) const;
    // One line's height: the line height times the y scale, truncated.
    int32_t GetTextHeight() const;
    // One line's width in whole pixels, with `spacing` between characters; kerning is left out.
    int32_t GetTextWidth(const int32_t* text, float spacing) const;
    // The width of at most `count` characters (stopping at a 0), with `spacing` between them.
    float GetTextWidthSpaced(const int32_t* text, int32_t count, float spacing) const;
    // The page entry's address when there is one, else the texture index (a texture handle).
    int64_t GetTexture() const;
    bool GetSDFEnabled() const { return sdfEnabled; }
    bool IsFreeType() const { return !cacheCells.empty(); }
    // Outline fonts: SDF rendering on or off, and the spread; a change the cache was not rendered
    // with empties it. Other fonts are left alone.
    void EnableSDF(bool enable);
    void SetSDFSpread(int32_t spread);
    // Frees the texture the font owns, if any.
    void FreeTexture();
    int32_t GlyphCount() const { return int32_t(glyphs.size()); }

    // Draw one line of zero-terminated code points from the pen at (x, y): in one colour, with a
    // four-colour gradient over the line (c1..c4: top-left, top-right, bottom-right, bottom-left),
    // with letter and word spacing, and scaled and turned counter-clockwise by an angle in degrees
    // (xs, ys are total scales).
    void Draw(float x, float y, const int32_t* text, uint32_t colour, float alpha) const;
    void DrawColour(float x, float y, const int32_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const;
    void DrawSpaced(float x, float y, const int32_t* text, uint32_t colour, float alpha, float letterSpacing,
                    float wordSpacing) const;
    void DrawTransformed(float x, float y, const int32_t* text, float xs, float ys, float angle, uint32_t colour,
                         float alpha) const;
    void DrawTransformedColour(float x, float y, const int32_t* text, float xs, float ys, float angle, int32_t c1,
                               int32_t c2, int32_t c3, int32_t c4, float alpha) const;

    char* fontName = nullptr;           // owned
    const uint8_t* pageEntry = nullptr;  // a page entry record; in the data file, or ownPageEntry
    std::vector<const FontGlyph*> glyphs;  // sorted by ascending character
    float size = 12;
    int32_t ascenderOffset = 0;
    int32_t ascender = 0;
    int32_t sdfSpread = kDefaultSDFSpread;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32;
    int32_t last = 128;
    int32_t spriteIndex = -1;
    int32_t pageWidth = 0, pageHeight = 0;
    int32_t lineHeight = 0;
    int32_t textureIndex = -1;  // drawn from when there is no page entry; owned
    float scaleX = 1, scaleY = 1;
    float quadInset = 0;
    // Outline fonts: the font file's bytes (owned, for the face's lifetime), the glyph cache, and
    // per glyph (in the order of `glyphs`) its cache cell or null. Only outline fonts have cells.
    uint8_t* fileData = nullptr;
    int32_t fileDataSize = 0;
    mutable GlyphCache cache;
    mutable std::vector<GlyphCacheCell*> cacheCells;
    bool bold = false, italic = false;
    bool valid = true;
    bool sdfEnabled = false;

    // Replaces the typeface name by a copy of `name` (none for null).
    void SetName(const char* name);

private:
    // Finds, opens and measures the font file and sets up the cache; clears `valid` on failure.
    void LoadFreeType();
    // Builds the glyph records of every character of the face below 0x10000, after a space.
    void BuildOutlineGlyphs();
    void SetUpGlyphCache();
    // The index of the character's glyph in `glyphs`, -1 when there is none.
    int32_t GlyphIndex(int32_t character) const;
    // The outline glyph at the index, brought into the cache when it has an image and is not there.
    const FontGlyph* CacheGlyph(size_t index) const;
    // Points the glyph list at ownedGlyphs and sets the line height to the tallest glyph.
    void AdoptOwnedGlyphs();
    // A page entry covering all of a texture, owned by the font.
    void SetOwnPageEntry(int32_t texture, int32_t width, int32_t height);

    std::vector<uint8_t> ownedGlyphs;  // glyph records (and pairs) of built-in, sprite and outline fonts
    std::vector<FontGlyph*> outlineGlyphs;  // outline fonts: `glyphs` as the cache changes them
    uint8_t ownPageEntry[TEXTURE_PAGE_ENTRY_BYTES] = {};
};
