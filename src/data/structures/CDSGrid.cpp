/*
 * Works on a two-dimensional grid of script values held in one block, row after row, so cell (x,
 * y) is slot x + y * width. Operations on a rectangle or disk turn their arguments into a GridArea
 * clipped to the grid, and VisitArea hands its cells to a small function that writes, sums,
 * compares or searches. OpGridRegion clips for itself, because source and destination limit each
 * other. The Op methods change cells through DS_GridCellOp, which decides by the action and the
 * kinds of both values. Replacing the storage releases the old values before their block is freed.
 */
#include "data/structures/CDSGrid.h"

#include "data/structures/DSSort.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Conversions.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/RuntimeChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The cells an operation visits: a clipped bounding box (inclusive, empty when from > to), and for
// a disk the circle inside it.
struct GridArea {
    // The defaults are an empty box: the last index lies below the first, so the loops in
    // VisitArea do not run.
    int32_t x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    bool disk = false;
    double xm = 0, ym = 0, r2 = 0;

    // Measures to the cell's integer coordinates, edge included. With centre (2, 2) and radius 1,
    // (1, 2) is held at distance 1, while (1, 1) has 2 > 1 and is left out.
    bool Holds(int32_t x, int32_t y) const {
        if (!disk) return true;
        const double dx = x - xm;
        const double dy = y - ym;
        return dx * dx + dy * dy <= r2;
    }
};

GridArea RectArea(const CDS_Grid& grid, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    GridArea area;
    // A grid without cells may have any sizes, even ones whose last index overflows.
    if (grid.CellCount() == 0) return area;
    // The corners may come in either order. On a grid 4 wide, x1 = 5 and x2 = 2 give columns 2 to
    // 3; a rectangle wholly outside ends with its first index above its last, which is empty.
    area.x0 = std::max(std::min(x1, x2), 0);
    area.x1 = std::min(grid.width - 1, std::max(x1, x2));
    area.y0 = std::max(std::min(y1, y2), 0);
    area.y1 = std::min(grid.height - 1, std::max(y1, y2));
    return area;
}

// Clips [lo, hi] to the cells 0 .. size-1 before anything becomes an integer, so that huge, infinite
// or NaN bounds convert nothing out of range.
bool ClipSpan(double lo, double hi, int32_t size, int32_t* from, int32_t* to) {
    // The constant stands first on purpose: std::max and std::min return their first argument when
    // the other is NaN. A disk with a NaN centre or radius thus gets valid indices here, and Holds
    // then refuses each cell because its comparison with NaN is false.
    lo = std::max(0.0, lo);
    hi = std::min(double(size) - 1.0, hi);
    // Also catches a size of 0, where hi is -1.
    if (!(lo <= hi)) return false;
    *from = static_cast<int32_t>(lo);
    *to = static_cast<int32_t>(hi);
    return true;
}

GridArea DiskArea(const CDS_Grid& grid, double xm, double ym, double r) {
    GridArea area;
    // Rounding outward may take in a column or row that the circle misses. For xm = 2.5 and r =
    // 1.2 the box is columns 1 to 4, of which Holds can accept only 2 and 3.
    if (!ClipSpan(std::floor(xm - r), std::ceil(xm + r), grid.width, &area.x0, &area.x1) ||
        !ClipSpan(std::floor(ym - r), std::ceil(ym + r), grid.height, &area.y0, &area.y1))
        return GridArea{};
    area.disk = true;
    area.xm = xm;
    area.ym = ym;
    area.r2 = r * r;
    return area;
}

// Calls visit(x, y, cell) column by column until it answers true; answers whether it did.
template <typename Visit>
bool VisitArea(const CDS_Grid& grid, const GridArea& area, Visit&& visit) {
    // The order matters to callers that stop early or keep the first of equals: the lowest x wins,
    // then the lowest y.
    for (int32_t x = area.x0; x <= area.x1; ++x) {
        for (int32_t y = area.y0; y <= area.y1; ++y) {
            if (area.Holds(x, y) && visit(x, y, grid.Cell(x, y))) return true;
        }
    }
    return false;
}

