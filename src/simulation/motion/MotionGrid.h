#pragma once

#include <cstdint>

class CGrid;
class CInstance;
class CPath;
struct RValue;

// The motion-planning grids of the running game, by index: a destroyed grid leaves its slot
// empty and the next grid made takes the first empty slot. Every function ignores an index that
// names no grid. Main thread only.

// The index of a new grid of free cells; -1, with no grid made, for counts or cell sizes below 1,
// more cells than a data structure may hold, or no memory.
int32_t MotionGrid_Create(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth,
                          int32_t cellHeight);
void MotionGrid_Destroy(int32_t index);
// Every grid, and the table itself; at game end.
void MotionGrid_DestroyAll();
// The grid of an index; null when there is none.
CGrid* MotionGrid_Get(int32_t index);

// Every cell free.
void MotionGrid_ClearAll(int32_t index);
// One cell blocked or free; cells outside the grid are ignored.
void MotionGrid_AddCell(int32_t index, int32_t h, int32_t v);
void MotionGrid_ClearCell(int32_t index, int32_t h, int32_t v);
// -1 (blocked) for a missing grid or a cell outside it.
int32_t MotionGrid_GetCell(int32_t index, int32_t h, int32_t v);
// The cells from one corner to the other, in either order, blocked or freed. Corners up to a cell
// left of or above the grid fall in its first column or row.
void MotionGrid_AddRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void MotionGrid_ClearRectangle(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Blocks the cells the instance covers (see CGrid::AddInstance).
void MotionGrid_AddInstance(int32_t index, CInstance* instance, bool precise);
// A route from the start to the goal through cell centres into the path; false for a missing grid
// and whenever the search finds none (see CGrid::FindPath).
bool MotionGrid_Path(int32_t index, CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
void MotionGrid_Draw(int32_t index);

// Each cell of the grid as a real, -1 or 0, into the ds_grid of the same size. A missing grid or
// ds_grid, or another size, is reported and changes nothing.
void MotionGrid_ToDSGrid(int32_t index, int32_t dsGrid);
// Marks the grid's cells from the ds_grid of the same size, row by row: blocked where the cell's
// value is not 0 as a real (NaN is not 0), or, with a function (a method value; null for none),
// where the function called with (value, x, y) answers true. A missing grid or ds_grid, or another
// size, is reported and changes nothing; the marking stops when a call leaves either grid gone or
// resized.
void MotionGrid_FromDSGrid(int32_t dsGrid, int32_t index, const RValue* function);

// The grids that exist; highest gets the highest index in use (-1 for none) and slots the table's
// length. Either may be null.
int32_t MotionGrid_Count(int32_t* highest = nullptr, int32_t* slots = nullptr);
