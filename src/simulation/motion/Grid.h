#pragma once

#include <cstdint>
#include <memory>

class CInstance;
class CPath;

inline constexpr int32_t kGridCellFree = 0;
inline constexpr int32_t kGridCellBlocked = -1;

// A motion-planning grid: a rectangle of the room cut into equal cells, each free or blocked. The
// cell in column h and row v is entry h x vertical count + v. During a search the cells reached
// hold their distance from the start (the start 1); no cell is positive between searches.
class CGrid {
public:
    // Null when a count or a cell size is below 1, the cells (counted in 64 bits) are more than a
    // data structure may hold, or memory runs out. Every cell starts free.
    static std::unique_ptr<CGrid> Make(int32_t left, int32_t top, int32_t horizontal, int32_t vertical,
                                       int32_t cellWidth, int32_t cellHeight);
    virtual ~CGrid();
    CGrid(const CGrid&) = delete;
    CGrid& operator=(const CGrid&) = delete;

    int32_t Horizontal() const { return horizontal_; }
    int32_t Vertical() const { return vertical_; }
    bool Contains(int64_t h, int64_t v) const { return h >= 0 && h < horizontal_ && v >= 0 && v < vertical_; }
    // The caller keeps (h, v) inside the grid.
    int32_t Get(int32_t h, int32_t v) const { return cells_[Index(h, v)]; }
    void Set(int32_t h, int32_t v, int32_t value) { cells_[Index(h, v)] = value; }

    void Fill(int32_t value);
    // The cells from one corner's to the other's, in either order; their columns and rows are
    // truncated toward zero, so corners up to a cell left of or above the grid fall in its first
    // column or row.
    void FillRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t value);
    // Blocks the cells that the instance covers: every cell under its bounding box, or, when
    // precise or when its own sprite collides as a rotated rectangle, those its shape touches.
    void AddInstance(CInstance* instance, bool precise);
    // A breadth-first flood from the start's cell to the goal's, with diagonal steps past free
    // corners when asked. On success the path becomes straight and open: the start, the centre of
    // every cell between, the goal, all at speed 100. False, with the path unchanged, when either
    // point is outside the grid or on a blocked cell, when no route exists, or when the shared
    // queue cannot grow.
    bool FindPath(CPath& path, int32_t xs, int32_t ys, int32_t xg, int32_t yg, bool diagonal);
    // Every cell as a filled rectangle: red when blocked, else green.
    void Draw() const;

private:
    CGrid(int32_t left, int32_t top, int32_t horizontal, int32_t vertical, int32_t cellWidth, int32_t cellHeight,
          int32_t* cells);
    int32_t Index(int32_t h, int32_t v) const { return h * vertical_ + v; }
    // Pops cells until the goal comes; false when the queue runs empty or cannot grow.
    bool Flood(int32_t goal, bool diagonal);
    void BuildPath(CPath& path, int32_t start, int32_t goal, int32_t xs, int32_t ys, int32_t xg, int32_t yg,
                   bool diagonal) const;
    // The neighbour one nearer the start, in the walk back's order; -1 when none is.
    int32_t Predecessor(int32_t cell, bool diagonal) const;
    // Every positive cell back to free: the search's distances are gone.
    void ClearDistances();

    int32_t left_, top_;
    int32_t cellWidth_, cellHeight_;
    int32_t horizontal_, vertical_;
    int32_t* cells_;  // owned
    int32_t cellCount_;
};
