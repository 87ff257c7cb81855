#include "graphics/fonts/EmbeddedFontData.h"
#include "graphics/fonts/Font.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {

// The size of embedded image 15, which holds the "debug" font's glyphs.
constexpr int32_t kDebugImage = 15;
constexpr int32_t kDebugImageWidth = 256, kDebugImageHeight = 128;

}  // namespace

CFontOV* CFontOV::MakeEmbeddedFont() {
    auto* font = new CFontOV();
    font->SetName("Roboto Mono");
    font->size = 11;
    font->bold = true;
    font->first = 32;
    font->charset = 1;
    font->antialias = 2;
    font->last = 127;
    const auto* records = reinterpret_cast<const uint8_t*>(g_DefaultFontGlyphs);
    font->ownedGlyphs.assign(records, records + sizeof(g_DefaultFontGlyphs));
    font->AdoptOwnedGlyphs();
    // A texture frees the loose image it is made from, so it gets a copy of the built-in one.
    auto* image = static_cast<uint8_t*>(MemoryManager_Alloc(g_DefaultFontImageSize, __FILE__, __LINE__, false));
    std::memcpy(image, g_DefaultFontImage, g_DefaultFontImageSize);
    font->textureIndex = GR_Texture_Create_From_Image(image, int32_t(g_DefaultFontImageSize));
    const Texture* texture = GR_Texture_Get_If_Exists(font->textureIndex);
    if (!texture || !texture->device) MemoryManager_Free(image);
    font->SetOwnPageEntry(font->textureIndex, texture ? texture->width : 0, texture ? texture->height : 0);
    return font;
}

CFontOV* CFontOV::MakeDebugFont() {
    auto* font = new CFontOV();
    font->SetName("debug");
    font->size = 10;
    font->antialias = 3;
    font->first = kDebugFontFirst;
    font->last = kDebugFontFirst + kDebugFontGlyphCount - 1;
    font->ownedGlyphs.resize(sizeof(FontGlyph) * kDebugFontGlyphCount);
    auto* glyphs = reinterpret_cast<FontGlyph*>(font->ownedGlyphs.data());
    for (int32_t i = 0; i < kDebugFontGlyphCount; ++i) {
        const uint8_t* box = g_DebugFontGlyphs[i];
        glyphs[i] = {uint16_t(kDebugFontFirst + i), box[0], box[1], box[2], box[3], box[2], 0, 0};
    }
    font->AdoptOwnedGlyphs();
    font->textureIndex =
        GR_Texture_Create_From_Device_Texture(GR_D3D_Create_Builtin_Texture(kDebugImage), kDebugImageWidth, kDebugImageHeight);
    font->SetOwnPageEntry(font->textureIndex, kDebugImageWidth, kDebugImageHeight);
    // Its glyphs sit in cells without a border: the quads grow by half a pixel to take their edges.
    font->quadInset = 0.5f;
    return font;
}
