#include "sprites/Sprite.h"

#include "runtime/instances/MotionMath.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cmath>

namespace {

// Angles this close to 0 test without rotation.
constexpr float kNoAngle = 0.0001f;
constexpr float kEpsilon = 0.00001f;

// A frame coordinate as a whole pixel; NaN and values beyond an int32 fall outside every frame.
int64_t Pixel(double value) { return Double_TruncToInt32(value); }

// The room-space square that a frame rectangle (u0, v0) .. (u1, v1) covers when placed with the
// mapping below, widened by a pixel: points outside it cannot map into the rectangle, so the tests
// never visit them, however large a damaged box is.
struct RoomBounds {
    double left, top, right, bottom;
};

// Maps room points into frame pixels of a placed frame: the inverse of drawing it at (x, y) with a
// scale and an angle about its origin.
struct FrameMapping {
    float x, y;  // room position of the origin
    float xscale, yscale;
    float originX, originY;
    float s, c;  // of minus the angle
    bool rotated;

    FrameMapping(const CSprite& sprite, float atX, float atY, float sx, float sy, float angle, bool rotate)
        : x(atX), y(atY), xscale(sx), yscale(sy), originX(float(sprite.originX)), originY(float(sprite.originY)),
          rotated(rotate) {
        const float a = -angle * kMotionRadiansPerDegree;
        s = std::sin(a);
        c = std::cos(a);
    }

    float U(float px, float py) const {
        const float dx = px - x, dy = py - y;
        return rotated ? (dx * c + dy * s) / xscale + originX : dx / xscale + originX;
    }
    float V(float px, float py) const {
        const float dx = px - x, dy = py - y;
        return rotated ? (dy * c - dx * s) / yscale + originY : dy / yscale + originY;
    }

    RoomBounds Cover(float u0, float v0, float u1, float v1) const {
        RoomBounds bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
        const float us[2] = {u0, u1}, vs[2] = {v0, v1};
        for (float u : us) {
            for (float v : vs) {
                const double du = double(u - originX) * xscale, dv = double(v - originY) * yscale;
                const double rx = rotated ? du * c - dv * s : du;
                const double ry = rotated ? du * s + dv * c : dv;
                bounds.left = std::min(bounds.left, x + rx);
                bounds.right = std::max(bounds.right, x + rx);
                bounds.top = std::min(bounds.top, y + ry);
                bounds.bottom = std::max(bounds.bottom, y + ry);
            }
        }
        return {bounds.left - 1, bounds.top - 1, bounds.right + 1, bounds.bottom + 1};
    }
};

// Whole-pixel range first .. last (inclusive) of a box edge pair, cut to the bounds. Empty when
// first > last; NaN edges give an empty range.
struct PixelRange {
    int64_t first, last;
};
PixelRange Range(double low, double high, double boundLow, double boundHigh) {
    const double from = std::max(low, std::floor(boundLow));
    const double to = std::min(high, std::ceil(boundHigh));
    if (!(from <= to)) return {1, 0};
    return {Pixel(from), Pixel(to)};
}

// The shape tests map a whole room pixel through the pixel's corner: the instance's position less
// half a pixel.
FrameMapping ShapeMapping(const CSprite& sprite, int32_t x, int32_t y, float xscale, float yscale, float angle) {
    return FrameMapping(sprite, float(x) - 0.5f, float(y) - 0.5f, xscale, yscale, angle, std::fabs(angle) >= kNoAngle);
}

// The whole room pixels that lie in both the instance's box and the shape's, cut to what the
// placed frame can cover.
struct PixelWindow {
    PixelRange columns, rows;
};
PixelWindow Overlap(const FrameMapping& map, const CSprite& sprite, const SpriteBox& box, const SpriteBox& shape) {
    const RoomBounds cover = map.Cover(0, 0, float(sprite.width), float(sprite.height));
    return {Range(std::trunc(std::max(box.left, shape.left)), std::trunc(std::min(box.right, shape.right)), cover.left,
                  cover.right),
            Range(std::trunc(std::max(box.top, shape.top)), std::trunc(std::min(box.bottom, shape.bottom)), cover.top,
                  cover.bottom)};
}

bool Unit(float scale) { return scale >= 1 - kEpsilon && scale <= 1 + kEpsilon; }

}  // namespace

bool CSprite::CollidePoint(int32_t frame, const SpriteBox&, int32_t x, int32_t y, float xscale, float yscale,
                           float angle, int32_t px, int32_t py) const {
    if (frameCount <= 0) return false;
    const FrameMapping map = ShapeMapping(*this, x, y, xscale, yscale, angle);
    const int64_t u = Pixel(std::floor(map.U(float(px), float(py))));
    const int64_t v = Pixel(std::floor(map.V(float(px), float(py))));
    return TestMaskBit(u, v, GetMaskBits(frame));
}

