#include "graphics/batch/VertexBatch.h"
#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/OutlineFonts.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Angles (degrees) below this draw unturned.
constexpr float kUnturnedAngle = 0.001f;

// What a font's glyph quads draw from: the page's device texture and texel size, and the page
// entry's place on it (0, 0 without one).
struct GlyphSource {
    DeviceTexture* device = nullptr;
    float texelWidth = 0, texelHeight = 0;
    TexturePageEntry entry{};
    bool hasEntry = false;
};

// False when the font has no texture or its texture cannot be had: the font draws nothing.
bool FindSource(const CFontOV& font, GlyphSource* source) {
    int32_t index = font.textureIndex;
    if (font.pageEntry) {
        source->entry = TexturePageEntry_Read(font.pageEntry);
        source->hasEntry = true;
        index = source->entry.texturePage;
    }
    if (index < 0) return false;
    const Texture* texture = GR_Texture_Get(index, false, false, false, true);
    if (!texture || !texture->device) return false;
    source->device = texture->device;
    source->texelWidth = texture->texelWidth;
    source->texelHeight = texture->texelHeight;
    return true;
}

// The four corner words (top-left, top-right, bottom-right, bottom-left) of the one-colour draws;
// in corner-tag mode bits 0 and 16 name the corner. The colour's own top byte (the draw colour
// word carries the draw alpha there) gives way to the alpha, so that it cannot raise it.
struct CornerWords {
    uint32_t word[4];
};
CornerWords MakeCornerWords(uint32_t colour, float alpha) {
    const uint32_t w = (colour & 0xffffff) | Alpha_ToByte(alpha) << 24;
    CornerWords words{{w, w, w, w}};
    if (g_DrawState.CornerTagMode) {
        const uint32_t tags[4] = {0x00000, 0x00001, 0x10000, 0x10001};
        for (int i = 0; i < 4; ++i) words.word[i] = (w & ~0x10001u) | tags[i];
    }
    return words;
}

struct UVRect {
    float left, top, right, bottom;
};
// The glyph's image with a pixel around it, grown by the inset when it lies on a page entry.
UVRect GlyphUVs(const GlyphSource& s, const FontGlyph& g, float inset) {
    const float ex = s.hasEntry ? float(s.entry.x) : 0, ey = s.hasEntry ? float(s.entry.y) : 0;
    const float i = s.hasEntry ? inset : 0;
    return {(ex + float(g.x) - 1 - i) * s.texelWidth, (ey + float(g.y) - 1 - i) * s.texelHeight,
            (ex + float(g.x) - 1 + float(g.width) + 2 + i) * s.texelWidth,
            (ey + float(g.y) - 1 + float(g.height) + 2 + i) * s.texelHeight};
}

// Six vertices on the corners (x, y pairs: top-left, top-right, bottom-right, bottom-left); false
// when the batch has no room.
bool EmitQuad(const GlyphSource& s, const float (&cx)[4], const float (&cy)[4], const UVRect& uv, const CornerWords& c) {
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, s.device, VERTEX_FORMAT_TEXTURED, 6));
    if (!v) return false;
    const float z = GR_Depth;
    const VertexTextured tl{uv.left, uv.top, c.word[0], cx[0], cy[0], z};
    const VertexTextured tr{uv.right, uv.top, c.word[1], cx[1], cy[1], z};
    const VertexTextured br{uv.right, uv.bottom, c.word[2], cx[2], cy[2], z};
    const VertexTextured bl{uv.left, uv.bottom, c.word[3], cx[3], cy[3], z};
    v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
    return true;
}

// The glyph's kerning against the glyph before it (null when there was none), else 0.
float KerningAmount(const FontGlyph* previous, const FontGlyph& glyph) {
    if (!previous || glyph.kerningCount <= 0) return 0;
    const FontKerning* pair = CFontOV::FindKerning(previous->character, &glyph);
    return pair ? float(pair->amount) : 0;
}

// A move of (dx, dy) in the turned line's own frame, on screen.
struct LocalStep {
    float xs, ys, s, c;
    void Move(float dx, float dy, float* x, float* y) const {
        *x += dx * xs * c + dy * ys * s;
        *y += -dx * xs * s + dy * ys * c;
    }
};

