/*
 * Draws sprites whole, in part, stretched, tiled or onto four given corners, choosing the route by
 * sprite type. A typical draw gives up on a sprite without frames, wraps the frame number, drops
 * what lies outside the view where culling applies, and then sends skeletons, vector shapes and
 * enabled nine-slices to their own drawing code. Remaining bitmap frames meet in DrawBitmapFrame,
 * which picks page entry or texture and prints a console line if the draw fails. The draw methods
 * are const and leave the sprite unchanged, but they depend on global state: the depth, the
 * culling switch, the visible bounds and the current skeleton instance.
 */
#include "sprites/SpriteDraw.h"

#include "sprites/SkeletonInstance.h"

#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Double.h"
#include "runtime/values/MathEpsilon.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>

// Null unless other code sets it. CSprite::Draw has no instance parameter and passes this one on,
// while DrawInstance passes its own.
CInstance* Skeleton_CurrentInstance = nullptr;

namespace {

// Angles arrive in degrees. The texture and page-entry draws take radians, while the vector,
// nine-slice and skeleton draws are given the degrees unchanged.
constexpr float kDegreesToRadians = 3.1415927f / 180.0f;

// The console lines of a frame whose page entry or texture could not be drawn, by draw function.
struct FailureLines {
    // Both texts hold one %s, filled with the sprite's name, or with an empty string when it has
    // none.
    const char* entry;
    const char* texture;
};
// Both texts are the same here, so Draw's line does not tell which route failed; the numbers in
// the sets below do.
constexpr FailureLines kDrawLines{"Error attempting to draw sprite %s\n", "Error attempting to draw sprite %s\n"};
constexpr FailureLines kInstanceLines{"Error attempting to draw sprite (3) %s\n", "Error attempting to draw sprite (4) %s\n"};
constexpr FailureLines kSimpleLines{"Error attempting to draw sprite (7) %s\n", "Error attempting to draw sprite (6) %s\n"};
constexpr FailureLines kInstanceSimpleLines{"Error attempting to draw sprite (9) %s\n",
                                            "Error attempting to draw sprite (8) %s\n"};
constexpr FailureLines kStretchedLines{"Error attempting to draw sprite (10) %s\n",
                                       "Error attempting to draw sprite (11) %s\n"};
constexpr FailureLines kPartLines{"Error attempting to draw sprite (12) %s\n", "Error attempting to draw sprite (13) %s\n"};
constexpr FailureLines kGeneralLines{"Error attempting to draw sprite (14) %s\n",
                                     "Error attempting to draw sprite (15) %s\n"};
constexpr FailureLines kTiledLines{"Error attempting to draw sprite (16) %s\n", "Error attempting to draw sprite (17) %s\n"};
// DrawPos has no texture route and so needs a single line.
constexpr const char* kPosLine = "Error attempting to draw sprite (5) %s\n";

// The frame of a sub-image by floor (Draw) or by truncation toward zero (the others), wrapped.
int32_t FloorFrame(float subImage, int32_t count) {
    // The two roundings differ below zero: -0.5 goes to the wrap as -1 here but as 0 from
    // TruncatedFrame, while 2.7 is 2 in both.
    return Sprite_WrapFrame(Double_TruncToInt32(std::floor(subImage)), count);
}
int32_t TruncatedFrame(float subImage, int32_t count) { return Sprite_WrapFrame(Double_TruncToInt32(subImage), count); }

// A draw is dropped unseen when its bounding sphere lies outside the view, unless culling is off.
// Skeleton sprites are never culled: their animation may reach far beyond the frame.
bool Culled(const CSprite& sprite, float x, float y, float radius) {
    // The sphere test runs last, so it is skipped when culling is off or the sprite is a skeleton.
    // Its centre takes the current draw depth.
    return GR_NoCull != 1 && sprite.type != SPRITE_TYPE_SKELETON && !Sprite_SphereInView(x, y, GR_Depth, radius);
}

float ScaledRadius(const CSprite& sprite, float xScale, float yScale) {
    // The larger axis decides, and the absolute values keep mirrored sprites from getting a
    // negative radius: maxRadius 20 at scales -3 and 2 gives 60.
    return std::max(std::abs(float(sprite.maxRadius) * xScale), std::abs(float(sprite.maxRadius) * yScale));
}

// Draws a bitmap frame through (an aligned copy of) its page entry, or its texture when the sprite
// has no page entries; a failed draw prints the function's line.
template <typename EntryDraw, typename TextureDraw>
void DrawBitmapFrame(const CSprite& sprite, int32_t frame, const FailureLines& lines, EntryDraw drawEntry,
                     TextureDraw drawTexture) {
    // The two callbacks must return true on success. They are called at once, so they may capture
    // the caller's locals by reference.
    if (sprite.HasPageEntries()) {
        const uint8_t* record = sprite.FrameEntry(frame);
        TexturePageEntry entry{};
        if (record) entry = TexturePageEntry_Read(record);
        // A missing record is passed on as null instead of being skipped, so the draw's result
        // alone decides whether the line is printed. The entry is a local copy, valid only during
        // the call.
        if (!drawEntry(record ? &entry : nullptr)) g_DebugConsole->Output(lines.entry, sprite.name ? sprite.name : "");
    } else if (!drawTexture(sprite.FrameTextureIndex(frame))) {
        g_DebugConsole->Output(lines.texture, sprite.name ? sprite.name : "");
    }
}

// The scaled, turned and tinted draw about the origin that Draw and DrawInstance share.
void DrawFrameExt(const CSprite& sprite, int32_t frame, const FailureLines& lines, float x, float y, float xScale,
                  float yScale, float radians, int32_t colour, float alpha) {
    const float originX = float(sprite.originX), originY = float(sprite.originY);
    DrawBitmapFrame(
        sprite, frame, lines,
        [&](const TexturePageEntry* entry) {
            return GR_PageEntry_Draw_Ext(entry, originX, originY, x, y, xScale, yScale, radians, colour, alpha);
        },
        [&](int32_t texture) {
            return GR_Texture_Draw_Ext(texture, originX, originY, x, y, xScale, yScale, radians, colour, alpha);
        });
}

// Without an instance the image index counts as 0, the first frame.
float InstanceImageIndex(const CInstance* instance) { return instance ? instance->imageIndex : 0.0f; }

// Tiled page entries cover the visible bounds; a perspective camera of a newer-format game sees
// one untiled frame instead.
TiledDrawArea VisibleTilingArea() {
    const CCamera* camera = g_CameraManager.active;
    // Element 11 of the projection matrix makes w depend on depth: it is zero for an orthographic
    // projection and not zero for a perspective one.
    const bool perspective = View_IsVersion2() && camera && camera->projection[11] != 0;
    return {g_VisibleBounds.left, g_VisibleBounds.top, g_VisibleBounds.right, g_VisibleBounds.bottom, perspective};
}

}  // namespace

