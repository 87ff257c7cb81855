#include "graphics/fonts/Font.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/values/Double.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kSpace = 32;
// A glyph names its frame in a 16-bit field, so a sprite font holds at most this many glyphs (the
// added space included).
constexpr int32_t kMaxSpriteGlyphs = std::numeric_limits<int16_t>::max();
// The space's advance when the font has no other glyph to take it from.
constexpr int32_t kNoWidestShift = -999;

int16_t ClampToInt16(double value) {
    return int16_t(std::clamp<int32_t>(Double_TruncToInt32(value), std::numeric_limits<int16_t>::min(),
                                       std::numeric_limits<int16_t>::max()));
}

// Glyph `frame` of the sprite for the character: its frame index in the width field, the sprite's
// height, and an advance of the frame's drawn width (proportional) or the sprite's.
FontGlyph SpriteGlyph(const CSprite& sprite, int32_t frame, int32_t character, bool proportional, int32_t separation) {
    double left = 0, right = sprite.width;
    if (proportional && frame < sprite.frameCount) {
        const uint8_t* record = sprite.type == SPRITE_TYPE_BITMAP ? sprite.FrameEntry(frame) : nullptr;
        if (record) {
            const TexturePageEntry entry = TexturePageEntry_Read(record);
            left = entry.xOffset;
            right = left + entry.cropWidth;
        } else {
            const SpriteBox bounds = sprite.GetFrameBounds(frame);
            left = bounds.left;
            right = bounds.right;
        }
    }
    FontGlyph glyph{};
    glyph.character = uint16_t(character);
    glyph.width = int16_t(frame);
    glyph.height = ClampToInt16(sprite.height);
    glyph.shift = ClampToInt16(right - left + separation);
    glyph.offset = ClampToInt16(-left);
    return glyph;
}

}  // namespace

CFontOV* CFontOV::MakeSpriteFont(int32_t spriteIndex, const std::vector<int32_t>& characters, bool proportional,
                                 int32_t separation) {
    auto* font = new CFontOV();
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite || !sprite->HasPageEntries() || !sprite->pageEntries[0]) {
        font->valid = false;
        return font;
    }
    font->SetName(sprite->name);
    font->spriteIndex = spriteIndex;
    const bool hasSpace = std::any_of(characters.begin(), characters.end(), [](int32_t c) { return uint16_t(c) == kSpace; });
    const int32_t n = int32_t(std::min<int64_t>({int64_t(sprite->frameCount), int64_t(characters.size()),
                                                 int64_t(kMaxSpriteGlyphs - 1)}));
    std::vector<FontGlyph> glyphs;
    glyphs.reserve(size_t(n) + 1);
    for (int32_t j = 0; j < n; ++j) glyphs.push_back(SpriteGlyph(*sprite, j, characters[size_t(j)], proportional, separation));
    if (!hasSpace) {
        // The added space is as wide as the widest character.
        int32_t widest = kNoWidestShift;
        for (const FontGlyph& glyph : glyphs) widest = std::max<int32_t>(widest, glyph.shift);
        glyphs.push_back(SpriteGlyph(*sprite, n, kSpace, proportional, separation));
        glyphs.back().shift = int16_t(widest);
    }
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    font->ownedGlyphs.resize(glyphs.size() * sizeof(FontGlyph));
    std::memcpy(font->ownedGlyphs.data(), glyphs.data(), font->ownedGlyphs.size());
    font->AdoptOwnedGlyphs();
    if (!glyphs.empty()) font->first = glyphs.front().character;
    font->last = font->first + font->GlyphCount();
    return font;
}
