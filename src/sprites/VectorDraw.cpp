/*
 * Draws a frame of a vector sprite by walking its objects in order, with the stencil buffer
 * counting how many active clip shapes cover each pixel. A clip shape adds one with colour and
 * depth writes off, later objects pass only where the count equals the number of active clips, and
 * an ended clip is drawn again to subtract one. The counting relies on a stencil of zero under the
 * sprite at the start. DrawVector saves the device states before its first change and puts them
 * back at the end; DrawVectorTiled repeats it over an area.
 */
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/values/Double.h"
#include "sprites/Sprite.h"
#include "sprites/VectorDraw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// Render states the clipping touches, and the sampler addressing the fills set.
enum : int32_t {
    kDepthWrite = 4,
    kColourWriteMask = 24,
    kStencilTest = 25,
    kStencilPassAction = 28,
    kStencilComparison = 29,
    kStencilReference = 30,
};
// SavedStates::render follows this order. A state that the clipping changes must be listed here,
// or it would stay changed after the draw.
constexpr int32_t kSavedRenderStates[] = {kStencilReference, kStencilTest, kStencilComparison, kStencilPassAction,
                                          kColourWriteMask, kDepthWrite};
constexpr int32_t kSavedSamplerStates[] = {2, 3};
constexpr uint32_t kCompareEqual = 3, kCompareAlways = 8;
constexpr uint32_t kStencilKeep = 1, kStencilIncrementWrap = 7, kStencilDecrementWrap = 8;

// Reads the states when constructed, so it has to be made before the first change. Nothing is put
// back until Restore is called.
struct SavedStates {
    uint32_t render[std::size(kSavedRenderStates)];
    uint32_t sampler[std::size(kSavedSamplerStates)];

    SavedStates() {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i)
            render[i] = g_RenderStates.GetRenderState(kSavedRenderStates[i]);
        for (size_t i = 0; i < std::size(kSavedSamplerStates); ++i)
            sampler[i] = g_RenderStates.GetSamplerState(0, kSavedSamplerStates[i]);
    }
    uint32_t Render(int32_t state) const {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i) {
            if (kSavedRenderStates[i] == state) return render[i];
        }
        // A state that isn't in the list reads as 0.
        return 0;
    }
    void Restore() const {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i)
            g_RenderStates.SetRenderState(kSavedRenderStates[i], render[i]);
        for (size_t i = 0; i < std::size(kSavedSamplerStates); ++i)
            g_RenderStates.SetSamplerState(0, kSavedSamplerStates[i], sampler[i]);
    }
};

void SetStencil(uint32_t comparison, uint32_t action) {
    g_RenderStates.SetRenderState(kStencilComparison, comparison);
    g_RenderStates.SetRenderState(kStencilPassAction, action);
}

// Clip shapes write only the stencil.
void HideWrites() {
    g_RenderStates.SetRenderState(kColourWriteMask, 0);
    g_RenderStates.SetRenderState(kDepthWrite, 0);
}

// From here on only pixels inside all `clips` active clips are drawn.
void DrawInside(int32_t clips, const SavedStates& saved) {
    // With two active clips the reference is 2, so a pixel covered by just one of them holds 1 and
    // is rejected.
    g_RenderStates.SetRenderState(kStencilReference, uint32_t(clips));
    SetStencil(kCompareEqual, kStencilKeep);
    g_RenderStates.SetRenderState(kColourWriteMask, saved.Render(kColourWriteMask));
    g_RenderStates.SetRenderState(kDepthWrite, saved.Render(kDepthWrite));
}

// Matrices here act on row vectors, so the offset sits in elements 12 and 13.
void Translation(float* m, float x, float y) {
    GR_Matrix_Identity(m);
    m[12] = x, m[13] = y;
}

// The on-screen length in pixels of one shape unit along the longer axis, under transform m.
float PixelsPerUnit(const float* m) {
    float p[16];
    GR_Matrix_Multiply(p, m, g_Matrices[MATRIX_WORLD_VIEW_PROJECTION]);
    auto project = [&](float x, float y, float out[2]) {
        const float z = GR_Depth;
        const float w = x * p[3] + y * p[7] + z * p[11] + p[15];
        out[0] = (x * p[0] + y * p[4] + z * p[8] + p[12]) / w * float(g_Viewport.width);
        out[1] = (x * p[1] + y * p[5] + z * p[9] + p[13]) / w * float(g_Viewport.height);
    };
    float origin[2], alongX[2], alongY[2];
    project(0, 0, origin);
    project(1, 0, alongX);
    project(0, 1, alongY);
    const float lengthX = std::hypot(alongX[0] - origin[0], alongX[1] - origin[1]);
    const float lengthY = std::hypot(alongY[0] - origin[0], alongY[1] - origin[1]);
    // Clip space runs from -1 to 1, two units across the viewport, so the scaled lengths are twice
    // the pixel lengths: a step of 0.01 on an 800 pixel width gives 8 and means 4 pixels.
    return std::max(lengthX, lengthY) / 2;
}

}  // namespace

