/*
 * Opens a font file with FreeType and prepares a font whose glyph images are rendered later by
 * GlyphCache. LoadFreeType runs the steps in a fixed order: read the file, open the face, set its
 * size and Unicode charmap, measure the characters into packed glyph records, then create the
 * cache texture. BuildOutlineGlyphs hands its chosen texture side to SetUpGlyphCache through
 * cache.textureWidth. The SDF setters keep the font's settings and the cache's in step and drop
 * images that no longer match.
 */
#include "data/files/LoadSave.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/fonts/OutlineFonts.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

constexpr int32_t kSpace = 32;
// Glyph records keep the character in 16 bits, so codes from here on have no record.
constexpr FT_ULong kPlaneEnd = 0x10000;
// Characters up to this keep kerning pairs.
constexpr int32_t kLastCharacter = 255;
constexpr int32_t kDpi = 96;
constexpr uint32_t kClearPixel = 0x00FFFFFF;

// 26.6 units rounded up to whole pixels, held to what a glyph record can store.
int16_t CeilPixels(FT_Pos value) { return int16_t(std::clamp<FT_Pos>((value + 63) >> 6, INT16_MIN, INT16_MAX)); }

struct CharmapEntry {
    FT_ULong code;
    FT_UInt glyph;
};

// Every character of the face's selected charmap with its glyph index, in charmap order.
std::vector<CharmapEntry> Charmap(FT_Face face) {
    std::vector<CharmapEntry> entries;
    FT_UInt glyph = 0;
    // The end of the charmap is told by glyph index 0, not by the code, since 0 can be a character
    // code.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph))
        entries.push_back({code, glyph});
    return entries;
}

// Appends one record with its kerning pairs to the record bytes.
void AppendRecord(std::vector<uint8_t>* bytes, const FontGlyph& glyph, const std::vector<FontKerning>& pairs) {
    // The resize may move the whole buffer, so no pointer into it survives this call. The glyph's
    // kerningCount must already equal the number of pairs, because the records are later walked by
    // it.
    const size_t at = bytes->size();
    bytes->resize(at + sizeof(FontGlyph) + pairs.size() * sizeof(FontKerning));
    std::memcpy(bytes->data() + at, &glyph, sizeof(FontGlyph));
    if (!pairs.empty()) std::memcpy(bytes->data() + at + sizeof(FontGlyph), pairs.data(), pairs.size() * sizeof(FontKerning));
}

}  // namespace

CFontOV* CFontOV::MakeOutlineFont(const char* fileName, float size, bool bold, bool italic, int32_t first,
                                  int32_t last, int32_t antialias) {
    // The font is returned even when loading fails; the caller has to check valid, as Font_Append
    // does.
    auto* font = new CFontOV();
    font->SetName(fileName);
    font->size = size;
    font->bold = bold;
    font->italic = italic;
    // The range, held to 0..255, limits only which characters get kerning pairs; records are built
    // for the whole charmap below kPlaneEnd.
    font->first = std::max(first, 0);
    font->last = std::min(last, kLastCharacter);
    font->charset = 0;
    font->antialias = antialias;
    // Set before loading, because SetUpGlyphCache copies it into the cache.
    font->sdfSpread = Font_DefaultSDFSpread();
    font->LoadFreeType();
    return font;
}

