#pragma once

#include <cstdint>
#include <vector>

// The least of paths that instance motion calls, until the path assets are built: straight-line
// paths made in code, followed by distance.

struct PathPoint {
    float x, y;
    float speed;  // percent of the path speed; 100 by default
};

// Where a path position lies and how fast it is taken there.
struct PathPosition {
    float x, y, speed;
};

class CPath {
public:
    // Straight segments through the points; a closed path runs back from the last to the first.
    CPath(std::vector<PathPoint> points, bool closed);

    float GetLength() const { return length_; }
    // The point at position 0..1 (clamped), interpolated by distance between the computed points:
    // the first at 0, the last at 1.
    PathPosition GetPosition(float position) const;
    float GetX(float position) const { return GetPosition(position).x; }
    float GetY(float position) const { return GetPosition(position).y; }

private:
    std::vector<PathPoint> points_;  // the computed points, a closed path's first repeated at its end
    std::vector<float> distances_;   // from the first point to each
    float length_ = 0;
};

// The path of an index; null when there is none.
CPath* Path_Get(int32_t index);
// The indices that hold a path.
int32_t Path_Count();
// Appends a path to the table and answers its index; the table owns it.
int32_t Path_Add(CPath* path);
// Frees every path and empties the table.
void Path_FreeAll();