float Sprite_ResolveSubImage(float subImage, const CInstance* self) {
    // A sub-image of -1 asks for the instance's own image index. The comparison allows for float
    // error, so a value within epsilon of -1 counts too; -0.5 is returned as it is.
    return std::abs(double(subImage) + 1.0) < Math_GetEpsilon() ? InstanceImageIndex(self) : subImage;
}

int32_t Sprite_ResolveFrame(int32_t frame, const CInstance* self) {
    // The integer form of the same rule: -1 with an image index of 2.7 gives frame 2, and other
    // numbers pass through without being wrapped.
    return frame == -1 ? Double_TruncToInt32(std::floor(InstanceImageIndex(self))) : frame;
}

const uint8_t* CSprite::FrameEntry(int32_t frame) const {
    // The cast turns a negative frame into a huge number, so one comparison rejects both ends of
    // the range.
    return size_t(frame) < pageEntries.size() ? pageEntries[size_t(frame)] : nullptr;
}

int32_t CSprite::FrameTextureIndex(int32_t frame) const {
    // A missing frame gives -1, which DrawBitmapFrame still hands to the texture draw.
    return size_t(frame) < textures.size() ? textures[size_t(frame)] : -1;
}

// True means the error has been reported and the caller must stop. Callers test it late, so a draw
// dropped for an earlier reason raises no error.
bool CSprite::RefuseNineSlice() const {
    if (!NineSliceEnabled()) return false;
    Error_Report("This function can't be used to draw sprites that have nine-slice drawing enabled");
    return true;
}

