#include "simulation/motion/Grid.h"

#include "core/datafile/GameOptions.h"
#include "data/structures/DSValue.h"
#include "graphics/drawing/ShapeDraw.h"
#include "runtime/instances/Instance.h"
#include "runtime/memory/MemoryManager.h"
#include "simulation/motion/GridQueue.h"
#include "simulation/paths/Path.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPointSpeed = 100;
constexpr int32_t kBlockedColour = 255;   // red
constexpr int32_t kFreeColour = 0x8000;  // green

// Far beyond any grid (cell counts stay below 2^27), so that clamping to it keeps every range
// as it would be and the conversion to an integer defined.
constexpr double kFarCells = 0x1p40;

// Whole cells in a distance in pixels, truncated toward zero; NaN counts as far before the grid,
// which empties any range it ends.
int64_t CellsIn(double pixels, int32_t cellSize) {
    const double cells = std::trunc(pixels / cellSize);
    if (!(cells >= -kFarCells)) return int64_t(-kFarCells);
    return int64_t(std::min(cells, kFarCells));
}

// The columns (or rows) from the lower to the higher coordinate, truncated toward zero, kept
// inside the grid; first > last when none is.
struct CellRange {
    int64_t first, last;
};

CellRange Clipped(int64_t first, int64_t last, int32_t count) {
    return {std::max<int64_t>(first, 0), std::min<int64_t>(last, count - 1)};
}

struct Step {
    int32_t dh, dv;
};

// Orthogonal neighbours in the order the flood takes them and the walk back tries them.
constexpr Step kOrthogonal[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};  // left, right, up, down
constexpr int kLeft = 0, kRight = 1, kUp = 2, kDown = 3;

// A diagonal step and the two orthogonal neighbours beside it.
struct Diagonal {
    Step step;
    int horizontal, vertical;
};
// The flood's order: down-left, up-left, down-right, up-right.
constexpr Diagonal kFloodDiagonals[] = {
    {{-1, 1}, kLeft, kDown}, {{-1, -1}, kLeft, kUp}, {{1, 1}, kRight, kDown}, {{1, -1}, kRight, kUp}};
// The walk back's order: down-left, down-right, up-left, up-right.
constexpr Diagonal kWalkDiagonals[] = {
    {{-1, 1}, kLeft, kDown}, {{1, 1}, kRight, kDown}, {{-1, -1}, kLeft, kUp}, {{1, -1}, kRight, kUp}};

// Whether the instance collides through its own sprite with a rotated-rectangle mask.
bool CollidesAsRotatedRectangle(const CInstance* instance) {
    if (instance->maskIndex >= 0) return false;
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    return sprite && sprite->collisionKind == SPRITE_COLLISION_ROTATED;
}

}  // namespace

std::unique_ptr<CGrid> CGrid::Make(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth,
                                   int32_t cellHeight) {
    if (horizontal < 1 || vertical < 1 || cellWidth < 1 || cellHeight < 1) return nullptr;
    const int64_t count = int64_t(horizontal) * vertical;
    if (count > DS_MAX_ELEMENTS) return nullptr;
    auto* cells = static_cast<int32_t*>(MemoryManager_Alloc(size_t(count) * sizeof(int32_t), __FILE__, __LINE__, true));
    if (!cells) return nullptr;
    return std::unique_ptr<CGrid>(new CGrid(left, top, horizontal, vertical, cellWidth, cellHeight, cells));
}

CGrid::CGrid(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth, int32_t cellHeight,
             int32_t* cells)
    : left_(left),
      top_(top),
      cellWidth_(cellWidth),
      cellHeight_(cellHeight),
      horizontal_(horizontal),
      vertical_(vertical),
      cells_(cells),
      cellCount_(horizontal * vertical) {}

CGrid::~CGrid() { MemoryManager_Free(cells_); }

void CGrid::Fill(int32_t value) { std::fill(cells_, cells_ + cellCount_, value); }

void CGrid::FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value) {
    const CellRange columns = Clipped((int64_t(std::min(x1, x2)) - left_) / cellWidth_,
                                      (int64_t(std::max(x1, x2)) - left_) / cellWidth_, horizontal_);
    const CellRange rows = Clipped((int64_t(std::min(y1, y2)) - top_) / cellHeight_,
                                   (int64_t(std::max(y1, y2)) - top_) / cellHeight_, vertical_);
    for (int64_t h = columns.first; h <= columns.last; ++h)
        for (int64_t v = rows.first; v <= rows.last; ++v) Set(int32_t(h), int32_t(v), value);
}

void CGrid::AddInstance(CInstance* instance, bool precise) {
    instance->UpdateBoundingBox(true);
    // Exact boxes end just before their right and bottom edges, so a box that ends on a cell
    // border does not reach the next cell; whole-pixel boxes end on their last pixel.
    const double epsilon = g_GameOptions.wholePixelCollision ? 0 : 0.0001;
    const CellRange columns = Clipped(CellsIn(instance->bboxLeft + epsilon - left_, cellWidth_),
                                      CellsIn(instance->bboxRight - epsilon - left_, cellWidth_), horizontal_);
    const CellRange rows = Clipped(CellsIn(instance->bboxTop + epsilon - top_, cellHeight_),
                                   CellsIn(instance->bboxBottom - epsilon - top_, cellHeight_), vertical_);
    const bool wholeCells = !precise && !CollidesAsRotatedRectangle(instance);
    for (int64_t h = columns.first; h <= columns.last; ++h) {
        for (int64_t v = rows.first; v <= rows.last; ++v) {
            const int32_t column = int32_t(h), row = int32_t(v);
            if (!wholeCells) {
                if (Get(column, row) == kGridCellBlocked) continue;
                const double x1 = double(h) * cellWidth_ + left_, y1 = double(v) * cellHeight_ + top_;
                if (!instance->CollideRectangle(float(x1), float(y1), float(x1 + cellWidth_ - 1),
                                                float(y1 + cellHeight_ - 1), true)) {
                    continue;
                }
            }
            Set(column, row, kGridCellBlocked);
        }
    }
}