double NumberOf(const RValue* value) { return Value_GetRealInline(value); }

// What the extremes warn about when they meet strings among numbers, by direction and shape.
struct ExtremeKind {
    int direction;  // +1 greatest, -1 least
    const char* warning;
};
constexpr ExtremeKind kMax = {1, "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n"};
constexpr ExtremeKind kMin = {-1, "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n"};
constexpr ExtremeKind kDiskMax = {
    1, "Warning:: ds_grid_get_disk_max called on grid with mix of strings and numerical values\n"};
constexpr ExtremeKind kDiskMin = {
    -1, "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n"};

// Keeps a pointer to the best cell so far and copies its value only at the end, so the cells must
// not move during the visit.
void Extreme(const CDS_Grid& grid, const GridArea& area, const ExtremeKind& kind, RValue* result) {
    const RValue* candidate = nullptr;
    bool mixed = false;
    VisitArea(grid, area, [&](int32_t, int32_t, const RValue* cell) {
        if (!candidate) {
            candidate = cell;
            return false;
        }
        if (RuntimeChecksEnabled && (candidate->kind == VALUE_STRING) != (cell->kind == VALUE_STRING)) mixed = true;
        // The direction flips the comparison, letting one loop serve both extremes. The test is
        // strict, so the first of several equal cells stays the candidate.
        if (kind.direction * DS_Compare(candidate, cell) < 0) candidate = cell;
        return false;
    });
    // An area without cells leaves the result as the caller set it.
    if (!candidate) return;
    if (mixed) g_ReleaseConsole->Output("%s", kind.warning);
    Value_Assign(result, candidate);
}

// Cells of another kind than VALUE_REAL count neither in the sum nor in the divisor: 2, "a" and 4
// give 3. With nothing counted the answer is 0, not a division by zero.
void Mean(const CDS_Grid& grid, const GridArea& area, RValue* result) {
    double sum = 0;
    int64_t counted = 0;
    VisitArea(grid, area, [&](int32_t, int32_t, const RValue* cell) {
        if (cell->kind == VALUE_REAL) {
            sum += cell->real;
            ++counted;
        }
        return false;
    });
    Value_SetReal(result, counted ? sum / double(counted) : 0.0);
}

// What the value searches answer about the first equal cell.
enum class Found { Exists, X, Y };

// Stops at the first cell that compares equal. With matches at (0, 3) and (1, 0) the answers are X
// = 0 and Y = 3; without a match both are -1.
void Search(const CDS_Grid& grid, const GridArea& area, const RValue* value, Found what, RValue* result) {
    int32_t foundX = -1;
    int32_t foundY = -1;
    const bool found = VisitArea(grid, area, [&](int32_t x, int32_t y, const RValue* cell) {
        if (DS_Compare(cell, value) != 0) return false;
        foundX = x;
        foundY = y;
        return true;
    });
    switch (what) {
    case Found::Exists: Value_SetReal(result, found ? 1.0 : 0.0); break;
    case Found::X: Value_SetReal(result, foundX); break;
    case Found::Y: Value_SetReal(result, foundY); break;
    }
}

void JoinStrings(RValue* cell, const RValue* value) {
    // The joined text is built apart from the cell, so it is complete before the cell is
    // overwritten, even when value is the cell itself. A missing text counts as empty.
    std::string joined = cell->str && cell->str->text ? cell->str->text : "";
    if (value->str && value->str->text) joined += value->str->text;
    Value_SetString(cell, joined.c_str());
}

}  // namespace

bool DS_GridSizeFits(int32_t width, int32_t height) {
    // The product is taken in 64 bits, since two int32 sizes can overflow 32. A size below 1
    // passes because such a grid has no cells.
    return width < 1 || height < 1 || int64_t(width) * int64_t(height) <= DS_MAX_ELEMENTS;
}