// Skeleton sprites draw the current instance's skeleton, else their first animation; an enabled
// nine-slice draws the frame as nine regions fitted to the scaled size.
void CSprite::Draw(float subImage, float x, float y, float xScale, float yScale, float angle, int32_t colour,
                   float alpha) const {
    // For a sprite with a sequence a negative sub-image draws nothing; without one it is wrapped
    // into range.
    if (frameCount <= 0 || (sequence && subImage < 0)) return;
    if (type == SPRITE_TYPE_SKELETON) {
        // The skeleton gets the sub-image unrounded, and this branch returns before the frame is
        // wrapped.
        Skeleton_DrawSprite(Skeleton_CurrentInstance, *this, subImage, x, y, xScale, yScale, angle, colour, alpha);
        return;
    }
    const int32_t frame = FloorFrame(subImage, frameCount);
    if (Culled(*this, x, y, ScaledRadius(*this, xScale, yScale))) return;
    if (type == SPRITE_TYPE_VECTOR) {
        DrawVector(frame, float(originX), float(originY), x, y, xScale, yScale, angle, colour, alpha);
        return;
    }
    if (type != SPRITE_TYPE_BITMAP) return;
    if (NineSliceEnabled()) {
        // The nine-slice takes a target size instead of scales: width 100 at xScale 2 is drawn 200
        // wide.
        nineSlice->Draw(x, y, float(width) * xScale, float(height) * yScale, angle, colour, alpha, frame, this, false);
        return;
    }
    const float radians = angle * kDegreesToRadians;
    DrawFrameExt(*this, frame, kDrawLines, x, y, xScale, yScale, radians, colour, alpha);
}

// Follows the same route as Draw, but takes position, scale, angle, blend and alpha from the
// instance, which must not be null.
void CSprite::DrawInstance(CInstance* instance) const {
    if (frameCount <= 0) return;
    const float x = instance->x, y = instance->y;
    const float xScale = instance->imageXScale, yScale = instance->imageYScale;
    if (type == SPRITE_TYPE_SKELETON) {
        // The instance being drawn supplies the skeleton here, whatever Skeleton_CurrentInstance
        // holds.
        Skeleton_DrawSprite(instance, *this, instance->imageIndex, x, y, xScale, yScale, instance->imageAngle,
                            instance->imageBlend, instance->imageAlpha);
        return;
    }
    if (Culled(*this, x, y, ScaledRadius(*this, xScale, yScale))) return;
    // Truncates where Draw floors, so an image index between -1 and 0 shows frame 0.
    const int32_t frame = TruncatedFrame(instance->imageIndex, frameCount);
    const int32_t colour = instance->imageBlend;
    const float alpha = instance->imageAlpha;
    if (type == SPRITE_TYPE_VECTOR) {
        DrawVector(frame, float(originX), float(originY), x, y, xScale, yScale, instance->imageAngle, colour, alpha);
        return;
    }
    if (type != SPRITE_TYPE_BITMAP) return;
    if (NineSliceEnabled()) {
        nineSlice->Draw(x, y, float(width) * xScale, float(height) * yScale, instance->imageAngle, colour, alpha, frame,
                        this, false);
        return;
    }
    const float radians = instance->imageAngle * kDegreesToRadians;
    DrawFrameExt(*this, frame, kInstanceLines, x, y, xScale, yScale, radians, colour, alpha);
}