// The line's total advance for the gradient draws, truncated at every glyph; a line whose glyphs
// do not advance takes the left-edge colours.
float GradientWidth(const CFontOV& font, const int32_t* text) {
    float total = 0;
    for (; *text; ++text) total = std::trunc(total + float(font.GetGlyphShift(*text)) * font.scaleX);
    return total;
}
struct GlyphColours {
    int32_t c[4];
};
GlyphColours GradientColours(float start, float end, float total, int32_t c1, int32_t c2, int32_t c3, int32_t c4) {
    const float f0 = total != 0 ? start / total : 0, f1 = total != 0 ? end / total : 0;
    return {{Colour_Merge(c1, c2, f0), Colour_Merge(c1, c2, f1), Colour_Merge(c4, c3, f1), Colour_Merge(c4, c3, f0)}};
}

// The part of the glyph's image with its border, at (x, y), turned by the angle (radians).
void DrawGlyphPart(const CFontOV& font, const GlyphSource& s, const FontGlyph& g, float x, float y, float xs, float ys,
                   float angle, const GlyphColours& k, float alpha) {
    const float left = float(g.x) - 1, top = float(g.y) - 1, w = float(g.width) + 2, h = float(g.height) + 2;
    if (s.hasEntry) {
        GR_PageEntry_Draw_General(&s.entry, left, top, w, h, x, y, xs, ys, angle, k.c[0], k.c[1], k.c[2], k.c[3], alpha);
    } else {
        GR_Texture_Draw_General(font.textureIndex, left, top, w, h, x, y, xs, ys, angle, k.c[0], k.c[1], k.c[2], k.c[3],
                                alpha);
    }
}

constexpr int32_t kSpace = 32;

// The glyphs of an SDF font draw between Font_BeginSDF and Font_EndSDF.
class SDFScope {
public:
    explicit SDFScope(const CFontOV& font) : font_(font.sdfEnabled ? &font : nullptr) {
        if (font_) Font_BeginSDF(font_);
    }
    ~SDFScope() {
        if (font_) Font_EndSDF();
    }
    SDFScope(const SDFScope&) = delete;
    SDFScope& operator=(const SDFScope&) = delete;

private:
    const CFontOV* font_;
};

// Sprite fonts draw frames of their sprite; null for other fonts, and for a sprite font whose
// sprite was deleted, which draws nothing.
const CSprite* FontSprite(const CFontOV& font) { return font.spriteIndex >= 0 ? Sprite_Get(font.spriteIndex) : nullptr; }

// A sprite font's line in one colour: each glyph but the space is its frame drawn (about the
// sprite's origin) at the pen moved by the glyph's offset along the line; the pen then moves by
// the advance, and by the letter spacing after every code point. Sprite glyphs have no kerning.
void DrawSpriteLine(const CFontOV& font, const CSprite& sprite, float x, float y, const int32_t* text,
                    const LocalStep& step, float angle, uint32_t colour, float alpha, float letterSpacing) {
    for (; *text; ++text) {
        if (const FontGlyph* glyph = font.FindGlyph(*text)) {
            if (glyph->character != kSpace) {
                float gx = x, gy = y;
                step.Move(float(glyph->offset), 0, &gx, &gy);
                sprite.Draw(float(glyph->width), gx, gy, step.xs, step.ys, angle, int32_t(colour & 0xffffff), alpha);
            }
            step.Move(float(glyph->shift), 0, &x, &y);
        }
        x += letterSpacing;
    }
}

// A sprite font's gradient line: the frames drawn whole from their top-left corner, so the pen
// first moves back by the sprite's origin.
void DrawSpriteGradientLine(const CFontOV& font, const CSprite& sprite, float x, float y, const int32_t* text,
                            const LocalStep& step, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                            float alpha) {
    const float total = GradientWidth(font, text);
    step.Move(-float(sprite.originX), -float(sprite.originY), &x, &y);
    float position = 0;
    for (; *text; ++text) {
        const FontGlyph* glyph = font.FindGlyph(*text);
        if (!glyph) continue;
        const float advance = float(glyph->shift) * font.scaleX;
        if (glyph->character != kSpace) {
            float gx = x, gy = y;
            step.Move(float(glyph->offset), 0, &gx, &gy);
            const GlyphColours k = GradientColours(position, position + advance, total, c1, c2, c3, c4);
            sprite.DrawGeneral(glyph->width, 0, 0, float(sprite.width), float(sprite.height), gx, gy, step.xs, step.ys,
                               angle, k.c[0], k.c[1], k.c[2], k.c[3], alpha);
        }
        step.Move(float(glyph->shift), 0, &x, &y);
        position += advance;
    }
}

