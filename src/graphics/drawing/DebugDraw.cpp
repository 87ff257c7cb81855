/*
 * Queues rectangles and outlined text, then draws them in window pixels with an embedded font. The
 * queueing calls only add to s_batch; the flush takes the whole batch and turns it into vertices
 * in the order queued. DebugDraw_Begin saves the states and matrices and sets up the pixel
 * projection, and DebugDraw_End puts them back. The flush calls neither, so its caller has to
 * bracket it with them.
 */
#include "graphics/drawing/DebugDraw.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/fonts/EmbeddedFontData.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// There is no lock, so queueing and taking must not run on two threads at once.
std::vector<DebugDrawItem> s_batch;

// The longest line a display formats; longer texts are cut.
constexpr size_t kLineBytes = 2048;

// Embedded image 15 holds the glyphs, on a 256 x 128 texture.
constexpr int32_t kFontImage = 15;
constexpr float kFontTextureWidth = 256.0f, kFontTextureHeight = 128.0f;
constexpr int32_t kTabStop = 64;
// Glyphs sit in front of everything the frame drew.
constexpr float kGlyphDepth = 0.7f;

// The render states the overlay's drawing changes: depth test, cull mode and fog (21 and 13);
// blending (12) is switched on.
constexpr int32_t kSavedStates[] = {1, 8, 21, 13};
constexpr int32_t kBlendState = 12;

// The font texture, a texture-table entry made on first use; remade when the table no longer holds
// the one made (the table was emptied at a restart).
struct DebugFontTexture {
    // Negative means no texture has been made yet.
    int32_t index = -1;
    DeviceTexture* device = nullptr;
};
DebugFontTexture s_font;

// There is one copy only, so a second DebugDraw_Begin before the matching end would overwrite what
// the first saved. states[i] belongs to kSavedStates[i].
struct SavedDrawState {
    uint32_t states[std::size(kSavedStates)];
    float world[16], view[16], projection[16];
};
SavedDrawState s_saved;

DeviceTexture* FontTexture() {
    const Texture* texture = s_font.index >= 0 ? GR_Texture_Get_If_Exists(s_font.index) : nullptr;
    // The index alone proves nothing, because a refilled table may hold another texture there; the
    // device pointer has to match as well.
    if (texture && texture->device && texture->device == s_font.device) return s_font.device;
    s_font.index = GR_Texture_Create_From_Device_Texture(GR_D3D_Create_Builtin_Texture(kFontImage), int32_t(kFontTextureWidth),
                                                         int32_t(kFontTextureHeight));
    s_font.device = GR_Texture_Get_Device_Texture(s_font.index);
    return s_font.device;
}

const uint8_t* Glyph(unsigned char c) {
    const int32_t i = int32_t(c) - kDebugFontFirst;
    return i >= 0 && i < kDebugFontGlyphCount ? g_DebugFontGlyphs[i] : nullptr;
}

int32_t CharacterCount(const char* text, int32_t n) {
    const int32_t length = int32_t(std::strlen(text));
    // A count beyond the text is cut to its length, so callers never read past the terminator; a
    // negative one means the whole text.
    return n < 0 ? length : std::min(n, length);
}

// The pen stops at whole pixels: positions given as fractions or out of range start at the
// nearest representable whole pixel.
float WholePixel(float v) {
    // Negated to catch NaN too. NaN, infinities and sizes from 1e9 up become 0, while -2.7 becomes
    // -2.
    if (!(std::fabs(v) < 1e9f)) return 0.0f;
    return std::trunc(v);
}

void Quad(VertexTextured* v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, uint32_t colour) {
    const VertexTextured tl{u0, v0, colour, x0, y0, kGlyphDepth}, tr{u1, v0, colour, x1, y0, kGlyphDepth};
    const VertexTextured br{u1, v1, colour, x1, y1, kGlyphDepth}, bl{u0, v1, colour, x0, y1, kGlyphDepth};
    // Two triangles sharing the diagonal from top-left to bottom-right. They are written as a
    // list, so that separate glyphs are not joined as they would be in a strip.
    v[0] = tl, v[1] = tr, v[2] = br, v[3] = br, v[4] = bl, v[5] = tl;
}

void DrawRectangle(const DebugDrawItem& item) {
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_TEXTURED, 4));
    if (!v) return;
    const float x0 = item.x, y0 = item.y, x1 = item.x + item.width, y1 = item.y + item.height;
    // A strip needs its corners in zigzag order: bottom-left, top-left, bottom-right, top-right.
    // There is no texture, so the coordinates are 0.
    v[0] = {0, 0, item.colour, x0, y1, 0};
    v[1] = {0, 0, item.colour, x0, y0, 0};
    v[2] = {0, 0, item.colour, x1, y1, 0};
    v[3] = {0, 0, item.colour, x1, y0, 0};
}

// The outline is the text drawn one pixel away on the four diagonals, under the text.
void DrawOutlinedText(const DebugDrawItem& item) {
    constexpr float kOffsets[][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& offset : kOffsets) {
        DebugFont_DrawText(item.x + offset[0], item.y + offset[1], 1, 1, item.outlineColour, item.text.c_str(), -1);
    }
    DebugFont_DrawText(item.x, item.y, 1, 1, item.colour, item.text.c_str(), -1);
}

}  // namespace

void Debug_DrawRectangle(float x, float y, float width, float height, uint32_t colour) {
    s_batch.push_back({DebugDrawItem::Rectangle, x, y, width, height, colour, 0, {}});
}