namespace {

// The unscaled draw that DrawSimple and DrawInstanceSimple share: white in the draw alpha, the
// origin taken off the position; an enabled nine-slice draws at the sprite's size, opaque.
void DrawFrameSimple(const CSprite& sprite, int32_t frame, float x, float y, const FailureLines& lines) {
    if (sprite.type == SPRITE_TYPE_VECTOR) {
        // The colour -1 has all bits set, so its low 24 bits are the same white as the 0xFFFFFF
        // below.
        sprite.DrawVector(frame, float(sprite.originX), float(sprite.originY), x, y, 1, 1, 0, -1, 1);
        return;
    }
    if (sprite.NineSliceEnabled()) {
        sprite.nineSlice->Draw(x, y, float(sprite.width), float(sprite.height), 0, 0xFFFFFF, 1, frame, &sprite, false);
        return;
    }
    // Without scale or angle the origin is a plain shift: x 100 with origin 16 starts at 84. The
    // vector and nine-slice branches above get x and y unshifted.
    const float left = x - float(sprite.originX), top = y - float(sprite.originY);
    DrawBitmapFrame(
        sprite, frame, lines, [&](const TexturePageEntry* e) { return GR_PageEntry_Draw(e, left, top); },
        [&](int32_t t) { return GR_Texture_Draw(t, left, top); });
}

}  // namespace

void CSprite::DrawSimple(float subImage, float x, float y) const {
    if (frameCount <= 0 || (sequence && subImage < 0)) return;
    if (type == SPRITE_TYPE_SKELETON) return;
    const int32_t frame = TruncatedFrame(subImage, frameCount);
    // The scale is 1, so the radius needs no scaling.
    if (Culled(*this, x, y, float(maxRadius))) return;
    DrawFrameSimple(*this, frame, x, y, kSimpleLines);
}

void CSprite::DrawInstanceSimple(CInstance* instance) const {
    if (Culled(*this, instance->x, instance->y, float(maxRadius))) return;
    // Tested before the wrap, so that TruncatedFrame is given a positive count.
    if (frameCount <= 0 || type == SPRITE_TYPE_SKELETON) return;
    const int32_t frame = TruncatedFrame(instance->imageIndex, frameCount);
    DrawFrameSimple(*this, frame, instance->x, instance->y, kInstanceSimpleLines);
}

// The parameters width and height hide the members of the same name: in this method they are the
// size of the drawn part, not of the sprite.
void CSprite::DrawGeneral(int32_t frame, float left, float top, float width, float height, float x, float y,
                          float xScale, float yScale, float angle, int32_t colour1, int32_t colour2, int32_t colour3,
                          int32_t colour4, float alpha) const {
    if (frameCount <= 0 || (sequence && frame < 0) || type != SPRITE_TYPE_BITMAP) return;
    // The drawn rectangle's centre, turned with the angle, and half its diagonal.
    const float w = width * xScale, h = height * yScale;
    const float radians = angle * kDegreesToRadians;
    const float c = std::cos(radians), s = std::sin(radians);
    // For w 20 and h 10 at angle 0 the centre is (x + 10, y + 5) and the radius about 11.18. At 90
    // degrees c is 0 and s is 1, which moves the centre to (x + 5, y - 10), since y grows
    // downward.
    if (Culled(*this, x + (w * c + h * s) / 2, y + (h * c - w * s) / 2, std::sqrt(w * w + h * h) / 2)) return;
    // Comes after the culling test, so a part outside the view reports no error.
    if (RefuseNineSlice()) return;
    frame = Sprite_WrapFrame(frame, frameCount);
    DrawBitmapFrame(
        *this, frame, kGeneralLines,
        [&](const TexturePageEntry* entry) {
            return GR_PageEntry_Draw_General(entry, left, top, width, height, x, y, xScale, yScale, radians, colour1,
                                             colour2, colour3, colour4, alpha);
        },
        [&](int32_t texture) {
            return GR_Texture_Draw_General(texture, left, top, width, height, x, y, xScale, yScale, radians, colour1,
                                           colour2, colour3, colour4, alpha);
        });
}

// As in DrawGeneral, width and height mean the part and hide the sprite's own size. There is no
// culling here, and the angle handed on is 0.
void CSprite::DrawPart(int32_t frame, float left, float top, float width, float height, float x, float y,
                       float xScale, float yScale, int32_t colour, float alpha) const {
    if (frameCount <= 0 || (sequence && frame < 0)) return;
    frame = Sprite_WrapFrame(frame, frameCount);
    if (type != SPRITE_TYPE_BITMAP || RefuseNineSlice()) return;
    DrawBitmapFrame(
        *this, frame, kPartLines,
        [&](const TexturePageEntry* entry) {
            return GR_PageEntry_Draw_Part(entry, left, top, width, height, x, y, xScale, yScale, 0, colour, alpha);
        },
        [&](int32_t texture) {
            return GR_Texture_Draw_Part(texture, left, top, width, height, x, y, xScale, yScale, 0, colour, alpha);
        });
}

