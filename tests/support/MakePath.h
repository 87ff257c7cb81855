#pragma once

#include "simulation/paths/Path.h"
#include "simulation/paths/PathTable.h"

#include <initializer_list>

// A new path of the table through the given points, straight; answers its index.
inline int32_t MakePath(std::initializer_list<CPathPoint> points, bool closed) {
    const int32_t index = Path_Add();
    CPath* path = Path_Get(index);
    for (const CPathPoint& p : points) path->AddPoint(p.x, p.y, p.speed);
    path->SetClosed(closed);
    return index;
}
