/*
 * Turns control points into a polyline with running distances and answers positions along it.
 * Edits change the control points or settings and then call Compute, which rebuilds the computed
 * points, either straight from the control points or through ComputeSmooth and Subdivide, and then
 * measures them. GetPosition reads only that result, so a new edit that skips Compute would leave
 * followers on the old line.
 */
#include "simulation/paths/Path.h"

#include "runtime/containers/GameDataView.h"

#include <algorithm>
#include <cmath>

namespace {

// The name offset at 0 is read by Path_Load; kind, closed, precision and point count follow at 4,
// 8, 12 and 16, then the points.
constexpr uint64_t kRecordHeader = 20;
constexpr uint64_t kStoredPointSize = 12;

CPathPoint Mid(const CPathPoint& a, const CPathPoint& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.speed + b.speed) * 0.5f};
}

// Where a subdivided piece stops splitting: its control point lies within 4 pixels of an end.
bool Near(const CPathPoint& a, const CPathPoint& b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    // Compares squares, 16 being 4 * 4, to spare the root. Written as a negation so that a NaN
    // distance counts as near and ends the splitting.
    return !(dx * dx + dy * dy > 16);
}

}  // namespace

bool CPath::LoadFromChunk(GameDataView& file, uint64_t at) {
    if (!file.Require(at, kRecordHeader)) return false;
    // Widened to 64 bits for the size check: 400,000,000 points need 4,800,000,000 bytes, which
    // would wrap in 32. The fields are set only after both checks, so a refused record leaves the
    // path unchanged.
    const uint32_t count = file.U32(at + 16);
    // The points must lie in the file before any memory is taken for them.
    if (!file.Require(at + kRecordHeader, uint64_t(count) * kStoredPointSize)) return false;
    kind_ = file.I32(at + 4);
    closed_ = file.I32(at + 8) != 0;
    precision_ = file.I32(at + 12);
    points_.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t point = at + kRecordHeader + uint64_t(i) * kStoredPointSize;
        points_[i] = {file.F32(point), file.F32(point + 4), file.F32(point + 8)};
    }
    Compute();
    return true;
}

void CPath::Compute() {
    computed_.clear();
    if (kind_ == kPathKindSmooth) {
        ComputeSmooth();
    } else {
        for (const CPathPoint& p : points_) computed_.push_back({p, 0});
        // Repeating the first point makes the closing edge count: a closed square of side 10 has 5
        // computed points and length 40, an open one 4 and 30.
        if (closed_ && !points_.empty()) computed_.push_back({points_.front(), 0});
    }
    float distance = 0;
    for (size_t i = 1; i < computed_.size(); ++i) {
        const float dx = computed_[i].point.x - computed_[i - 1].point.x;
        const float dy = computed_[i].point.y - computed_[i - 1].point.y;
        distance += std::sqrt(dx * dx + dy * dy);
        computed_[i].distance = distance;
    }
    length_ = distance;
}

// Each three neighbouring control points a, b, c give one quadratic curve from the middle of ab to
// the middle of bc, pulled towards b. Neighbouring pieces share such a middle, so they join
// smoothly.
void CPath::ComputeSmooth() {
    const int64_t n = int64_t(points_.size());
    if (n == 0) return;
    if (!closed_) computed_.push_back({points_.front(), 0});
    // A stored precision may be anything; computing never goes deeper than the run-time limit.
    const int32_t depth = std::clamp(precision_, 0, kPathMaxPrecision);
    // Four points give pieces 0 to 3 when closed, the last one wrapping to points 3, 0, 1, and
    // pieces 0 and 1 when open. Signed, because one or two open points make it negative and the
    // loop is skipped.
    const int64_t last = closed_ ? n - 1 : n - 3;
    for (int64_t i = 0; i <= last; ++i) {
        const CPathPoint& a = points_[size_t(i % n)];
        const CPathPoint& b = points_[size_t((i + 1) % n)];
        const CPathPoint& c = points_[size_t((i + 2) % n)];
        Subdivide(depth, Mid(a, b), b, Mid(b, c));
    }
    if (!closed_) {
        computed_.push_back({points_.back(), 0});
    } else if (!computed_.empty()) {
        computed_.push_back(computed_.front());
    }
    // A closed smooth path of precision 0 has no curve point to close on: it stays empty, length
    // 0, and answers every query as a path without points.
}

// Adds the points inside the curve from s to e, but not s and e themselves. m is the curve's point
// halfway: (0, 0), (20, 0), (20, 20) give (15, 5). The first half is done by recursion, the second
// by the loop.
void CPath::Subdivide(int32_t depth, CPathPoint s, CPathPoint c, CPathPoint e) {
    while (depth > 0) {
        const CPathPoint m = {((s.x + c.x) + c.x + e.x) * 0.25f, ((s.y + c.y) + c.y + e.y) * 0.25f,
                              ((s.speed + c.speed) + c.speed + e.speed) * 0.25f};
        // The first half must come before m is added, since the distances rely on the points being
        // in path order.
        if (!Near(s, c)) Subdivide(depth - 1, s, Mid(s, c), m);
        computed_.push_back({m, 0});
        if (Near(c, e)) return;
        s = m;
        c = Mid(c, e);
        --depth;
    }
}

