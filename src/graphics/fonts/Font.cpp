/*
 * Holds what all fonts share: loading one from its data-file record, finding glyphs and kerning,
 * measuring text and releasing resources. LoadFromChunk first checks the whole record, then fills
 * `glyphs` with pointers either into the file image or into ownedGlyphs. Lookups search that list
 * by halving, so it must stay sorted by character. For outline fonts a lookup also goes through
 * the glyph cache, which changes the glyph record and its cell even though the methods are const.
 * Measuring rests on the same lookup, so measuring text with an outline font can render glyphs.
 */
#include "graphics/fonts/Font.h"

#include "graphics/cameras/ViewHost.h"
#include "graphics/fonts/EmbeddedFontData.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Record sizes up to the glyph offsets, in the layouts from format version 17 and before it.
constexpr uint32_t kRecordBytes = 60;
// In both layouts the glyph count is the last word before the glyph offsets: at byte 40 here, at
// byte 56 in the longer one.
constexpr uint32_t kOldRecordBytes = 44;
constexpr int32_t kLongLayoutVersion = 17;

// The bytes of a glyph record with its kerning pairs when they lie in the file; 0 otherwise.
uint32_t GlyphRecordBytes(GameDataView& file, uint32_t offset) {
    if (!file.Require(offset, sizeof(FontGlyph))) return 0;
    // The kerning count is the last field of the 16-byte record. It is signed, so a negative count
    // is refused before it is widened to 64 bits, where it would become huge.
    const int16_t pairs = file.I16(uint64_t(offset) + 14);
    if (pairs < 0 || !file.Require(uint64_t(offset) + sizeof(FontGlyph), uint64_t(pairs) * sizeof(FontKerning))) {
        file.Fail();
        return 0;
    }
    // A record with 3 pairs takes 16 + 3 * 4 = 28 bytes. The result is at least 16 for a good
    // record, which leaves 0 free to mean failure.
    return uint32_t(sizeof(FontGlyph) + size_t(pairs) * sizeof(FontKerning));
}

}  // namespace

CFontOV::~CFontOV() { Clear(); }

void CFontOV::Clear() {
    MemoryManager_Free(fontName);
    fontName = nullptr;
    scaleX = scaleY = 1;
    quadInset = 0;
    size = 12;
    ascenderOffset = ascender = 0;
    bold = italic = false;
    first = 32;
    last = 128;
    valid = true;
    spriteIndex = -1;
    // The face reads the file's bytes until it is released.
    if (cache.face) FT_Done_Face(cache.face);
    cache.Forget();
    MemoryManager_Free(fileData);
    fileData = nullptr;
    fileDataSize = 0;
    cacheCells.clear();
    outlineGlyphs.clear();
    glyphs.clear();
    ownedGlyphs.clear();
    FreeTexture();
    // The entry lies in the data file or inside this object, so the pointer is dropped and not
    // freed.
    pageEntry = nullptr;
    pageWidth = pageHeight = 0;
    lineHeight = 0;
}