void DS_GridCellOp(DS_ProxyLink& proxy, int32_t action, RValue* cell, const RValue* value) {
    const bool cellIsString = cell->kind == VALUE_STRING;
    const bool valueIsString = value->kind == VALUE_STRING;
    switch (action) {
    case DS_GRID_SET:
        proxy.Store(cell, value);
        break;
    case DS_GRID_ADD:
        if (cellIsString && valueIsString) {
            JoinStrings(cell, value);
        } else if (!cellIsString && !valueIsString && Value_Kind(cell) != VALUE_OBJECT &&
                   Value_Kind(value) != VALUE_OBJECT) {
            Value_SetReal(cell, NumberOf(cell) + NumberOf(value));
        } else {
            // Values that cannot be added replace the cell: adding "a" to 3 leaves "a". The same
            // happens when either side is an object.
            proxy.Store(cell, value);
        }
        break;
    case DS_GRID_MULTIPLY:
        // With a string on either side the cell keeps its value.
        if (!cellIsString && !valueIsString) Value_SetReal(cell, NumberOf(cell) * NumberOf(value));
        break;
    default:
        break;
    }
}

CDS_Grid::~CDS_Grid() {
    DS_ReleaseSlots(cells, 0, CellCount());
    MemoryManager_Free(cells);
    width = 0;
    height = 0;
}

bool CDS_Grid::SetSize(int32_t newWidth, int32_t newHeight) {
    // The old contents go first, so a refused size or a failed allocation leaves an empty 0 by 0
    // grid. Resize makes its own size check beforehand for that reason.
    DS_ReleaseSlots(cells, 0, CellCount());
    MemoryManager_Free(cells);
    cells = nullptr;
    width = 0;
    height = 0;
    if (!DS_GridSizeFits(newWidth, newHeight)) return false;
    if (newWidth >= 1 && newHeight >= 1) {
        const size_t bytes = sizeof(RValue) * size_t(newWidth) * size_t(newHeight);
        // Zero-filled storage is a grid of real 0.
        cells = static_cast<RValue*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, true));
        if (!cells) return false;
    }
    // Set only once the storage is there. A size below 1 is kept as given, with cells null.
    width = newWidth;
    height = newHeight;
    return true;
}

bool CDS_Grid::Resize(int32_t newWidth, int32_t newHeight) {
    if (!DS_GridSizeFits(newWidth, newHeight)) return false;
    // Takes the old block out of the grid so that SetSize cannot free it before the kept cells are
    // copied.
    RValue* oldCells = std::exchange(cells, nullptr);
    const int32_t oldWidth = width;
    // Must be counted before the sizes are cleared below; the release at the end needs it.
    const int32_t oldCount = CellCount();
    const int32_t keptWidth = std::min(width, newWidth);
    const int32_t keptHeight = std::min(height, newHeight);
    // With the sizes at 0, SetSize finds no old slots to release behind the null pointer.
    width = 0;
    height = 0;
    const bool sized = SetSize(newWidth, newHeight);
    if (sized) {
        for (int32_t y = 0; y < keptHeight; ++y) {
            // The old index uses the old width: growing from 3 to 5 columns moves cell (1, 2) from
            // slot 7 to slot 11, so the block cannot be copied in one piece.
            for (int32_t x = 0; x < keptWidth; ++x) proxy.Store(Cell(x, y), &oldCells[x + y * oldWidth]);
        }
    }
    // Runs on failure too: if the new storage could not be had, the old values are gone and the
    // grid is empty.
    DS_ReleaseSlots(oldCells, 0, oldCount);
    MemoryManager_Free(oldCells);
    return sized;
}

void CDS_Grid::Clear(const RValue* value) {
    VisitArea(*this, RectArea(*this, 0, 0, width - 1, height - 1), [&](int32_t, int32_t, RValue* cell) {
        proxy.Store(cell, value);
        return false;
    });
}

void CDS_Grid::Assign(const CDS_Grid* source) {
    // The source must be another grid, because this call has already released the cells of this
    // one.
    if (!SetSize(source->width, source->height)) return;
    proxy.EnsureLike(source->proxy);
    for (int32_t i = 0, n = CellCount(); i < n; ++i) proxy.StoreOwned(&cells[i], &source->cells[i]);
}