int32_t CPath::AddPoint(float x, float y, float speed) {
    const int32_t index = GetPointCount();
    InsertPoint(index, x, y, speed);
    return index;
}

void CPath::InsertPoint(int32_t index, float x, float y, float speed) {
    if (index < 0 || size_t(index) > points_.size()) return;
    points_.insert(points_.begin() + index, CPathPoint{x, y, speed});
    Compute();
}

void CPath::ChangePoint(int32_t index, float x, float y, float speed) {
    if (!InRange(index)) return;
    points_[size_t(index)] = {x, y, speed};
    Compute();
}

void CPath::DeletePoint(int32_t index) {
    if (!InRange(index)) return;
    points_.erase(points_.begin() + index);
    Compute();
}

void CPath::Clear() {
    points_ = {};
    computed_ = {};
    length_ = 0;
}

// Takes over only the control points; this path's kind, closed and precision stay.
void CPath::Append(const CPath& other) {
    // Copied first: a path may be appended to itself.
    const std::vector<CPathPoint> added = other.points_;
    points_.insert(points_.end(), added.begin(), added.end());
    Compute();
}

void CPath::Assign(const CPath& other) {
    kind_ = other.kind_;
    closed_ = other.closed_;
    precision_ = other.precision_;
    points_ = other.points_;
    Compute();
}

void CPath::Reverse() {
    std::reverse(points_.begin(), points_.end());
    Compute();
}

void CPath::Shift(float dx, float dy) {
    for (CPathPoint& p : points_) p.x += dx, p.y += dy;
    Compute();
}

// Uses the extremes, not the mean: x values 0, 10 and 50 give 25.
PathPosition CPath::GetCentre() const {
    if (points_.empty()) return {0, 0, 0};
    const auto [left, right] = std::minmax_element(points_.begin(), points_.end(),
                                                   [](const CPathPoint& a, const CPathPoint& b) { return a.x < b.x; });
    const auto [top, bottom] = std::minmax_element(points_.begin(), points_.end(),
                                                   [](const CPathPoint& a, const CPathPoint& b) { return a.y < b.y; });
    return {(left->x + right->x) * 0.5f, (top->y + bottom->y) * 0.5f, 0};
}

// Applies `transform` to each point's offset from the centre, in place.
template <typename Transform>
void CPath::TransformAboutCentre(Transform transform) {
    // Taken once before the loop, as moving points would shift it.
    const PathPosition centre = GetCentre();
    for (CPathPoint& p : points_) {
        float dx = p.x - centre.x, dy = p.y - centre.y;
        transform(dx, dy);
        p.x = centre.x + dx;
        p.y = centre.y + dy;
    }
    Compute();
}

void CPath::Flip() {
    TransformAboutCentre([](float&, float& dy) { dy = -dy; });
}

void CPath::Mirror() {
    TransformAboutCentre([](float& dx, float&) { dx = -dx; });
}

void CPath::Rotate(float degrees) {
    const float radians = degrees * 3.1415927f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    TransformAboutCentre([c, s](float& dx, float& dy) {
        // Kept aside because the next line still needs the old dx. At 90 degrees an offset of (10,
        // 0) becomes (0, -10).
        const float x = c * dx + s * dy;
        dy = c * dy - s * dx;
        dx = x;
    });
}

void CPath::Scale(float sx, float sy) {
    TransformAboutCentre([sx, sy](float& dx, float& dy) {
        dx *= sx;
        dy *= sy;
    });
}

void CPath::SetKind(int32_t kind) {
    kind_ = kind == kPathKindSmooth ? kPathKindSmooth : kPathKindStraight;
    Compute();
}

void CPath::SetClosed(bool closed) {
    closed_ = closed;
    Compute();
}

void CPath::SetPrecision(int32_t precision) {
    precision_ = std::clamp(precision, 0, kPathMaxPrecision);
    Compute();
}

CPathPoint CPath::GetPoint(int32_t index) const { return InRange(index) ? points_[size_t(index)] : CPathPoint{}; }

PathPosition CPath::GetPosition(float t) const {
    if (computed_.empty()) return {0, 0, 100};
    const CPathPoint& first = computed_.front().point;
    // A NaN fraction is taken as the start.
    if (computed_.size() == 1 || length_ == 0 || !(t > 0)) return {first.x, first.y, first.speed};
    if (t >= 1) {
        const CPathPoint& last = computed_.back().point;
        return {last.x, last.y, last.speed};
    }
    const float d = length_ * t;
    // Finds the segment holding d, stopping at the last one so that i + 1 stays valid. With
    // distances 0, 10, 40 and t = 0.5, d is 20, i ends at 1 and f is 10 / 30.
    size_t i = 0;
    while (i + 2 < computed_.size() && !(d < computed_[i + 1].distance)) ++i;
    const Computed& a = computed_[i];
    const Computed& b = computed_[i + 1];
    // Coinciding points have equal distances, and the division below would be by zero.
    if (a.distance == b.distance) return {a.point.x, a.point.y, a.point.speed};
    const float f = (d - a.distance) / (b.distance - a.distance);
    return {a.point.x + (b.point.x - a.point.x) * f, a.point.y + (b.point.y - a.point.y) * f,
            a.point.speed + (b.point.speed - a.point.speed) * f};
}