bool CSprite::CollideRectangle(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                               float angle, const SpriteBox& rectangle) const {
    const uint8_t* mask = GetMaskBits(frame);
    if (!mask) return true;
    if (frameCount <= 0) return false;
    const FrameMapping map = ShapeMapping(*this, x, y, xscale, yscale, angle);
    const auto [columns, rows] = Overlap(map, *this, box, rectangle);
    const bool plain = xscale == 1 && yscale == 1 && !map.rotated;
    for (int64_t j = rows.first; j <= rows.last; ++j) {
        for (int64_t i = columns.first; i <= columns.last; ++i) {
            int64_t u, v;
            if (plain) {
                u = Pixel(std::trunc(float(i) - map.x + map.originX));
                v = Pixel(std::trunc(float(j) - map.y + map.originY));
            } else {
                u = Pixel(std::floor(map.U(float(i), float(j))));
                v = Pixel(std::floor(map.V(float(i), float(j))));
            }
            if (TestMaskBit(u, v, mask)) return true;
        }
    }
    return false;
}

bool CSprite::CollideEllipse(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                             float angle, const SpriteBox& ellipse) const {
    const uint8_t* mask = GetMaskBits(frame);
    if (!mask) return true;
    if (frameCount <= 0) return false;
    const FrameMapping map = ShapeMapping(*this, x, y, xscale, yscale, angle);
    const auto [columns, rows] = Overlap(map, *this, box, ellipse);
    const float cx = (ellipse.left + ellipse.right) / 2, cy = (ellipse.top + ellipse.bottom) / 2;
    const float rx = (ellipse.right - ellipse.left) / 2, ry = (ellipse.bottom - ellipse.top) / 2;
    const bool plain = xscale == 1 && yscale == 1 && !map.rotated;
    for (int64_t j = rows.first; j <= rows.last; ++j) {
        for (int64_t i = columns.first; i <= columns.last; ++i) {
            const float ex = (float(i) - cx) / rx, ey = (float(j) - cy) / ry;
            if (!(ex * ex + ey * ey <= 1)) continue;
            int64_t u, v;
            if (plain) {
                u = i - x + originX;
                v = j - y + originY;
            } else {
                u = Pixel(std::floor(map.U(float(i), float(j))));
                v = Pixel(std::floor(map.V(float(i), float(j))));
            }
            if (TestMaskBit(u, v, mask)) return true;
        }
    }
    return false;
}

bool CSprite::CollideLine(int32_t frame, const SpriteBox& box, int32_t x, int32_t y, float xscale, float yscale,
                          float angle, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    const uint8_t* mask = GetMaskBits(frame);
    if (!mask) return true;
    if (frameCount <= 0) return false;
    if (x1 == x2 || y1 == y2) {
        const SpriteBox line{float(x1), float(std::min(y1, y2)), float(x2), float(std::max(y1, y2))};
        return CollideRectangle(frame, box, x, y, xscale, yscale, angle, line);
    }
    // Always mapped through the rotation, which for no angle is the plain mapping.
    FrameMapping map = ShapeMapping(*this, x, y, xscale, yscale, angle);
    map.rotated = true;
    const RoomBounds cover = map.Cover(0, 0, float(width), float(height));
    const bool alongX = std::abs(int64_t(x2) - x1) >= std::abs(int64_t(y2) - y1);
    // Walk the longer axis from the end point with the smaller coordinate on it.
    const bool swap = alongX ? x2 < x1 : y2 < y1;
    const float ax = float(swap ? x2 : x1), ay = float(swap ? y2 : y1);
    const float bx = float(swap ? x1 : x2), by = float(swap ? y1 : y2);
    if (alongX) {
        const PixelRange columns = Range(std::trunc(std::max(box.left, ax)), std::trunc(std::min(box.right, bx)),
                                         cover.left, cover.right);
        for (int64_t i = columns.first; i <= columns.last; ++i) {
            const float py = ay + (float(i) - ax) * (by - ay) / (bx - ax);
            if (TestMaskBit(Pixel(std::floor(map.U(float(i), py))), Pixel(std::floor(map.V(float(i), py))), mask))
                return true;
        }
    } else {
        const PixelRange rows = Range(std::trunc(std::max(box.top, ay)), std::trunc(std::min(box.bottom, by)),
                                      cover.top, cover.bottom);
        for (int64_t j = rows.first; j <= rows.last; ++j) {
            const float px = ax + (float(j) - ay) * (bx - ax) / (by - ay);
            if (TestMaskBit(Pixel(std::floor(map.U(px, float(j)))), Pixel(std::floor(map.V(px, float(j)))), mask))
                return true;
        }
    }
    return false;
}

namespace {

// One party of the exact sprite-against-sprite test: its mapping and the window of frame pixels
// that counts, the sprite's box (kept within the frame for a precise sprite).
struct ExactParty {
    const CSprite& sprite;
    const uint8_t* mask;
    FrameMapping map;
    float left, top, right, bottom;

    explicit ExactParty(const SpriteInstance& p)
        : sprite(*p.sprite),
          mask(p.sprite->GetMaskBits(p.frame)),
          map(*p.sprite, p.x, p.y, p.xscale, p.yscale, p.angle, std::fabs(p.angle) > kEpsilon),
          left(p.sprite->bboxLeft),
          top(p.sprite->bboxTop),
          right(p.sprite->bboxRight + 1),
          bottom(p.sprite->bboxBottom + 1) {
        if (sprite.collisionKind == SPRITE_COLLISION_PRECISE) {
            left = std::clamp(left, 0.0f, float(sprite.width));
            right = std::clamp(right, 0.0f, float(sprite.width));
            top = std::clamp(top, 0.0f, float(sprite.height));
            bottom = std::clamp(bottom, 0.0f, float(sprite.height));
        }
    }

