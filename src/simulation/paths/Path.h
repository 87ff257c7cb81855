#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GameDataView;

// A control point: a position and a speed (percent of the follower's speed; 100 is normal).
struct CPathPoint {
    float x = 0, y = 0;
    float speed = 0;
};

// Where a path position lies and how fast it is taken there.
struct PathPosition {
    float x, y, speed;
};

inline constexpr int32_t kPathKindStraight = 0;
inline constexpr int32_t kPathKindSmooth = 1;
// The deepest subdivision a smooth path is computed with; a curve adds at most 2^8 - 1 points.
inline constexpr int32_t kPathMaxPrecision = 8;

// A path: control points turned into the polyline of computed points that followers walk, with
// the distance from the first computed point to each. Every change of points, kind, closed or
// precision rebuilds the polyline, except Clear. Main thread only.
class CPath {
public:
    CPath() = default;

    // Fills a new path from the record at `at` of a data file (kind and precision as stored) and
    // computes it; false, with the view failed, when the record or its points leave the file.
    bool LoadFromChunk(GameDataView& file, uint64_t at);

    // Answers the new point's index.
    int32_t AddPoint(float x, float y, float speed);
    // Index 0 to the point count inclusive; any other changes nothing.
    void InsertPoint(int32_t index, float x, float y, float speed);
    // Indices outside 0 to count - 1 change nothing.
    void ChangePoint(int32_t index, float x, float y, float speed);
    void DeletePoint(int32_t index);
    // Both point lists emptied and the length 0; kind, closed and precision stay; no recompute.
    void Clear();

    void Append(const CPath& other);
    // Kind, closed, precision and control points become the other's.
    void Assign(const CPath& other);
    void Reverse();
    void Shift(float dx, float dy);
    // The transforms below work about GetCentre and leave speeds alone.
    void Flip();    // upside down
    void Mirror();  // left to right
    void Rotate(float degrees);
    void Scale(float sx, float sy);
    // The middle of the control points' bounding box; (0, 0) without points.
    PathPosition GetCentre() const;

    // 0 and 1 are kept; anything else is straight.
    void SetKind(int32_t kind);
    void SetClosed(bool closed);
    // Clamped to 0..kPathMaxPrecision.
    void SetPrecision(int32_t precision);

    int32_t GetPointCount() const { return int32_t(points_.size()); }
    // A point of zeros out of range.
    CPathPoint GetPoint(int32_t index) const;
    int32_t GetKind() const { return kind_; }
    bool GetClosed() const { return closed_; }
    int32_t GetPrecision() const { return precision_; }
    float GetLength() const { return length_; }
    int32_t GetComputedCount() const { return int32_t(computed_.size()); }

    // The place at the fraction `t` (clamped to 0..1) of the length, interpolated between computed
    // points; (0, 0) at speed 100 for a path with no computed point.
    PathPosition GetPosition(float t) const;
    float GetX(float t) const { return GetPosition(t).x; }
    float GetY(float t) const { return GetPosition(t).y; }
    float GetSpeed(float t) const { return GetPosition(t).speed; }

    // Draws the path as a line strip in the draw colour: starting at (x, y), or where its points lie
    // plus (x, y) when absolute.
    void Draw(float x, float y, bool absolute) const;

private:
    struct Computed {
        CPathPoint point;
        float distance;  // along the polyline from the first computed point
    };

    void Compute();
    void ComputeSmooth();
    void Subdivide(int32_t depth, CPathPoint s, CPathPoint c, CPathPoint e);
    bool InRange(int32_t index) const { return index >= 0 && size_t(index) < points_.size(); }
    template <typename Transform>
    void TransformAboutCentre(Transform transform);

    std::vector<CPathPoint> points_;
    std::vector<Computed> computed_;
    int32_t kind_ = kPathKindStraight;
    bool closed_ = true;
    int32_t precision_ = 4;  // as set or as the data file stored it; computing uses at most the limit
    float length_ = 0;
};