void CFontOV::LoadFreeType() {
    valid = false;
    const char* name = fontName ? fontName : "";
    int size32 = 0;
    // The first place that has the name wins: save files, then the bundle, then the system fonts.
    if (LoadSave_SaveFileExists(name)) {
        fileData = reinterpret_cast<uint8_t*>(LoadSave_ReadSaveFile(name, &size32));
    } else if (LoadSave_BundleFileExists(name)) {
        fileData = reinterpret_cast<uint8_t*>(LoadSave_ReadBundleFile(name, &size32));
    } else if (SystemFont_Exists(name)) {
        fileData = SystemFont_Read(name, &size32);
    }
    if (!fileData) {
        g_DebugConsole->Output("FreeType :: unable to find font file %s\n", name);
        return;
    }
    fileDataSize = size32;
    FT_Library library = Font_FreeTypeLibrary();
    FT_Face face = nullptr;
    // FreeType reads from this buffer for as long as the face is open and does not copy it, so
    // fileData must outlive the face.
    FT_Error error = library ? FT_New_Memory_Face(library, fileData, fileDataSize, 0, &face) : FT_Err_Invalid_Library_Handle;
    if (error) {
        g_DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", unsigned(error), error, name);
        return;
    }
    // Stored at once, so the font still holds the face if a later step fails; BuildOutlineGlyphs
    // also takes it from here.
    cache.face = face;
    // A size whose 26.6 value does not fit is left to FreeType to refuse.
    const int32_t height = Double_TruncToInt32(double(size) * 64);
    // The size is in points of 1/72 inch: size 12 is passed as 768 and at 96 dpi gives 16 pixels.
    if ((error = FT_Set_Char_Size(face, 0, height, kDpi, kDpi)) != 0) {
        g_DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", unsigned(error), error);
        return;
    }
    if ((error = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) != 0) {
        g_DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n",
                               unsigned(error), error);
        return;
    }
    BuildOutlineGlyphs();
    lineHeight = CeilPixels(face->size->metrics.height);
    SetUpGlyphCache();
    valid = true;
}

void CFontOV::BuildOutlineGlyphs() {
    FT_Face face = cache.face;
    const std::vector<CharmapEntry> charmap = Charmap(face);
    const bool kerning = FT_HAS_KERNING(face);
    std::vector<CharmapEntry> kerned;  // the charmap codes in first..last, the left sides of pairs
    for (const CharmapEntry& entry : charmap) {
        // Compared as signed 64-bit values, since last may be negative and an unsigned comparison
        // would take it for a huge number.
        if (int64_t(entry.code) >= first && int64_t(entry.code) <= last) kerned.push_back(entry);
    }

    // A space record is always present, even when the charmap has none; its advance is then that
    // of the face's missing glyph.
    FontGlyph space{uint16_t(kSpace), 0, 0, 0, 0, 0, 0, 0};
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, kSpace), FT_LOAD_DEFAULT) == 0)
        space.shift = CeilPixels(face->glyph->advance.x);
    ownedGlyphs.clear();
    AppendRecord(&ownedGlyphs, space, {});
    std::vector<FontKerning> pairs;
    pairs.reserve(128);
    const FT_Pos ascender = face->size->metrics.ascender;
    for (const CharmapEntry& entry : charmap) {
        if (entry.code >= kPlaneEnd) continue;
        // The -1 pair is the mark GlyphCache uses for a glyph without a cell. If the load below
        // fails, the record stays with zero size and advance.
        FontGlyph glyph{uint16_t(entry.code), -1, -1, 0, 0, 0, 0, 0};
        pairs.clear();
        if (FT_Load_Glyph(face, entry.glyph, FT_LOAD_DEFAULT) == 0) {
            const FT_Glyph_Metrics& m = face->glyph->metrics;
            glyph.width = CeilPixels(m.width);
            // Measured from the line's top to the image's bottom, like the height Render sets
            // later: ascender 1216, height 896 and bearing 900 give 1212, so 19 pixels.
            glyph.height = CeilPixels(ascender + m.height - m.horiBearingY);
            glyph.shift = CeilPixels(m.horiAdvance);
            glyph.offset = CeilPixels(m.horiBearingX);
        }
        if (kerning && int64_t(entry.code) >= first && int64_t(entry.code) <= last) {
            // Pairs are stored with the right-hand glyph and name the left-hand character; zero
            // amounts are left out.
            for (const CharmapEntry& left : kerned) {
                FT_Vector amount{};
                if (FT_Get_Kerning(face, left.glyph, entry.glyph, FT_KERNING_DEFAULT, &amount) == 0 && amount.x != 0)
                    pairs.push_back({uint16_t(left.code), CeilPixels(amount.x)});
            }
        }
        // Fits 16 bits, as the range allows at most 256 left-hand characters.
        glyph.kerningCount = int16_t(pairs.size());
        AppendRecord(&ownedGlyphs, glyph, pairs);
    }

    // Pointers are taken only now that the buffer has stopped growing; appending to ownedGlyphs
    // later would leave them dangling. Each step skips one record and its own kerning pairs.
    outlineGlyphs.clear();
    for (size_t at = 0; at < ownedGlyphs.size();) {
        auto* glyph = reinterpret_cast<FontGlyph*>(ownedGlyphs.data() + at);
        outlineGlyphs.push_back(glyph);
        at += sizeof(FontGlyph) + size_t(glyph->kerningCount) * sizeof(FontKerning);
    }
    // When the charmap has a space too, the stable sort keeps the record added first ahead of it.
    std::stable_sort(outlineGlyphs.begin(), outlineGlyphs.end(),
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });
    glyphs.assign(outlineGlyphs.begin(), outlineGlyphs.end());

    // Estimated cells hold a glyph of the largest advance and the line's height, with a margin;
    // the page is halved while it would hold more than four of them per character.
    const int64_t cellWidth = ((face->size->metrics.max_advance + 63) >> 6) + 4;
    const int64_t cellHeight = ((face->size->metrics.height + 63) >> 6) + 4;
    // With 24 x 23 cells and 200 characters the limit is 804: a side of 1024 would hold 1899
    // cells, so it is halved to 512, which holds 474.
    const int64_t limit = 4 * (1 + int64_t(charmap.size()));
    // At least 1, so a page size of zero or less still gives a texture side.
    int64_t side = std::max<int64_t>(1, g_FontTexturePageSize);
    while (side > 1 && cellWidth > 0 && cellHeight > 0 && side * side / (cellWidth * cellHeight) > limit) side /= 2;
    cache.textureWidth = cache.textureHeight = int32_t(side);
}