void CSprite::DrawVectorItem(const VectorFrameObject& object, const float* spriteTransform, const float* gradientBase,
                             const int32_t* colour, const int32_t* fringeColour, bool antiAlias) const {
    float m[16];
    GR_Matrix_Multiply(m, object.matrix, spriteTransform);
    const float level = g_DrawState.swfAntiAliasLevel;
    float fringeScale = 1;
    if (antiAlias) {
        const float q = PixelsPerUnit(m);
        // At level 1 and 4 pixels per unit the fringe is 0.25 units wide, one pixel on screen at
        // any scale. A shape squashed to nothing has q at 0 and takes the level itself, which
        // avoids dividing by zero.
        fringeScale = q > 0 ? level / q : level;
    }
    VectorShapeDraw draw{m, fringeScale, antiAlias, gradientBase, colour, fringeColour, &object, nullptr, 0, 0};
    // Under a shader, solid fills sample the top-left texel of the first frame's page, so that the
    // shader always has a texture to read.
    if (g_ShaderState.current && !pageEntries.empty() && pageEntries[0]) {
        const TexturePageEntry entry = TexturePageEntry_Read(pageEntries[0]);
        const Texture* page = GR_Texture_Get(entry.texturePage, false, false, false, true);
        if (page && page->device) {
            draw.solidTexture = page->device;
            draw.solidU = float(entry.x) * page->texelWidth;
            draw.solidV = float(entry.y) * page->texelHeight;
        }
    }
    // A hidden object, or one whose shape index is outside the table, draws nothing.
    if (object.visible == 0 || object.shape < 0 || size_t(object.shape) >= vectorShapes.size()) return;
    VectorShape_Draw(*this, vectorShapes[size_t(object.shape)], draw);
}

void CSprite::DrawVector(int32_t frame, float originX, float originY, float x, float y, float xScale, float yScale,
                         float angle, int32_t colour, float alpha) const {
    if (vectorShapes.empty() || !vectorFrames || vectorFrames->frames.empty()) return;
    const SavedStates saved;
    // Truncates, so alpha 0.5 gives 127; values outside 0 to 1 are clamped.
    const int32_t alphaByte = alpha * 255 > 255 ? 255 : alpha * 255 < 0 ? 0 : Double_TruncToInt32(alpha * 255);
    // Red is the low byte of the colour. The fringe takes the same colour with alpha 0.
    const int32_t colourVector[4] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, alphaByte};
    const int32_t fringeVector[4] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, 0};
    const std::vector<VectorFrame>& frames = vectorFrames->frames;
    // The frame number is wrapped first, so the index stays within the list, which was found not
    // empty above.
    const VectorFrame& shown = frames[size_t(Sprite_WrapFrame(frame, int32_t(frames.size())))];

    float toOrigin[16], scale[16], rotation[16], place[16], step[16], transform[16];
    // With row vectors the left matrix acts first: move the origin to zero, scale, rotate, then
    // move to x, y. Another order would turn or scale the sprite about the wrong point. The origin
    // is divided by VectorUnit because it is subtracted before the scale, which multiplies by
    // VectorUnit, is applied.
    Translation(toOrigin, -originX / VectorUnit, -originY / VectorUnit);
    GR_Matrix_Identity(scale);
    scale[0] = xScale * VectorUnit, scale[5] = yScale * VectorUnit;
    GR_Matrix_Build_Rotation_Z(rotation, angle);
    Translation(place, x, y);
    GR_Matrix_Multiply(step, toOrigin, scale);
    GR_Matrix_Multiply(transform, step, rotation);
    GR_Matrix_Multiply(step, transform, place);
    // The products alternate between two buffers, so that no multiply writes over its own input;
    // the result ends in `step`.
    std::copy(step, step + 16, transform);

    float gradientBase[16];
    GR_Matrix_Identity(gradientBase);
    // Maps gradient space from -16384..16384 to 0..1: -16384 / 32768 + 0.5 is 0, and 16384 gives
    // 1.
    gradientBase[0] = gradientBase[5] = 1.0f / 32768.0f;
    gradientBase[12] = gradientBase[13] = 0.5f;

    auto drawItem = [&](const VectorFrameObject& object, bool antiAlias) {
        DrawVectorItem(object, transform, gradientBase, colourVector, fringeVector, antiAlias);
    };
    std::vector<const VectorFrameObject*> clips;
    clips.reserve(shown.objects.size());
    int32_t active = 0;
    bool mayAntiAlias = true;
    for (const VectorFrameObject& object : shown.objects) {
        // Clips that end below this depth are taken out of the stencil again, oldest first.
        bool undone = false;
        for (auto clip = clips.begin(); clip != clips.end();) {
            // A clip with clipDepth 5 still holds for an object at depth 5 and is taken out when
            // one at depth 6 comes.
            if ((*clip)->clipDepth >= object.depth) {
                ++clip;
                continue;
            }
            SetStencil(kCompareAlways, kStencilDecrementWrap);
            HideWrites();
            // Drawn without a fringe, as it was when it was added, so the same pixels are counted
            // down again.
            drawItem(**clip, false);
            // Colour and depth writes come back on, and the reference drops to the clips that are
            // left.
            DrawInside(active - 1, saved);
            --active;
            clip = clips.erase(clip);
            undone = true;
        }
        if (undone) mayAntiAlias = true;
        const bool isClip = object.clipDepth > 0;
        if (isClip) {
            clips.push_back(&object);
            ++active;
            g_RenderStates.SetRenderState(kStencilTest, 1);
            SetStencil(kCompareAlways, kStencilIncrementWrap);
            HideWrites();
            // Fringe triangles would be counted in the stencil as well, so a clip shape is drawn
            // without them.
            mayAntiAlias = false;
        }
        // Without clips the stencil test is off and objects draw unmasked.
        if (active == 0) {
            g_RenderStates.SetRenderState(kStencilTest, 0);
            mayAntiAlias = true;
        }
        drawItem(object, mayAntiAlias && g_DrawState.swfAntiAliasing);
        if (isClip) {
            // The clip now counts, so the objects after it are held to the new number.
            DrawInside(active, saved);
            mayAntiAlias = true;
        }
    }
    // Clips still active after the last object are subtracted too, so that the next sprite starts
    // from the stencil this one found. The stencil test is still on here, which the decrement
    // needs.
    if (!clips.empty()) {
        SetStencil(kCompareAlways, kStencilDecrementWrap);
        HideWrites();
        for (const VectorFrameObject* clip : clips) drawItem(*clip, false);
    }
    saved.Restore();
}