// The four corners are final positions, so origin, scale and angle play no part. A sprite without
// page entries draws nothing and prints nothing, though an enabled nine-slice is reported first.
void CSprite::DrawPos(int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      int32_t colour, float alpha) const {
    if (frameCount < 1 || (sequence && frame < 0) || RefuseNineSlice() || !HasPageEntries()) return;
    const uint8_t* record = FrameEntry(Sprite_WrapFrame(frame, frameCount));
    TexturePageEntry entry{};
    if (record) entry = TexturePageEntry_Read(record);
    if (!GR_PageEntry_Draw_Pos(record ? &entry : nullptr, x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        g_DebugConsole->Output(kPosLine, name ? name : "");
}

void CSprite::DrawStretched(int32_t frame, float x, float y, float w, float h, int32_t colour, float alpha) const {
    // Besides dropping empty targets, these tests keep the divisions below from dividing by zero.
    // Negative sizes draw nothing, so this method cannot mirror a sprite.
    if (frameCount <= 0 || w <= 0 || h <= 0 || width <= 0 || height <= 0 || (sequence && frame < 0)) return;
    // The wanted size becomes a scale: a 64-wide sprite stretched to 96 gets 1.5.
    const float xScale = w / float(width), yScale = h / float(height);
    frame = Sprite_WrapFrame(frame, frameCount);
    if (type == SPRITE_TYPE_VECTOR) {
        // The origin is passed as 0 here and in the bitmap draws below, so x and y name the top
        // left corner wherever the sprite's origin is.
        DrawVector(frame, 0, 0, x, y, xScale, yScale, 0, colour, alpha);
        return;
    }
    if (type != SPRITE_TYPE_BITMAP) return;
    if (NineSliceEnabled()) {
        // The nine-slice takes the wanted size directly, without the scales.
        nineSlice->Draw(x, y, w, h, 0, colour, alpha, frame, this, true);
        return;
    }
    DrawBitmapFrame(
        *this, frame, kStretchedLines,
        [&](const TexturePageEntry* entry) {
            return GR_PageEntry_Draw_Ext(entry, 0, 0, x, y, xScale, yScale, 0, colour, alpha);
        },
        [&](int32_t texture) { return GR_Texture_Draw_Ext(texture, 0, 0, x, y, xScale, yScale, 0, colour, alpha); });
}

// The area arguments reach only the vector and texture routes. Sprites drawn through page entries
// tile over VisibleTilingArea instead, whatever area the caller gives.
void CSprite::DrawTiled(int32_t frame, float x, float y, float xScale, float yScale, bool tileHorizontally,
                        bool tileVertically, float areaLeft, float areaTop, float areaWidth, float areaHeight,
                        int32_t colour, float alpha) const {
    if (frameCount <= 0 || (sequence && frame < 0)) return;
    frame = Sprite_WrapFrame(frame, frameCount);
    if (type == SPRITE_TYPE_VECTOR) {
        DrawVectorTiled(frame, x, y, xScale, yScale, tileHorizontally, tileVertically, areaLeft, areaTop, areaWidth,
                        areaHeight, colour, alpha);
        return;
    }
    if (type != SPRITE_TYPE_BITMAP || RefuseNineSlice()) return;
    DrawBitmapFrame(
        *this, frame, kTiledLines,
        [&](const TexturePageEntry* entry) {
            // The visible area is read inside the callback, so the camera and bounds are looked up
            // at the moment of the draw and only on this route.
            return GR_PageEntry_Draw_Tiled(entry, float(originX), float(originY), x, y, xScale, yScale,
                                           tileHorizontally, tileVertically, VisibleTilingArea(), colour, alpha);
        },
        [&](int32_t texture) {
            return GR_Texture_Draw_Tiled(texture, float(originX), float(originY), x, y, xScale, yScale,
                                         tileHorizontally, tileVertically, areaLeft, areaTop, areaWidth, areaHeight,
                                         colour, alpha);
        });
}