void CDS_Grid::OpAt(int32_t handle, int32_t action, int32_t x, int32_t y, const RValue* value) {
    // The handle serves only the message; a write outside the grid changes nothing.
    if (!Contains(x, y)) {
        g_DebugConsole->Output("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", handle, x, y, width,
                               height);
        return;
    }
    DS_GridCellOp(proxy, action, Cell(x, y), value);
}

void CDS_Grid::OpRegion(int32_t action, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) {
    VisitArea(*this, RectArea(*this, x1, y1, x2, y2), [&](int32_t, int32_t, RValue* cell) {
        DS_GridCellOp(proxy, action, cell, value);
        return false;
    });
}

void CDS_Grid::OpDisk(int32_t action, double xm, double ym, double r, const RValue* value) {
    VisitArea(*this, DiskArea(*this, xm, ym, r), [&](int32_t, int32_t, RValue* cell) {
        DS_GridCellOp(proxy, action, cell, value);
        return false;
    });
}

void CDS_Grid::OpGridRegion(int32_t action, const CDS_Grid* source, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                            int32_t xpos, int32_t ypos) {
    if (CellCount() == 0 || source->CellCount() == 0) return;
    // 64-bit throughout: the offsets below may push any int32 argument past its range.
    int64_t sx0 = std::max(std::min(x1, x2), 0);
    int64_t sx1 = std::min(source->width - 1, std::max(x1, x2));
    int64_t sy0 = std::max(std::min(y1, y2), 0);
    int64_t sy1 = std::min(source->height - 1, std::max(y1, y2));
    const int64_t dx0 = std::max(xpos, 0);
    const int64_t dy0 = std::max(ypos, 0);
    // A destination left of the grid skips the source columns that would fall outside. With xpos =
    // -2 and source columns 0 to 4, columns 2 to 4 land in 0 to 2.
    if (xpos < 0) sx0 -= xpos;
    if (ypos < 0) sy0 -= ypos;
    // Cuts the far side to the room left. With dx0 = 3, source columns 0 to 4 and a width of 5,
    // sx1 becomes 1, filling columns 3 and 4.
    if (dx0 + (sx1 - sx0) > width - 1) sx1 = width - 1 + sx0 - dx0;
    if (dy0 + (sy1 - sy0) > height - 1) sy1 = height - 1 + sy0 - dy0;
    if (sx0 > sx1 || sy0 > sy1) return;

    // Done after the clipping, so a copy that moves nothing leaves the proxy link alone, and
    // before the first cell is stored.
    proxy.EnsureLike(source->proxy);
    // Walking away from the destination reads every source cell before it is written when the
    // two grids are one.
    const int64_t stepX = sx0 < dx0 ? -1 : 1;
    const int64_t stepY = sy0 < dy0 ? -1 : 1;
    for (int64_t ix = 0; ix <= sx1 - sx0; ++ix) {
        // Moving columns 0 to 2 onto 1 to 3 visits 2, 1, 0, so column 1 is read before it is
        // overwritten. When the columns coincide, stepY gives the same protection between rows.
        const int64_t sx = stepX > 0 ? sx0 + ix : sx1 - ix;
        for (int64_t iy = 0; iy <= sy1 - sy0; ++iy) {
            const int64_t sy = stepY > 0 ? sy0 + iy : sy1 - iy;
            const int64_t dx = dx0 + sx - sx0;
            const int64_t dy = dy0 + sy - sy0;
            if (sx < 0 || sx >= source->width || sy < 0 || sy >= source->height || dx >= width || dy >= height)
                continue;
            DS_GridCellOp(proxy, action, Cell(int32_t(dx), int32_t(dy)), source->Cell(int32_t(sx), int32_t(sy)));
        }
    }
}

void CDS_Grid::GetMax(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme(*this, RectArea(*this, x1, y1, x2, y2), kMax, result);
}

void CDS_Grid::GetMin(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Extreme(*this, RectArea(*this, x1, y1, x2, y2), kMin, result);
}

void CDS_Grid::GetDiskMax(RValue* result, double xm, double ym, double r) const {
    Extreme(*this, DiskArea(*this, xm, ym, r), kDiskMax, result);
}