// Lays unrotated copies in a grid; an axis that isn't tiled has one copy at the given position.
void CSprite::DrawVectorTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileHorizontally,
                              bool tileVertically, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                              int32_t colour, float alpha) const {
    if (xScale == 0 || yScale == 0) return;
    struct Axis {
        float start;
        int32_t count;
    };
    // Copies along one axis: from just before the area's start, enough to cover it.
    auto lay = [](bool tile, float position, float scale, int32_t size, int32_t origin, float areaStart,
                  float areaSize) {
        if (!tile) return Axis{position, 1};
        const float span = std::abs(scale) * float(size);
        float offset = float(origin) * scale;
        // A negative scale mirrors the copy, so its origin is measured from the other edge: origin
        // 8, size 32 and scale -1 give -8 + 32 = 24.
        if (offset < 0) offset += span;
        // Catches a zero size and NaN before span is used as a divisor.
        if (!(span > 0)) return Axis{position, 1};
        float c = position - areaStart - offset;
        // The double fmod brings a negative distance into range as well: -10 with span 32 becomes
        // 22.
        if (!(c >= 0 && c < span)) c = std::fmod(std::fmod(c, span) + span, span);
        // With span 32, origin 0, position 10 and an area from 0 to 100, c is 10 and the first
        // copy starts at -22. ceil(100 / 32) + 1 makes 5 copies, the last starting at 106.
        const float first = offset + areaStart + (c > 0 ? c - span : c);
        // Capped one below the int32 limit, so that adding 1 can't overflow.
        const double copies = std::min(std::ceil(double(areaSize) / span), double(INT32_MAX - 1));
        return Axis{first, Double_TruncToInt32(copies) + 1};
    };
    const Axis columns = lay(tileHorizontally, x, xScale, width, originX, areaLeft, areaWidth);
    const Axis rows = lay(tileVertically, y, yScale, height, originY, areaTop, areaHeight);
    const float w = std::abs(xScale) * float(width), h = std::abs(yScale) * float(height);
    for (int32_t r = 0; r < rows.count; ++r) {
        for (int32_t c = 0; c < columns.count; ++c)
            DrawVector(frame, float(originX), float(originY), columns.start + float(c) * w, rows.start + float(r) * h,
                       xScale, yScale, 0, colour, alpha);
    }
}
