#pragma once

#include "data/structures/DSGCProxy.h"
#include "data/structures/DSValue.h"
#include "runtime/values/Value.h"

#include <cstdint>

// Cell actions of the grid's bulk operations.
enum DS_GridAction : int32_t {
    DS_GRID_SET = 1,
    DS_GRID_ADD = 2,
    DS_GRID_MULTIPLY = 3,
};

// Whether a grid of that size may exist: width x height counted in 64 bits, at most
// DS_MAX_ELEMENTS cells. Sizes below 1 make a grid without cells and always fit.
bool DS_GridSizeFits(int32_t width, int32_t height);

// Applies a cell action: set stores a copy; add joins two strings or adds two numbers; multiply
// multiplies numbers and leaves strings alone. Stores go through the grid's proxy link.
void DS_GridCellOp(DS_ProxyLink& proxy, int32_t action, RValue* cell, const RValue* value);

// The container behind `ds_grid_*`: width x height cells, cell (x, y) at cells[x + y * width]. A
// grid with a size below 1 has no cells but keeps the sizes it was given. Rectangle and disk
// operations clip to the grid and visit column by column, each column from its lowest row.
class CDS_Grid {
public:
    RValue* cells = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    DS_ProxyLink proxy{DS_TYPE_GRID, this};

    // The caller makes sure the size fits (DS_GridSizeFits).
    CDS_Grid(int32_t width, int32_t height) { SetSize(width, height); }
    ~CDS_Grid();
    CDS_Grid(const CDS_Grid&) = delete;
    CDS_Grid& operator=(const CDS_Grid&) = delete;

    int32_t CellCount() const { return width > 0 && height > 0 ? width * height : 0; }
    bool Contains(int32_t x, int32_t y) const { return x >= 0 && x < width && y >= 0 && y < height; }
    RValue* Cell(int32_t x, int32_t y) const { return &cells[x + y * width]; }

    // Releases every cell, then makes width x height cells of real 0. False, leaving the grid
    // without cells and with the sizes 0, when the size does not fit or memory runs out.
    bool SetSize(int32_t newWidth, int32_t newHeight);
    // The new size, keeping the cells whose coordinates fit both sizes; new cells are real 0.
    bool Resize(int32_t newWidth, int32_t newHeight);
    // Every cell becomes a copy of the value.
    void Clear(const RValue* value);
    // The source's size and a copy of every cell. The grid itself as the source keeps its size
    // and ends with every cell real 0.
    void Assign(const CDS_Grid* source);

    // Outside the grid: the console line naming the grid's handle, nothing else.
    void OpAt(int32_t handle, int32_t action, int32_t x, int32_t y, const RValue* value);
    void OpRegion(int32_t action, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value);
    void OpDisk(int32_t action, double xm, double ym, double r, const RValue* value);
    // The source's rectangle applied cell by cell with its top-left corner at (xpos, ypos). The
    // order of the visit lets a grid copy a region onto itself.
    void OpGridRegion(int32_t action, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int32_t xpos, int32_t ypos);

    // Extremes: the first greatest or least cell into result; nothing visited leaves result alone.
    void GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMax(RValue* result, double xm, double ym, double r) const;
    void GetDiskMin(RValue* result, double xm, double ym, double r) const;
    // The mean of the plain reals (kind word exactly 0); 0 when there are none.
    void GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    void GetDiskMean(RValue* result, double xm, double ym, double r) const;
    // Every cell read as a numeric argument: cells that are no number are reported and count 0.
    void GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
    // The plain reals only, silently.
    void GetDiskSum(RValue* result, double xm, double ym, double r) const;
    // 1 or 0, and the x or y of the first cell equal to the value (-1 when none).
    void ValueExists(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueX(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueY(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const;
    void ValueDiskExists(RValue* result, double xm, double ym, double r, const RValue* value) const;
    void ValueDiskX(RValue* result, double xm, double ym, double r, const RValue* value) const;
    void ValueDiskY(RValue* result, double xm, double ym, double r, const RValue* value) const;

    void Shuffle(DS_RandomBelow randomBelow);
    // Reorders whole rows by the values in the column (sign +1 ascending, -1 descending); a column
    // outside the grid does nothing.
    void SortColumn(int32_t column, int sign);

    bool ReadFromString(const char* text, bool legacy);
    char* WriteToString() const;
};