// The plain and spaced draws: quads at the pen, moved on by each glyph's advance, and by the
// spacings after every code point.
void DrawLine(const CFontOV& font, float x, float y, const int32_t* text, uint32_t colour, float alpha,
              float letterSpacing, float wordSpacing) {
    GlyphSource s;
    if (!text || !FindSource(font, &s)) return;
    const SDFScope sdf(font);
    const CornerWords words = MakeCornerWords(colour, alpha);
    const float sx = font.scaleX, sy = font.scaleY, i = font.quadInset;
    const float t = font.sdfEnabled ? float(font.sdfSpread) : 0;
    const FontGlyph* previous = nullptr;
    for (; *text; ++text) {
        const FontGlyph* glyph = font.FindGlyph(*text);
        if (glyph) {
            x += KerningAmount(previous, *glyph) * sx;
            if (font.HasImage(*glyph)) {
                const float left = x + (float(glyph->offset) - t) * sx - 1 - i;
                const float right = x + (float(glyph->offset) - t) * sx - 1 + i + float(glyph->width + 2) * sx;
                const float top = y - 1 - t - i, bottom = y - 1 - t + i + float(glyph->height + 2) * sy;
                if (!EmitQuad(s, {left, right, right, left}, {top, top, bottom, bottom}, GlyphUVs(s, *glyph, i), words)) return;
            }
            x += float(glyph->shift) * sx;
        }
        previous = glyph;
        x += letterSpacing + (*text == 32 ? wordSpacing : 0);
    }
}

}  // namespace

void CFontOV::Draw(float x, float y, const int32_t* text, uint32_t colour, float alpha) const {
    y -= float(ascenderOffset) * scaleY;
    if (spriteIndex >= 0) {
        const CSprite* sprite = FontSprite(*this);
        if (sprite && text) DrawSpriteLine(*this, *sprite, x, y, text, {scaleX, scaleY, 0, 1}, 0, colour, alpha, 0);
        return;
    }
    DrawLine(*this, x, y, text, colour, alpha, 0, 0);
}

void CFontOV::DrawSpaced(float x, float y, const int32_t* text, uint32_t colour, float alpha, float letterSpacing,
                         float wordSpacing) const {
    // y names the top of the line box.
    y += float(lineHeight - ascender - ascenderOffset) * scaleY;
    if (spriteIndex >= 0) {
        // The frames are drawn about the sprite's origin, so the pen moves by it to place their
        // top-left corners on the line box; spaces take no word spacing.
        const CSprite* sprite = FontSprite(*this);
        if (!sprite || !text) return;
        DrawSpriteLine(*this, *sprite, x + float(sprite->originX) * scaleX, y + float(sprite->originY) * scaleY, text,
                       {scaleX, scaleY, 0, 1}, 0, colour, alpha, letterSpacing);
        return;
    }
    DrawLine(*this, x, y, text, colour, alpha, letterSpacing, wordSpacing);
}

void CFontOV::DrawTransformed(float x, float y, const int32_t* text, float xs, float ys, float angle, uint32_t colour,
                              float alpha) const {
    const bool turned = !(std::fabs(angle) < kUnturnedAngle);
    const float a = angle * kDegreesToRadians;
    const LocalStep step{xs, ys, turned ? std::sin(a) : 0, turned ? std::cos(a) : 1};
    if (spriteIndex >= 0) {
        const CSprite* sprite = FontSprite(*this);
        if (!sprite || !text) return;
        step.Move(0, -float(ascenderOffset), &x, &y);
        DrawSpriteLine(*this, *sprite, x, y, text, step, angle, colour, alpha, 0);
        return;
    }
    GlyphSource s;
    if (!text || !FindSource(*this, &s)) return;
    const SDFScope sdf(*this);
    const CornerWords words = MakeCornerWords(colour, alpha);
    const float i = quadInset, t = sdfEnabled ? float(sdfSpread) : 0;
    if (turned) step.Move(0, -float(ascenderOffset), &x, &y); else y -= float(ascenderOffset) * ys;
    const FontGlyph* previous = nullptr;
    for (; *text; ++text) {
        const FontGlyph* glyph = FindGlyph(*text);
        previous = glyph ? previous : nullptr;
        if (!glyph) continue;
        const float kerning = KerningAmount(previous, *glyph);
        previous = glyph;
        const float w = float(glyph->width), h = float(glyph->height);
        float cx[4], cy[4];
        if (!turned) {
            x += kerning * xs;
            const float left = x + (float(glyph->offset) - 1 - t) * xs - i, top = y - (t + 1) * ys - i;
            const float right = x + (float(glyph->offset) - 1 - t) * xs + (w + 2) * xs + i;
            const float bottom = y - (t + 1) * ys + (h + 2) * ys + i;
            cx[0] = cx[3] = left, cx[1] = cx[2] = right, cy[0] = cy[1] = top, cy[2] = cy[3] = bottom;
        } else {
            step.Move(kerning, 0, &x, &y);
            cx[0] = x, cy[0] = y;
            step.Move(float(glyph->offset) - 1 - t, -1 - t, &cx[0], &cy[0]);
            cx[1] = cx[0], cy[1] = cy[0];
            step.Move(w + 2, 0, &cx[1], &cy[1]);
            cx[3] = cx[0], cy[3] = cy[0];
            step.Move(0, h + 2, &cx[3], &cy[3]);
            cx[2] = cx[1], cy[2] = cy[1];
            step.Move(0, h + 2, &cx[2], &cy[2]);
            for (int c = 0; c < 4; ++c) {
                const float grow = c < 2 ? -i : i;
                cx[c] += grow, cy[c] += grow;
            }
        }
        if (HasImage(*glyph) && !EmitQuad(s, cx, cy, GlyphUVs(s, *glyph, i), words)) return;
        if (turned) step.Move(float(glyph->shift), 0, &x, &y); else x += float(glyph->shift) * xs;
    }
}

