/*
 * Keeps a table of motion-planning grids and passes each call on to the grid its index names. The
 * calls that take an index look it up through MotionGrid_Get, which answers null for a bad index
 * or an empty slot; they then do nothing or return a default. Destroying one grid empties its slot
 * without moving the others, so the indices of the remaining grids stay valid.
 */
#include "simulation/motion/MotionGrid.h"

#include "simulation/motion/Grid.h"

#include <memory>
#include <vector>

namespace {

// The one owner of the grid table; an empty slot holds null.
std::vector<std::unique_ptr<CGrid>> s_grids;

// The write happens only when the grid exists and contains the cell, so callers need no bounds
// test of their own.
void SetCell(int32_t index, int32_t h, int32_t v, int32_t value) {
    CGrid* grid = MotionGrid_Get(index);
    if (grid && grid->Contains(h, v)) grid->Set(h, v, value);
}

}  // namespace

int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth,
                          int32_t cellHeight) {
    std::unique_ptr<CGrid> grid = CGrid::Make(left, top, horizontal, vertical, cellWidth, cellHeight);
    if (!grid) return -1;
    // With slots 0 and 2 in use and 1 empty, the new grid gets index 1; with 0 to 2 all in use it
    // is appended as 3.
    for (size_t i = 0; i < s_grids.size(); ++i) {
        if (s_grids[i]) continue;
        s_grids[i] = std::move(grid);
        return int32_t(i);
    }
    s_grids.push_back(std::move(grid));
    return int32_t(s_grids.size() - 1);
}

CGrid* MotionGrid_Get(int32_t index) {
    // The pointer is borrowed: the table still owns the grid, so don't keep it across a call that
    // may destroy grids.
    return index >= 0 && size_t(index) < s_grids.size() ? s_grids[size_t(index)].get() : nullptr;
}

void MotionGrid_Destroy(int32_t index) {
    if (MotionGrid_Get(index)) s_grids[size_t(index)].reset();
}

void MotionGrid_DestroyAll() {
    // Clearing deletes the grids through their owning pointers, and the next grid made gets index
    // 0 again.
    s_grids.clear();
    s_grids.shrink_to_fit();
}

void MotionGrid_ClearAll(int32_t index) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->Fill(kGridCellFree);
}

void MotionGrid_AddCell(int32_t index, int32_t h, int32_t v) { SetCell(index, h, v, kGridCellBlocked); }

void MotionGrid_ClearCell(int32_t index, int32_t h, int32_t v) { SetCell(index, h, v, kGridCellFree); }

int32_t MotionGrid_GetCell(int32_t index, int32_t h, int32_t v) {
    const CGrid* grid = MotionGrid_Get(index);
    return grid && grid->Contains(h, v) ? grid->Get(h, v) : kGridCellBlocked;
}

void MotionGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->FillRectangle(x1, y1, x2, y2, kGridCellBlocked);
}

void MotionGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->FillRectangle(x1, y1, x2, y2, kGridCellFree);
}

void MotionGrid_AddInstance(int32_t index, CInstance* instance, bool precise) {
    if (CGrid* grid = MotionGrid_Get(index)) grid->AddInstance(instance, precise);
}

bool MotionGrid_Path(int32_t index, CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    CGrid* grid = MotionGrid_Get(index);
    return grid && grid->FindPath(path, xs, ys, xg, yg, diagonal);
}

void MotionGrid_Draw(int32_t index) {
    if (const CGrid* grid = MotionGrid_Get(index)) grid->Draw();
}

int32_t MotionGrid_Count(int32_t* highest, int32_t* slots) {
    // Slots holding grid, empty, grid, empty give a count of 2, a highest index of 2 and a length
    // of 4.
    int32_t count = 0, last = -1;
    for (size_t i = 0; i < s_grids.size(); ++i) {
        if (!s_grids[i]) continue;
        ++count;
        last = int32_t(i);
    }
    if (highest) *highest = last;
    if (slots) *slots = int32_t(s_grids.size());
    return count;
}