int32_t Debug_DrawTextOutlined(float x, float y, uint32_t outlineColour, uint32_t textColour, const char* format, ...) {
    if (!format) return 0;
    char line[kLineBytes];
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf writes at most 2047 characters and a terminator, so `line` is a proper string even
    // when cut.
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    s_batch.push_back({DebugDrawItem::TextOutlined, x, y, 0.0f, 0.0f, textColour, outlineColour, line});
    // The 2 covers the outline's one pixel on either side.
    return DebugFont_TextWidth(line, -1) + 2;
}

int32_t DebugFont_TextWidth(const char* text, int32_t n) {
    if (!text) return 0;
    int32_t width = 0;
    const int32_t count = CharacterCount(text, n);
    for (int32_t i = 0; i < count; ++i) {
        // The third glyph byte is its width in pixels, unscaled; characters without a glyph add
        // nothing.
        if (const uint8_t* glyph = Glyph(static_cast<unsigned char>(text[i]))) width += glyph[2];
    }
    return width;
}

int32_t DebugFont_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text, int32_t max) {
    if (!text) return 0;
    const int32_t count = CharacterCount(text, max);
    const float left = WholePixel(x), top = WholePixel(y);
    if (count == 0) return 0;
    // Room for the worst case, six vertices for each character; what spaces, tabs and unknown
    // characters leave over is given back at the end.
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, FontTexture(), VERTEX_FORMAT_TEXTURED, 6 * count));
    if (!v) return 0;
    float pen = left;
    int32_t drawn = 0;
    for (int32_t i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            // Stops are counted from the window's left edge, not from the text's start: a pen at
            // 70 moves to 128, and one already at 64 stays.
            pen = std::ceil(pen / float(kTabStop)) * float(kTabStop);
            continue;
        }
        const uint8_t* glyph = Glyph(c);
        if (!glyph) continue;
        const float width = float(glyph[2]) * xScale, height = float(glyph[3]) * yScale;
        if (c != ' ') {
            const float u0 = float(glyph[0]) / kFontTextureWidth, v0 = float(glyph[1]) / kFontTextureHeight;
            const float u1 = float(glyph[0] + glyph[2]) / kFontTextureWidth, v1 = float(glyph[1] + glyph[3]) / kFontTextureHeight;
            // Placed by glyphs drawn and not by character index, so the used vertices stay packed
            // at the front and the spare ones form one tail.
            Quad(v + 6 * drawn, pen, top, pen + width, top + height, u0, v0, u1, v1, colour);
            ++drawn;
        }
        pen += width;
    }
    // For "a b", 18 vertices were taken and two glyphs drawn, so 6 go back.
    if (drawn < count) GR_VertexBuilder_Unalloc(6 * (count - drawn));
    return int32_t(pen - left);
}

void DebugDraw_Begin() {
    g_RenderStates.PushState();
    for (size_t i = 0; i < std::size(kSavedStates); ++i) s_saved.states[i] = g_RenderStates.GetRenderState(kSavedStates[i]);
    GR_D3D_Get_Matrix(MATRIX_WORLD, s_saved.world);
    GR_D3D_Get_Matrix(MATRIX_VIEW, s_saved.view);
    GR_D3D_Get_Matrix(MATRIX_PROJECTION, s_saved.projection);
    // Window pixels, the origin at the top-left, half a pixel in so that texels land on pixels.
    const int32_t width = std::max(GR_Window_Get_Width(), 1), height = std::max(GR_Window_Get_Height(), 1);
    float world[16], view[16], projection[16];
    GR_Matrix_Identity(world);
    GR_Matrix_Identity(view);
    view[12] = -float(width / 2) - 1.0f / float(width);
    view[13] = 1.0f / float(height) - float(height / 2);
    // Pushes the overlay's depths of 0 and 0.7 to about 16000, well between the projection's
    // planes at 1 and 32000.
    view[14] = 16000.0f;
    // The negative height flips y so that it grows downwards. With a width of 800, x = 0 and x =
    // 800 land near -400 and 400, the sides of the volume.
    GR_Matrix_Build_Ortho(projection, float(width), -float(height), 1.0f, 32000.0f);
    GR_D3D_Set_Matrices(world, view, projection);
    for (const int32_t state : kSavedStates) g_RenderStates.SetRenderState(state, 0);
    g_RenderStates.SetRenderState(kBlendState, 1);
}

void DebugDraw_End() {
    // Pending vertices must be drawn before anything is restored, or they would go out under the
    // frame's own states and matrices.
    GR_VertexBuilder_Flush();
    for (size_t i = 0; i < std::size(kSavedStates); ++i) g_RenderStates.SetRenderState(kSavedStates[i], s_saved.states[i]);
    g_RenderStates.SetRenderState(kBlendState, 1);
    GR_D3D_Set_Matrices(s_saved.world, s_saved.view, s_saved.projection);
    g_RenderStates.PopState(false);
}

// Leaves an empty batch behind, so anything queued while these items are drawn waits for the next
// flush.
std::vector<DebugDrawItem> Debug_TakeDrawBatch() { return std::exchange(s_batch, {}); }

void Debug_FlushDrawBatch() {
    for (const DebugDrawItem& item : Debug_TakeDrawBatch()) {
        if (item.kind == DebugDrawItem::Rectangle) {
            // Also drops NaN sizes, which fail both comparisons.
            if (item.width > 0.0f && item.height > 0.0f) DrawRectangle(item);
        } else {
            DrawOutlinedText(item);
        }
    }
}
