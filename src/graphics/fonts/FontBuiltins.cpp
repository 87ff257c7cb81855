/*
 * Lets scripts query fonts and switch distance-field rendering. Each builtin takes a font index as
 * its first argument, resolves it through Font_Get and then reads or changes the CFontOV it gets.
 * Positions and texture coordinates go through PageEntryOf, so fonts with a page entry and fonts
 * with a texture of their own share one path. When the font is missing, the result is left as the
 * caller passed it. The table at the end is the only way to the handlers, which are local to this
 * unit.
 */
#include "graphics/fonts/FontBuiltins.h"

#include "functions/BuiltinResults.h"
#include "graphics/GraphicsArrays.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/fonts/OutlineFonts.h"
#include "runtime/diagnostics/Console.h"
#include "graphics/textures/TextureBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/UTF8.h"
#include "runtime/values/Value.h"

namespace {

// The font named by the first argument; null, after the report, when there is none.
const CFontOV* TextureFontArg(RValue* args) {
    // Callers only have to return on null, since the error has been reported here.
    const CFontOV* font = Font_Get(Value_GetArgInt32(args, 0));
    if (!font) Error_ReportText("trying to get texture from non-existing font");
    return font;
}

// The font's page entry when its texture handle is one.
bool PageEntryOf(const CFontOV& font, TexturePageEntry* entry) {
    // On false `entry` is not written, so callers that go on to use it regardless zero it first.
    if (!font.pageEntry) return false;
    *entry = TexturePageEntry_Read(font.pageEntry);
    return true;
}

// Gives the members added here and in AddValue the same property flags.
void AddReal(TVObjectBase* object, const char* name, double real) { object->AddReal(name, real, PROPERTY_DATA_FLAGS); }

void AddValue(TVObjectBase* object, const char* name, RValue* value) { object->AddValue(name, value, PROPERTY_DATA_FLAGS); }

// The glyph's place on the texture: on its page entry, moved by the entry's own place.
void GlyphPosition(const CFontOV& font, const FontGlyph& glyph, double* x, double* y) {
    // A glyph at x 10 on an entry placed at x 200 lies at x 210 of the texture page. Without an
    // entry the glyph's coordinates already refer to the texture and stay as they are.
    TexturePageEntry entry{};
    const bool onEntry = PageEntryOf(font, &entry);
    *x = glyph.x + (onEntry ? entry.x : 0);
    *y = glyph.y + (onEntry ? entry.y : 0);
}

void font_cache_glyph(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CFontOV* font = TextureFontArg(args);
    if (!font) return;
    // The lookup has to come before GlyphPosition: for an outline font it renders the glyph, which
    // is what gives the record its coordinates. A character the font lacks yields the position of
    // the substitute glyph, and nothing is returned when that is missing too.
    const FontGlyph* glyph = font->FindGlyph(Value_GetArgInt32(args, 1));
    if (!glyph) return;
    double x = 0, y = 0;
    GlyphPosition(*font, *glyph, &x, &y);
    Struct_Create(&result);
    AddReal(result.object, "x", x);
    AddReal(result.object, "y", y);
}

void font_enable_sdf(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CFontOV* font = Font_Get(Value_GetArgInt32(args, 0));
    if (!font) {
        Error_ReportText("font_enable_sdf() - font not found");
    } else if (!font->IsFreeType()) {
        Error_ReportText("font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for "
                         "freetype fonts added using font_add()");
    } else {
        font->EnableSDF(Value_GetArgBool(args, 1));
    }
}

void font_get_uvs(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CFontOV* font = TextureFontArg(args);
    if (!font) return;
    // Without a page entry the font has its texture to itself, so the answer is the full range
    // from 0 to 1.
    double uvs[4] = {0, 0, 1, 1};
    TexturePageEntry entry{};
    if (PageEntryOf(*font, &entry)) TexturePageEntry_PageUVs(entry, uvs);
    Graphics_ArrayFromReals(result, 4, uvs);
}

// One member of "glyphs": a sprite font names the glyph's frame, any other font its image, advance
// and kerning pairs.
void AddGlyphInfo(TVObjectBase* glyphs, const CFontOV& font, const FontGlyph& glyph) {
    // The member's name is the character in UTF-8. A 16-bit character takes at most 3 bytes, so
    // the zeroed buffer keeps the name terminated; character 233 becomes the bytes C3 A9.
    char name[8] = {};
    // The encoder gets a separate cursor, so `name` still marks the start of the text when the
    // member is added.
    char* cursor = name;
    UTF8_EncodeChar(cursor, glyph.character);
    ScopedValue member;
    Struct_Create(member.get());
    TVObjectBase* info = member->object;
    if (font.spriteIndex >= 0) {
        // A sprite font's glyph keeps the frame number in its width field, so "char" is a frame
        // here, while for other fonts it is the character code.
        AddReal(info, "char", glyph.width);
    } else {
        double x = 0, y = 0;
        GlyphPosition(font, glyph, &x, &y);
        AddReal(info, "char", glyph.character);
        AddReal(info, "x", x);
        AddReal(info, "y", y);
        AddReal(info, "w", glyph.width);
        AddReal(info, "h", glyph.height);
        AddReal(info, "shift", glyph.shift);
        AddReal(info, "offset", glyph.offset);
        // A glyph without pairs gets no "kerning" member at all, so scripts have to test for it.
        if (glyph.kerningCount > 0) {
            ScopedValue kerning;
            // The pairs are flattened into one array, the preceding character at even places and
            // its amount at odd ones: 3 pairs make 6 items.
            RValue* items = Result_NewArray(*kerning.get(), int32_t(glyph.kerningCount) * 2);
            const FontKerning* pairs = FontGlyph_Kerning(&glyph);
            for (int32_t k = 0; k < glyph.kerningCount; ++k) {
                Value_SetReal(&items[k * 2], pairs[k].character);
                Value_SetReal(&items[k * 2 + 1], pairs[k].amount);
            }
            AddValue(info, "kerning", kerning.get());
        }
    }
    AddValue(glyphs, name, member.get());
}

void font_get_info(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Unlike the texture builtins, this one reports no error for a missing font; the result just
    // stays unset.
    const CFontOV* font = Font_Get(Value_GetArgInt32(args, 0));
    if (!font) return;
    Struct_Create(&result);
    TVObjectBase* info = result.object;
    TexturePageEntry entry{};
    AddReal(info, "ascenderOffset", font->ascenderOffset);
    AddReal(info, "ascender", font->ascender);
    AddReal(info, "size", double(font->size));
    AddReal(info, "spriteIndex", font->spriteIndex);
    // PageEntryOf fills `entry` before its page number is read. A font with neither an entry nor a
    // texture gives -1.
    AddReal(info, "texture", PageEntryOf(*font, &entry) ? entry.texturePage : font->textureIndex);
    info->AddString("name", font->fontName ? font->fontName : "", PROPERTY_DATA_FLAGS);
    // These flags are stored as booleans, which AddReal cannot express, so each goes through a
    // temporary value.
    for (const auto& [name, truth] : {std::pair{"bold", font->bold}, std::pair{"italic", font->italic},
                                      std::pair{"freetype", font->IsFreeType()}}) {
        ScopedValue flag;
        Value_SetBool(flag.get(), truth);
        AddValue(info, name, flag.get());
    }
    AddReal(info, "sdfSpread", font->sdfSpread);
    ScopedValue enabled;
    Value_SetBool(enabled.get(), font->sdfEnabled);
    AddValue(info, "sdfEnabled", enabled.get());
    ScopedValue glyphs;
    Struct_Create(glyphs.get());
    // The glyph list is walked directly and not through FindGlyph, so asking for information
    // renders nothing. Outline glyphs that are not in the cache therefore still carry their -1
    // marks in x and y.
    for (const FontGlyph* glyph : font->glyphs) AddGlyphInfo(glyphs->object, *font, *glyph);
    AddValue(info, "glyphs", glyphs.get());
}

void font_get_sdf_enabled(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CFontOV* font = Font_Get(Value_GetArgInt32(args, 0));
    if (!font) {
        Error_ReportText("font_get_sdf_enabled() - font not found");
        return;
    }
    // The answer is a real, 1 or 0, whereas font_get_info gives the same flag as a boolean.
    Value_SetReal(&result, font->GetSDFEnabled() ? 1 : 0);
}

void font_get_sdf_spread(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CFontOV* font = Font_Get(Value_GetArgInt32(args, 0));
    if (!font) {
        Error_ReportText("font_get_sdf_spread() - font not found");
        return;
    }
    // The spread can be read from any font, although only outline fonts let it be changed.
    Value_SetReal(&result, font->sdfSpread);
}

void font_get_texture(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CFontOV* font = TextureFontArg(args);
    if (!font) return;
    // The handle stands for a page entry's address or a texture index, whichever GetTexture picks.
    Texture_SetHandle(result, font->GetTexture());
}

// Only outline fonts have a spread to change, within what FreeType's distance-field renderer takes.
void font_sdf_spread(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CFontOV* font = Font_Get(Value_GetArgInt32(args, 0));
    // Both arguments are read before any check, but the spread is judged only once the font is
    // known to be an outline font.
    const int32_t spread = Value_GetArgInt32(args, 1);
    if (!font) {
        Error_ReportText("font_sdf_spread() - font not found");
    } else if (!font->IsFreeType()) {
        Error_ReportText("font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    } else if (spread < FONT_SDF_SPREAD_MIN || spread > FONT_SDF_SPREAD_MAX) {
        g_DebugConsole->Output("font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n",
                               spread, FONT_SDF_SPREAD_MIN, FONT_SDF_SPREAD_MAX);
    } else {
        font->SetSDFSpread(spread);
    }
}

// Pairs each script name with its handler; a new builtin has to be added here to be reachable.
const BuiltinFunctionRecord kFontBuiltins[] = {
    {"font_cache_glyph", font_cache_glyph, 2},         {"font_enable_sdf", font_enable_sdf, 2},
    {"font_get_uvs", font_get_uvs, 2},                 {"font_get_info", font_get_info, 1},
    {"font_get_sdf_enabled", font_get_sdf_enabled, 1}, {"font_get_sdf_spread", font_get_sdf_spread, 1},
    {"font_get_texture", font_get_texture, 1},         {"font_sdf_spread", font_sdf_spread, 2},
};

}  // namespace

// A view of the table above, which has static storage, so the span stays valid for the whole run.
const std::span<const BuiltinFunctionRecord> Font_Builtins = kFontBuiltins;