// Clear runs first, so a font can be loaded again. After a false return the object may be partly
// filled, but it can still be cleared or destroyed.
bool CFontOV::LoadFromChunk(GameDataView& file, uint32_t record, int32_t formatVersion) {
    Clear();
    const bool longLayout = formatVersion >= kLongLayoutVersion;
    if (!file.Require(record, longLayout ? kRecordBytes : kOldRecordBytes)) return false;
    const uint64_t at = record;
    SetName(file.String(file.U32(at + 4)));
    // The longer layout stores the size as a float whose sign is dropped here; the older one
    // stores an integer.
    size = longLayout ? std::fabs(file.F32(at + 8)) : float(file.I32(at + 8));
    bold = file.I32(at + 12) != 0;
    italic = file.I32(at + 16) != 0;
    // One word packs three values: the first character in the low 16 bits, the charset in the next
    // 8, and the anti-aliasing level plus one in the top 8. For example 0x02010020 gives first 32,
    // charset 1 and level 1. A zero charset or level byte leaves the field as it was.
    const uint32_t range = file.U32(at + 20);
    first = int32_t(range & 0xffff);
    if (const int32_t set = int32_t(range >> 16 & 0xff)) charset = set;
    if (const int32_t level = int32_t(range >> 24)) antialias = level - 1;
    last = file.I32(at + 24);
    if (const uint32_t entry = file.U32(at + 28)) {
        if (!file.Require(entry, TEXTURE_PAGE_ENTRY_BYTES)) return false;
        pageEntry = file.Image() + entry;
        const TexturePageEntry e = TexturePageEntry_Read(pageEntry);
        pageWidth = e.width;
        pageHeight = e.height;
    }
    scaleX = file.F32(at + 32);
    scaleY = file.F32(at + 36);
    uint64_t glyphList = at + 44;
    if (longLayout) {
        ascenderOffset = file.I32(at + 40);
        ascender = file.I32(at + 44);
        sdfSpread = file.I32(at + 48);
        sdfEnabled = sdfSpread > 0;
        lineHeight = file.I32(at + 52);
        glyphList = at + 60;
    }
    const uint32_t count = file.U32(glyphList - 4);
    // The multiplication is done in 64 bits, so a huge count fails the check and cannot wrap to a
    // small size.
    if (!file.Require(glyphList, uint64_t(count) * 4)) return false;
    // Records are used in place; records on odd bytes (which a file of odd-sized chunks can give)
    // are copied, since a glyph record is read as 16-bit fields.
    bool aligned = true;
    // This pass checks each record with its pairs before one is used, so the second pass can read
    // them without further tests. A single odd offset makes the whole font use copies.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = file.U32(glyphList + uint64_t(i) * 4);
        if (GlyphRecordBytes(file, offset) == 0) return false;
        aligned = aligned && offset % alignof(FontGlyph) == 0;
    }
    glyphs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = file.U32(glyphList + uint64_t(i) * 4);
        if (aligned) {
            glyphs.push_back(reinterpret_cast<const FontGlyph*>(file.Image() + offset));
        } else {
            // Only bytes are gathered here. Pointers are taken after the last insert, because
            // growing the vector moves its contents.
            ownedGlyphs.insert(ownedGlyphs.end(), file.Image() + offset, file.Image() + offset + GlyphRecordBytes(file, offset));
        }
    }
    if (!aligned) {
        // AdoptOwnedGlyphs overwrites the line height with the tallest glyph, so the value read
        // from the file is put back afterwards.
        const int32_t height = lineHeight;
        AdoptOwnedGlyphs();
        lineHeight = height;
    }
    // Without a stored line height, as in the older layout, the tallest glyph decides it.
    if (lineHeight == 0) {
        for (const FontGlyph* glyph : glyphs) lineHeight = std::max<int32_t>(lineHeight, glyph->height);
    }
    return !file.Failed();
}

int32_t CFontOV::GlyphIndex(int32_t character) const {
    // With no glyphs `hi` starts at -1, the loop is skipped and the result is -1.
    int32_t lo = 0, hi = GlyphCount() - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t code = glyphs[size_t(mid)]->character;
        if (code == character) return mid;
        if (code < character) lo = mid + 1; else hi = mid - 1;
    }
    return -1;
}

const FontGlyph* CFontOV::FindGlyph(int32_t character) const {
    const int32_t index = GlyphIndex(character);
    // The test for the substitute character ends the recursion after one step when the font lacks
    // that glyph too.
    if (index < 0) return character == kMissingGlyphCharacter ? nullptr : FindGlyph(kMissingGlyphCharacter);
    return IsFreeType() ? CacheGlyph(size_t(index)) : glyphs[size_t(index)];
}

const FontGlyph* CFontOV::CacheGlyph(size_t index) const {
    FontGlyph* glyph = outlineGlyphs[index];
    // Glyphs without an area, such as a space, need no cell and are returned as they are.
    if (glyph->width > 0 && glyph->height > 0) {
        const int32_t frame = View_FrameNumber();
        // An x and y of -1 mark a glyph that is not in the cache. The cell may be null after
        // rendering, hence the test before it is stamped with the current frame.
        if (glyph->x == -1 && glyph->y == -1) cacheCells[index] = cache.Render(glyph, frame, antialias != 0);
        if (cacheCells[index]) cacheCells[index]->lastUsed = frame;
    }
    return glyph;
}

