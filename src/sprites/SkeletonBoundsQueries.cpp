/*
 * Answers bounds queries from the polygons held in bounds; without bounds, or for an index outside
 * 0 to count - 1, the outputs keep what the caller put in them and the result is false or 0.
 */
#include "sprites/SkeletonInstance.h"

bool CSkeletonInstance::GetMinMax(float* minX, float* minY, float* maxX, float* maxY) const {
    if (!bounds || bounds->polygons.empty()) return false;
    *minX = bounds->minX, *minY = bounds->minY, *maxX = bounds->maxX, *maxY = bounds->maxY;
    return true;
}

int32_t CSkeletonInstance::GetBoundsCount() const { return bounds ? int32_t(bounds->polygons.size()) : 0; }

bool CSkeletonInstance::GetBounds(int32_t index, std::string* name, std::vector<float>* vertices) const {
    if (index < 0 || index >= GetBoundsCount()) return false;
    const skeleton::SkeletonBounds::Polygon& polygon = bounds->polygons[size_t(index)];
    *name = polygon.attachment ? polygon.attachment->name : std::string();
    *vertices = polygon.vertices;
    return true;
}
