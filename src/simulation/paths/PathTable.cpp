/*
 * Owns the paths in a table indexed by number, filled from the game data and extended at run time.
 * New and duplicated paths go on the end; deleted ones leave an empty slot that is not reused by
 * adding, so other indices keep their meaning. Lookups go through Slot and Path_Get, which give
 * null for a bad index.
 */
#include "simulation/paths/PathTable.h"

#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/paths/Path.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct PathSlot {
    std::unique_ptr<CPath> path;  // null: an empty slot
    std::string name;
};

// The one owner of the path table.
std::vector<PathSlot> s_paths;

PathSlot* Slot(int32_t index) {
    return index >= 0 && size_t(index) < s_paths.size() ? &s_paths[size_t(index)] : nullptr;
}

// Appends a path under the name new paths are given; answers its index.
int32_t Append(std::unique_ptr<CPath> path) {
    const int32_t index = int32_t(s_paths.size());
    s_paths.push_back({std::move(path), "__newpath" + std::to_string(index)});
    return index;
}

}  // namespace

bool Path_Load(GameDataChunk& chunk) {
    GameDataView& file = *chunk.file;
    const uint32_t count = chunk.TableCount(0);
    // Checked before the clear, so an unreadable count leaves the old table in place.
    if (file.Failed()) return false;
    s_paths.clear();
    s_paths.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        // A zero offset leaves its slot empty, so later paths keep their indices.
        if (record == 0) continue;
        auto path = std::make_unique<CPath>();
        const char* name = file.String(file.U32(record));
        if (file.Failed() || !path->LoadFromChunk(file, record)) return false;
        s_paths[i] = {std::move(path), name ? name : ""};
    }
    return true;
}

int32_t Path_Add() { return Append(std::make_unique<CPath>()); }

int32_t Path_Duplicate(int32_t index) {
    const CPath* source = Path_Get(index);
    if (!source) return -1;
    auto copy = std::make_unique<CPath>();
    // Copies the settings and control points; the name is not copied, as Append gives a new one.
    copy->Assign(*source);
    return Append(std::move(copy));
}

bool Path_Assign(int32_t target, int32_t source) {
    const CPath* from = Path_Get(source);
    PathSlot* to = Slot(target);
    if (!from || !to) return false;
    if (target == source) {
        Error_Report("ERROR: Can not assign a path to itself!");
        return false;
    }
    // An empty slot may be a target and gets a path here, but its name stays as it was.
    if (!to->path) to->path = std::make_unique<CPath>();
    to->path->Assign(*from);
    return true;
}

bool Path_Delete(int32_t index) {
    PathSlot* slot = Slot(index);
    if (!slot || !slot->path) return false;
    *slot = {};
    return true;
}

CPath* Path_Get(int32_t index) {
    PathSlot* slot = Slot(index);
    return slot ? slot->path.get() : nullptr;
}

bool Path_Exists(int32_t index) { return Path_Get(index) != nullptr; }

// The first match wins when names repeat.
int32_t Path_Find(const char* name) {
    if (!name) return -1;
    for (size_t i = 0; i < s_paths.size(); ++i)
        if (s_paths[i].path && s_paths[i].name == name) return int32_t(i);
    return -1;
}

// The text belongs to the slot, so don't keep the pointer across calls that add, delete or reload
// paths.
const char* Path_GetName(int32_t index) { return Path_Exists(index) ? s_paths[size_t(index)].name.c_str() : "<undefined>"; }

int32_t Path_Count() {
    return int32_t(std::count_if(s_paths.begin(), s_paths.end(), [](const PathSlot& slot) { return slot.path != nullptr; }));
}

void Path_FreeAll() {
    s_paths.clear();
    s_paths.shrink_to_fit();
}