const FontKerning* CFontOV::FindKerning(int32_t preceding, const FontGlyph* glyph) {
    const FontKerning* pairs = FontGlyph_Kerning(glyph);
    int32_t lo = 0, hi = glyph->kerningCount - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t code = pairs[mid].character;
        if (code == preceding) return &pairs[mid];
        if (code < preceding) lo = mid + 1; else hi = mid - 1;
    }
    return nullptr;
}

int32_t CFontOV::GetGlyphShift(int32_t character) const {
    const FontGlyph* glyph = FindGlyph(character);
    return glyph ? glyph->shift : 0;
}

int32_t CFontOV::GetTextHeight() const { return Double_TruncToInt32(double(float(lineHeight) * scaleY)); }

int32_t CFontOV::GetTextWidth(const int32_t* text, float spacing) const {
    if (!text) return 0;
    // Each step truncates to whole pixels before the spacing is added.
    int32_t width = 0;
    // With two characters of shift 5, x scale 1.5 and spacing 0.5, the first gives 7.5, cut to 7,
    // then 7.5 with the spacing, cut to 7 again; the second gives 14.5, and 14 is returned. The
    // last character returns from inside the loop, so no spacing follows it.
    for (; *text; ++text) {
        const float next = float(width) + float(GetGlyphShift(*text)) * scaleX;
        if (text[1] == 0) return Double_TruncToInt32(double(next));
        width = Double_TruncToInt32(double(float(Double_TruncToInt32(double(next))) + spacing));
    }
    return width;
}

float CFontOV::GetTextWidthSpaced(const int32_t* text, int32_t count, float spacing) const {
    if (!text || count <= 0) return 0;
    float width = 0;
    // Fractions are kept here, so the same two characters measure 7.5 + 0.5 + 7.5 = 15.5.
    for (int32_t i = 0; i < count && text[i]; ++i) {
        width += float(GetGlyphShift(text[i])) * scaleX;
        if (i + 1 < count && text[i + 1]) width += spacing;
    }
    return width;
}

int64_t CFontOV::GetTexture() const {
    return pageEntry ? int64_t(reinterpret_cast<intptr_t>(pageEntry)) : int64_t(textureIndex);
}

void CFontOV::FreeTexture() {
    if (textureIndex >= 0) GR_Texture_Free(textureIndex);
    // Resetting the index keeps a later call, such as the one in Clear, from freeing the texture
    // twice.
    textureIndex = -1;
}

void CFontOV::SetName(const char* name) {
    // The old name is freed before the new one is read, so `name` must not point at the font's own
    // fontName.
    MemoryManager_Free(fontName);
    fontName = nullptr;
    if (!name) return;
    const size_t length = std::strlen(name) + 1;
    fontName = static_cast<char*>(MemoryManager_Alloc(length, __FILE__, __LINE__, false));
    std::memcpy(fontName, name, length);
}

void CFontOV::AdoptOwnedGlyphs() {
    glyphs.clear();
    lineHeight = 0;
    for (size_t at = 0; at < ownedGlyphs.size();) {
        const auto* glyph = reinterpret_cast<const FontGlyph*>(ownedGlyphs.data() + at);
        glyphs.push_back(glyph);
        lineHeight = std::max<int32_t>(lineHeight, glyph->height);
        // Records lie back to back, each followed by its pairs. Sizes are multiples of 4, so each
        // record keeps the alignment of the buffer's start. Adding to ownedGlyphs afterwards can
        // leave these pointers dangling.
        at += sizeof(FontGlyph) + size_t(glyph->kerningCount) * sizeof(FontKerning);
    }
}

void CFontOV::SetOwnPageEntry(int32_t texture, int32_t width, int32_t height) {
    const int16_t fields[11] = {0, 0, int16_t(width), int16_t(height), 0, 0, int16_t(width), int16_t(height),
                                int16_t(width), int16_t(height), int16_t(texture)};
    // Each field is written low byte first, the order of a page entry in the data file: a width of
    // 300 becomes the bytes 0x2C, 0x01.
    for (int i = 0; i < 11; ++i) {
        ownPageEntry[i * 2] = uint8_t(uint16_t(fields[i]) & 0xff);
        ownPageEntry[i * 2 + 1] = uint8_t(uint16_t(fields[i]) >> 8);
    }
    // The font now points into itself, so its address must not change while the entry is in use.
    pageEntry = ownPageEntry;
    pageWidth = width;
    pageHeight = height;
}
