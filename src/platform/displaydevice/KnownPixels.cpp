/*
 * Holds pixels as a few rectangles that do not overlap, beside one rectangle bounding the areas
 * grown; growing merges rectangles that meet, cropping clips both.
 */
#include "platform/displaydevice/DisplayDevice.h"
#include "platform/displaydevice/PixelRects.h"

namespace platform {

namespace {

int64_t Area(const D3D11_RECT& r) { return Empty(r) ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top); }

}  // namespace

void KnownPixels::Grow(const D3D11_RECT& area) {
    if (Empty(area)) return;
    changed = Union(changed, area);
    // Parts the new pixels meet become one with them, so the parts never overlap.
    D3D11_RECT added = area;
    for (UINT i = 0; i < partCount;) {
        if (Empty(Intersect(parts[i], added))) {
            ++i;
            continue;
        }
        added = Union(added, parts[i]);
        parts[i] = parts[--partCount];
        // The larger rectangle can now meet parts already passed, so the search starts over.
        i = 0;
    }
    if (partCount < kMaxParts) {
        parts[partCount++] = added;
        return;
    }
    UINT best = 0;
    int64_t fewest = 0;
    for (UINT i = 0; i < partCount; ++i) {
        // Pixels the joint bounds add beyond the two, which are disjoint here: 2x2 squares at x 0
        // and x 4 bound 6x2, so 12 - 4 - 4 = 4.
        const int64_t extra = Area(Union(parts[i], added)) - Area(parts[i]) - Area(added);
        if (i == 0 || extra < fewest) {
            best = i;
            fewest = extra;
        }
    }
    added = Union(added, parts[best]);
    parts[best] = parts[--partCount];
    // The joined rectangle may meet other parts, so it is merged again.
    Grow(added);  // one part fewer now, so this ends
}

void KnownPixels::Crop(UINT w, UINT h) {
    const D3D11_RECT whole = {0, 0, int32_t(w), int32_t(h)};
    changed = Empty(Intersect(changed, whole)) ? D3D11_RECT{} : Intersect(changed, whole);
    UINT kept = 0;
    // Kept parts move down in place; kept never passes i, so no unread part is overwritten.
    for (UINT i = 0; i < partCount; ++i)
        if (!Empty(Intersect(parts[i], whole))) parts[kept++] = Intersect(parts[i], whole);
    partCount = kept;
}

}  // namespace platform
