#pragma once

// A rectangle turned in the room: four corners in order round it. The separating-axis tests take
// the normals of its edges 0-1 and 1-2 as axes (and the other shape's, where it has them); a
// shape is apart from the box when their projections on some axis do not overlap.
struct RotatedBox {
    float x[4], y[4];

    bool OverlapsBox(const RotatedBox& other) const;
    // The ellipse is squeezed into a circle first: x coordinates scale by |ry / rx|.
    bool OverlapsEllipse(float centreX, float centreY, float rx, float ry) const;
    bool OverlapsSegment(float x1, float y1, float x2, float y2) const;
    // Strictly inside.
    bool ContainsPoint(float px, float py) const;
};