    bool Solid(float px, float py) const {
        const float u = map.U(px, py), v = map.V(px, py);
        if (!(u >= left && u < right && v >= top && v < bottom)) return false;
        return !mask || sprite.TestMaskBit(Pixel(u), Pixel(v), mask);
    }
};

}  // namespace

bool CSprite::CollideSprite(const SpriteInstance& a, const SpriteInstance& b) {
    if (!a.sprite || !b.sprite) return false;
    if (a.xscale == 0 || a.yscale == 0 || b.xscale == 0 || b.yscale == 0) return false;
    const ExactParty first(a), second(b);
    const RoomBounds coverA = first.map.Cover(first.left, first.top, first.right, first.bottom);
    const RoomBounds coverB = second.map.Cover(second.left, second.top, second.right, second.bottom);
    // Samples at pixel centres of the boxes' overlap, within both windows' room squares.
    const double left = std::max({double(std::floor(std::max(a.box.left, b.box.left))), std::floor(coverA.left),
                                  std::floor(coverB.left)});
    const double top = std::max({double(std::floor(std::max(a.box.top, b.box.top))), std::floor(coverA.top),
                                 std::floor(coverB.top)});
    const double right = std::min({double(std::ceil(std::min(a.box.right, b.box.right))), coverA.right, coverB.right});
    const double bottom =
        std::min({double(std::ceil(std::min(a.box.bottom, b.box.bottom))), coverA.bottom, coverB.bottom});
    if (!(left < right && top < bottom)) return false;
    for (double sx = left + 0.5; sx < right; sx += 1) {
        for (double sy = top + 0.5; sy < bottom; sy += 1) {
            if (first.Solid(float(sx), float(sy)) && second.Solid(float(sx), float(sy))) return true;
        }
    }
    return false;
}

namespace {

// One party of the whole-pixel test: whole positions and unit scales test in integers.
struct WholeParty {
    const CSprite& sprite;
    const uint8_t* mask;
    FrameMapping map;
    bool integer;
    int64_t x, y;

    WholeParty(const SpriteInstance& p, bool rotated)
        : sprite(*p.sprite),
          mask(p.sprite->GetMaskBits(p.frame)),
          map(*p.sprite, p.x, p.y, p.xscale, p.yscale, p.angle, rotated),
          integer(!rotated && Unit(p.xscale) && Unit(p.yscale)),
          x(Pixel(std::nearbyint(p.x))),
          y(Pixel(std::nearbyint(p.y))) {
        if (integer) return;
        // A mirrored frame samples the pixel on the other side of its edge.
        if (1 / p.xscale < 0) map.x -= 1;
        if (1 / p.yscale < 0) map.y -= 1;
    }

    bool Solid(int64_t i, int64_t j) const {
        if (integer) return sprite.TestMaskBit(i - x + sprite.originX, j - y + sprite.originY, mask);
        const float u = map.U(float(i), float(j)), v = map.V(float(i), float(j));
        // A rotated frame tests its range before truncation, an unrotated one after it.
        if (map.rotated && !(u >= 0 && u < float(sprite.width) && v >= 0 && v < float(sprite.height))) return false;
        return sprite.TestMaskBit(Pixel(u), Pixel(v), mask);
    }
};

}  // namespace

bool CSprite::CollideSpriteInteger(const SpriteInstance& a, const SpriteInstance& b) {
    if (!a.sprite || !b.sprite || a.sprite->frameCount <= 0 || b.sprite->frameCount <= 0) return false;
    if (a.xscale == 0 || a.yscale == 0 || b.xscale == 0 || b.yscale == 0) return false;
    const bool rotated = std::fabs(a.angle) > kEpsilon || std::fabs(b.angle) > kEpsilon;
    const WholeParty first(a, rotated), second(b, rotated);
    const RoomBounds coverA = first.map.Cover(0, 0, float(a.sprite->width), float(a.sprite->height));
    const RoomBounds coverB = second.map.Cover(0, 0, float(b.sprite->width), float(b.sprite->height));
    const PixelRange columns =
        Range(std::trunc(std::max(a.box.left, b.box.left)), std::trunc(std::min(a.box.right, b.box.right)),
              std::max(coverA.left, coverB.left), std::min(coverA.right, coverB.right));
    const PixelRange rows =
        Range(std::trunc(std::max(a.box.top, b.box.top)), std::trunc(std::min(a.box.bottom, b.box.bottom)),
              std::max(coverA.top, coverB.top), std::min(coverA.bottom, coverB.bottom));
    for (int64_t j = rows.first; j <= rows.last; ++j) {
        for (int64_t i = columns.first; i <= columns.last; ++i) {
            if (first.Solid(i, j) && second.Solid(i, j)) return true;
        }
    }
    return false;
}