void CDS_Grid::GetDiskMin(RValue* result, double xm, double ym, double r) const {
    Extreme(*this, DiskArea(*this, xm, ym, r), kDiskMin, result);
}

void CDS_Grid::GetMean(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    Mean(*this, RectArea(*this, x1, y1, x2, y2), result);
}

void CDS_Grid::GetDiskMean(RValue* result, double xm, double ym, double r) const {
    Mean(*this, DiskArea(*this, xm, ym, r), result);
}

void CDS_Grid::GetSum(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    double sum = 0;
    VisitArea(*this, RectArea(*this, x1, y1, x2, y2), [&](int32_t, int32_t, const RValue* cell) {
        // Each cell goes through the argument reader's conversion to a number, whatever its kind;
        // GetDiskSum instead passes over cells that are not VALUE_REAL.
        sum += Value_GetArgReal(cell, 0);
        return false;
    });
    Value_SetReal(result, sum);
}

void CDS_Grid::GetDiskSum(RValue* result, double xm, double ym, double r) const {
    double sum = 0;
    VisitArea(*this, DiskArea(*this, xm, ym, r), [&](int32_t, int32_t, const RValue* cell) {
        if (cell->kind == VALUE_REAL) sum += cell->real;
        return false;
    });
    Value_SetReal(result, sum);
}

void CDS_Grid::ValueExists(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const {
    Search(*this, RectArea(*this, x1, y1, x2, y2), value, Found::Exists, result);
}

void CDS_Grid::ValueX(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const {
    Search(*this, RectArea(*this, x1, y1, x2, y2), value, Found::X, result);
}

void CDS_Grid::ValueY(RValue* result, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue* value) const {
    Search(*this, RectArea(*this, x1, y1, x2, y2), value, Found::Y, result);
}

void CDS_Grid::ValueDiskExists(RValue* result, double xm, double ym, double r, const RValue* value) const {
    Search(*this, DiskArea(*this, xm, ym, r), value, Found::Exists, result);
}

void CDS_Grid::ValueDiskX(RValue* result, double xm, double ym, double r, const RValue* value) const {
    Search(*this, DiskArea(*this, xm, ym, r), value, Found::X, result);
}

void CDS_Grid::ValueDiskY(RValue* result, double xm, double ym, double r, const RValue* value) const {
    Search(*this, DiskArea(*this, xm, ym, r), value, Found::Y, result);
}

void CDS_Grid::Shuffle(DS_RandomBelow randomBelow) {
    // A grid without cells draws nothing, whatever sizes it was given.
    for (int64_t step = 0, steps = int64_t(CellCount()) * 8; step < steps; ++step) {
        // Each step makes four draws in this fixed order, even when both cells turn out the same.
        // Reordering them would change the result for a given random sequence. A 3 by 2 grid takes
        // 48 steps, or 192 draws.
        const int32_t xa = int32_t(randomBelow(width));
        const int32_t xb = int32_t(randomBelow(width));
        const int32_t ya = int32_t(randomBelow(height));
        const int32_t yb = int32_t(randomBelow(height));
        if (xa != xb || ya != yb) std::swap(*Cell(xa, ya), *Cell(xb, yb));
    }
}

void CDS_Grid::SortColumn(int32_t column, int sign) {
    if (column < 0 || column >= width || CellCount() == 0) return;
    std::vector<int32_t> order(static_cast<size_t>(height));
    // Sorts row numbers only; the cells stay put while they are compared. Afterwards order[row] is
    // the old row that belongs at row.
    DS_SortIndices(order.data(), height, sign, [&](int32_t row) { return Cell(column, row); });
    // The rows move whole as raw bytes: every value keeps its one reference.
    std::vector<RValue> saved(cells, cells + CellCount());
    for (int32_t row = 0; row < height; ++row) {
        // Rows are taken from the saved copy because earlier turns have overwritten some in the
        // grid. With order 1, 2, 0, row 0 is replaced first, and row 2 still needs its old
        // contents.
        if (order[size_t(row)] != row)
            std::memcpy(Cell(0, row), &saved[size_t(order[size_t(row)]) * size_t(width)], sizeof(RValue) * size_t(width));
    }
}
