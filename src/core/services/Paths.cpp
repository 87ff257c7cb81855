/*
 * Turns a list of points into a path that can be sampled by fraction of its length, and keeps
 * paths in an index table. The constructor adds up segment lengths into running distances, which
 * GetPosition searches and interpolates between.
 */
#include "core/services/Paths.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Owned by this module, main thread only.
std::vector<std::unique_ptr<CPath>> s_paths;

}  // namespace

CPath::CPath(std::vector<PathPoint> points, bool closed) : points_(std::move(points)) {
    if (closed && !points_.empty()) points_.push_back(points_.front());
    float total = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
        if (i > 0) total += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
        distances_.push_back(total);
    }
    length_ = total;
}

PathPosition CPath::GetPosition(float position) const {
    if (points_.empty()) return {0, 0, 100};
    const PathPoint& first = points_.front();
    // Written as !(position > 0) so that a NaN also lands on the first point.
    if (points_.size() == 1 || length_ <= 0 || !(position > 0)) return {first.x, first.y, first.speed};
    const float distance = position >= 1 ? length_ : position * length_;
    size_t i = 1;
    while (i + 1 < points_.size() && distances_[i] < distance) ++i;
    const PathPoint& a = points_[i - 1];
    const PathPoint& b = points_[i];
    const float span = distances_[i] - distances_[i - 1];
    // With points at distances 0, 10 and 30, position 0.5 gives distance 15, so i is 2 and t is 5
    // / 20 = 0.25. Coincident points have span 0 and would divide by zero.
    const float t = span > 0 ? (distance - distances_[i - 1]) / span : 0;
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.speed + (b.speed - a.speed) * t};
}

CPath* Path_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_paths.size() ? s_paths[size_t(index)].get() : nullptr;
}

int32_t Path_Count() {
    return int32_t(std::count_if(s_paths.begin(), s_paths.end(), [](const auto& path) { return path != nullptr; }));
}

int32_t Path_Add(CPath* path) {
    s_paths.emplace_back(path);
    return int32_t(s_paths.size() - 1);
}

void Path_FreeAll() { s_paths.clear(); }