void CFontOV::DrawColour(float x, float y, const int32_t* text, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                         float alpha) const {
    y -= float(ascenderOffset) * scaleY;
    if (spriteIndex >= 0) {
        const CSprite* sprite = FontSprite(*this);
        if (sprite && text) DrawSpriteGradientLine(*this, *sprite, x, y, text, {scaleX, scaleY, 0, 1}, 0, c1, c2, c3, c4, alpha);
        return;
    }
    GlyphSource s;
    if (!text || !FindSource(*this, &s)) return;
    const SDFScope sdf(*this);
    const float total = GradientWidth(*this, text), t = sdfEnabled ? float(sdfSpread) : 0;
    float position = 0;
    const FontGlyph* previous = nullptr;
    for (; *text; ++text) {
        const FontGlyph* glyph = FindGlyph(*text);
        previous = glyph ? previous : nullptr;
        if (!glyph) continue;
        x += KerningAmount(previous, *glyph) * scaleX;
        previous = glyph;
        const float advance = float(glyph->shift) * scaleX;
        if (HasImage(*glyph)) {
            const float xs = s.hasEntry ? scaleX : 1, ys = s.hasEntry ? scaleY : 1;
            DrawGlyphPart(*this, s, *glyph, x + float(glyph->offset) - t - 1, y - 1 - t, xs, ys, 0,
                          GradientColours(position, position + advance, total, c1, c2, c3, c4), alpha);
        }
        x += advance;
        position += advance;
    }
}

void CFontOV::DrawTransformedColour(float x, float y, const int32_t* text, float xs, float ys, float angle, int32_t c1,
                                    int32_t c2, int32_t c3, int32_t c4, float alpha) const {
    const float a = angle * kDegreesToRadians;
    const LocalStep step{xs, ys, std::sin(a), std::cos(a)};
    step.Move(0, -float(ascenderOffset), &x, &y);
    if (spriteIndex >= 0) {
        const CSprite* sprite = FontSprite(*this);
        if (sprite && text) DrawSpriteGradientLine(*this, *sprite, x, y, text, step, angle, c1, c2, c3, c4, alpha);
        return;
    }
    GlyphSource s;
    if (!text || !FindSource(*this, &s)) return;
    const SDFScope sdf(*this);
    const float total = GradientWidth(*this, text), t = sdfEnabled ? float(sdfSpread) : 0;
    float position = 0;
    const FontGlyph* previous = nullptr;
    for (; *text; ++text) {
        const FontGlyph* glyph = FindGlyph(*text);
        previous = glyph ? previous : nullptr;
        if (!glyph) continue;
        step.Move(KerningAmount(previous, *glyph), 0, &x, &y);
        previous = glyph;
        const float advance = float(glyph->shift) * scaleX;
        if (HasImage(*glyph)) {
            float gx = x, gy = y;
            step.Move(float(glyph->offset) - 1 - t, -1 - t, &gx, &gy);
            DrawGlyphPart(*this, s, *glyph, gx, gy, xs, ys, a,
                          GradientColours(position, position + advance, total, c1, c2, c3, c4), alpha);
        }
        step.Move(float(glyph->shift), 0, &x, &y);
        position += advance;
    }
}
