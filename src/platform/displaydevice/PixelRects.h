#pragma once

#include "platform/displaydevice/DeviceTypes.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// Rectangles of pixels, right and bottom edges excluded.
namespace platform {

// A side of a texture's mip level: halved at each level, never below one pixel.
inline UINT LevelSide(UINT side, UINT level) { return std::max(side >> level, 1u); }

inline bool Empty(const D3D11_RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline D3D11_RECT Intersect(const D3D11_RECT& a, const D3D11_RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Whether the rectangle is all of a texture's top level.
inline bool Covers(const D3D11_RECT& r, const D3D11_TEXTURE2D_DESC& desc) {
    return r.left == 0 && r.top == 0 && r.right == int32_t(desc.Width) && r.bottom == int32_t(desc.Height);
}

inline D3D11_RECT Union(const D3D11_RECT& a, const D3D11_RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that overlap become the one that bounds them, until none overlaps another: every
// pixel of the rectangles given lies in exactly one of those left.
inline void MakeDisjoint(std::vector<D3D11_RECT>& rects) {
    for (size_t i = 0; i < rects.size();) {
        size_t j = i + 1;
        while (j < rects.size() && Empty(Intersect(rects[i], rects[j]))) ++j;
        if (j == rects.size()) {
            ++i;
            continue;
        }
        rects[i] = Union(rects[i], rects[j]);
        rects.erase(rects.begin() + std::ptrdiff_t(j));
        i = 0;
    }
}

}  // namespace platform