bool CGrid::FindPath(CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal) {
    // Column and row are tested each against its count: a point below the last row must not name
    // a cell of the next column.
    const int64_t hs = (int64_t(xs) - left_) / cellWidth_, vs = (int64_t(ys) - top_) / cellHeight_;
    const int64_t hg = (int64_t(xg) - left_) / cellWidth_, vg = (int64_t(yg) - top_) / cellHeight_;
    if (!Contains(hs, vs) || !Contains(hg, vg)) return false;
    const int32_t start = Index(int32_t(hs), int32_t(vs)), goal = Index(int32_t(hg), int32_t(vg));
    if (cells_[start] == kGridCellBlocked || cells_[goal] == kGridCellBlocked) return false;
    GridQueue_Clear();
    cells_[start] = 1;
    const bool found = GridQueue_Push(start) && Flood(goal, diagonal);
    if (found) BuildPath(path, start, goal, xs, ys, xg, yg, diagonal);
    ClearDistances();
    return found;
}

bool CGrid::Flood(int32_t goal, bool diagonal) {
    for (int32_t cell; GridQueue_Pop(&cell);) {
        if (cell == goal) return true;
        const int32_t h = cell / vertical_, v = cell % vertical_;
        auto freeAt = [&](Step s) { return Contains(h + s.dh, v + s.dv) && Get(h + s.dh, v + s.dv) == kGridCellFree; };
        bool taken[4];
        Step steps[8];
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            taken[i] = freeAt(kOrthogonal[i]);
            if (taken[i]) steps[count++] = kOrthogonal[i];
        }
        if (diagonal) {
            for (const Diagonal& d : kFloodDiagonals)
                if (taken[d.horizontal] && taken[d.vertical] && freeAt(d.step)) steps[count++] = d.step;
        }
        const int32_t distance = cells_[cell] + 1;
        for (int i = 0; i < count; ++i) {
            const int32_t next = Index(h + steps[i].dh, v + steps[i].dv);
            cells_[next] = distance;
            if (!GridQueue_Push(next)) return false;
        }
    }
    return false;
}

int32_t CGrid::Predecessor(int32_t cell, bool diagonal) const {
    const int32_t h = cell / vertical_, v = cell % vertical_, wanted = cells_[cell] - 1;
    auto holds = [&](Step s) { return Contains(h + s.dh, v + s.dv) && Get(h + s.dh, v + s.dv) == wanted; };
    for (Step s : kOrthogonal)
        if (holds(s)) return Index(h + s.dh, v + s.dv);
    if (!diagonal) return -1;
    for (const Diagonal& d : kWalkDiagonals) {
        if (holds(d.step) && Get(h + d.step.dh, v) != kGridCellBlocked && Get(h, v + d.step.dv) != kGridCellBlocked)
            return Index(h + d.step.dh, v + d.step.dv);
    }
    return -1;
}

void CGrid::BuildPath(CPath& path, int32_t start, int32_t goal, int32_t xs, int32_t ys, int32_t xg, int32_t yg,
                      bool diagonal) const {
    path.Clear();
    path.SetKind(kPathKindStraight);
    path.SetClosed(false);
    path.AddPoint(float(xg), float(yg), kPointSpeed);
    // Every reached cell's distance came from a neighbour one nearer the start, so the walk ends
    // there; the test for a missing predecessor only guards the cells against a broken flood.
    for (int32_t cell = goal; cell != start;) {
        cell = Predecessor(cell, diagonal);
        if (cell < 0) break;
        if (cell == start) continue;
        const int32_t h = cell / vertical_, v = cell % vertical_;
        path.AddPoint(float(double(h) * cellWidth_ + left_ + cellWidth_ * 0.5),
                      float(double(v) * cellHeight_ + top_ + cellHeight_ * 0.5), kPointSpeed);
    }
    path.AddPoint(float(xs), float(ys), kPointSpeed);
    path.Reverse();
}

void CGrid::ClearDistances() {
    for (int32_t i = 0; i < cellCount_; ++i)
        if (cells_[i] > 0) cells_[i] = kGridCellFree;
}

void CGrid::Draw() const {
    for (int32_t h = 0; h < horizontal_; ++h) {
        for (int32_t v = 0; v < vertical_; ++v) {
            const int32_t colour = Get(h, v) < 0 ? kBlockedColour : kFreeColour;
            const double x1 = double(left_) + double(cellWidth_) * h, y1 = double(top_) + double(cellHeight_) * v;
            GR_Draw_Rectangle_Colour(float(x1), float(y1), float(x1 + cellWidth_), float(y1 + cellHeight_), colour,
                                     colour, colour, colour, false);
        }
    }
}
