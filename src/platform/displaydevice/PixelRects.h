#pragma once

#include "platform/displaydevice/DeviceTypes.h"

#include <algorithm>

// Rectangles of pixels, right and bottom edges excluded.
namespace platform {

inline bool Empty(const D3D11_RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

inline D3D11_RECT Intersect(const D3D11_RECT& a, const D3D11_RECT& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

inline D3D11_RECT Union(const D3D11_RECT& a, const D3D11_RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace platform