void CFontOV::SetUpGlyphCache() {
    cache.spread = sdfSpread;
    cache.paddingX = cache.paddingY = 2;
    // Unknown until a glyph is rendered; the first image sets the cell size.
    cache.cellWidth = cache.cellHeight = -1;
    const int32_t side = cache.textureWidth;
    // Zeroed so that a failure leaves no size behind; on success the sizes come from the texture
    // actually made.
    cache.textureWidth = cache.textureHeight = 0;
    const int32_t index = GR_Texture_Create_Empty(side, side, false, false, SURFACE_RGBA8);
    Texture* texture = GR_Texture_Get_If_Exists(index);
    // LoadFreeType still marks the font valid after this failure: its glyphs keep their
    // measurements, but Render returns null without a texture.
    if (!texture || !texture->device || !texture->device->pixels) {
        Error_Report("Couldn't initialise glyph cache due to missing texture");
        if (index >= 0) GR_Texture_Free(index);
    } else {
        cache.texture = texture->device;
        cache.textureIndex = index;
        cache.textureWidth = texture->device->width;
        cache.textureHeight = texture->device->height;
        auto* pixels = reinterpret_cast<uint32_t*>(texture->device->pixels);
        std::fill(pixels, pixels + int64_t(cache.textureWidth) * cache.textureHeight, kClearPixel);
        textureIndex = index;
    }
    // One entry per glyph, so this has to follow the building of the glyph list.
    cacheCells.assign(glyphs.size(), nullptr);
    quadInset = 0;
}

void CFontOV::EnableSDF(bool enable) {
    if (!IsFreeType()) return;
    sdfEnabled = enable;
    // Plain and distance-field images cannot share the cache, so a change drops them all and each
    // is rendered again on use. Setting the same state again costs nothing.
    if (enable != cache.sdf) {
        cache.sdf = enable;
        cache.Reset();
    }
}

void CFontOV::SetSDFSpread(int32_t spread) {
    if (!IsFreeType()) return;
    sdfSpread = spread;
    if (spread != cache.spread) {
        cache.spread = spread;
        // Plain images do not depend on the spread, so they are kept; turning SDF on later resets
        // the cache anyway.
        if (cache.sdf) cache.Reset();
    }
}
