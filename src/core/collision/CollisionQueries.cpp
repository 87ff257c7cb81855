/*
 * Answers which instances of a target meet a point, shape, line or moved instance. Several queries
 * first ask Collision_PrepareTree whether there is nothing to find, whether to search the
 * collision tree or whether to scan the target's instances directly; the others have a fixed
 * route. Tree routes flush dirty instances first, so the stored boxes match the instances before
 * they are searched. Both routes filter candidates alike and collect through Hits: without a list
 * the query ends at the first hit, with one it gathers them all.
 */
#include "core/collision/CollisionQueries.h"

#include "core/collision/CollisionTree.h"
#include "core/collision/TemporaryPlacement.h"
#include "core/datafile/GameOptions.h"
#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/CDSList.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cmath>

namespace {

// Divides the target numbers: 100000 and up name one instance by id, lower ones an object.
// INSTANCE_TARGET_ALL is checked before this split is applied.
constexpr int32_t kFirstInstanceId = 100000;

// These must equal the values Collision_PrepareTree returns. Callers treat a value other than
// NOTHING and USE_TREE as a scan.
enum PrepareResult : int32_t { NOTHING = -1, USE_TREE = 1, SCAN = 2 };

bool MatchesTarget(const CInstance* instance, int32_t target) {
    if (target == INSTANCE_TARGET_ALL) return true;
    if (target >= kFirstInstanceId) return instance->id == target;
    // An instance also matches through its object's ancestors, so a query for a parent object
    // finds instances of its children.
    return instance->objectIndex == target || (instance->object && instance->object->InheritsFrom(target));
}

void AddHit(CDS_List* list, CInstance* instance) {
    RValue value;
    // The list receives the instance pointer itself, not its id.
    Value_InitPointer(&value, instance);
    list->Add(&value);
}

// Every instance the target names, whatever its flags, until visit answers false.
template <class Visit>
void WalkTarget(int32_t target, Visit&& visit) {
    if (target == INSTANCE_TARGET_ALL) {
        if (!Run_Room) return;
        for (CInstance* instance = Run_Room->activeList.head; instance;) {
            // Fetched before the visit, so the walk can go on even if visit unlinks the current
            // instance.
            CInstance* next = instance->roomLink.next;
            if (!visit(instance)) return;
            instance = next;
        }
    } else if (target >= kFirstInstanceId) {
        // At most one instance has the id, so the answer of visit is of no use here.
        if (CInstance* instance = Instance_FindById(target)) visit(instance);
    } else if (CObjectClass* object = Object_FindByIndex(target)) {
        for (auto* node = object->descendantInstances.head; node;) {
            auto* next = node->next;
            if (!visit(node->value)) return;
            node = next;
        }
    }
}

// Collects the hits of a query: the first found, and every one into the list when there is one.
struct Hits {
    // Borrowed from the caller; null when only the first hit matters.
    CDS_List* list;
    // First in visiting order, which need not be the nearest.
    CInstance* first = nullptr;
    // False when the query may stop.
    bool Add(CInstance* instance) {
        if (!first) first = instance;
        if (!list) return false;
        AddHit(list, instance);
        return true;
    }
};

// The direct scan: live candidates of the target, self left out when asked, that pass the test.
template <class Test>
CInstance* Scan(CInstance* self, int32_t target, bool notMe, CDS_List* list, Test&& test) {
    Hits hits{list};
    WalkTarget(target, [&](CInstance* candidate) {
        // Returning true here means skip this candidate and go on. The shape test comes last, so
        // it runs only for candidates that pass the cheaper checks.
        if (!Instance_IsLive(candidate) || (notMe && candidate == self) || !test(candidate)) return true;
        return hits.Add(candidate);
    });
    return hits.first;
}

// The same over the tree entries that overlap the rectangle.
template <class Test>
CInstance* SearchTree(const CollisionTree::Rect& rect, CInstance* self, int32_t target, bool notMe, CDS_List* list,
                      Test&& test) {
    Hits hits{list};
    // Without a tree there are no hits, and the query does not fall back to a scan.
    if (!Collision_Tree()) return nullptr;
    Collision_Tree()->Search(rect, [&](CInstance* candidate) {
        // The tree mixes instances of different objects, so the target is checked here; in Scan,
        // WalkTarget has already made that choice.
        if (!Instance_IsLive(candidate) || !MatchesTarget(candidate, target) || (notMe && candidate == self) ||
            !test(candidate))
            return true;
        return hits.Add(candidate);
    });
    return hits.first;
}

// Lets callers give the corners in either order: (10, 4) and (2, 8) become minimum (2, 4) and
// maximum (10, 8).
CollisionTree::Rect OrderedRect(float x1, float y1, float x2, float y2) {
    return {{std::min(x1, x2), std::min(y1, y2)}, {std::max(x1, x2), std::max(y1, y2)}};
}

// Descends only into branches whose box the segment crosses, which skips boxes that lie inside the
// segment's bounding rectangle but off the line. Leaves carry instances in data, inner nodes carry
// child. Visit is passed by reference so that all levels share one state.
template <class Visit>
bool SearchTreeBySegment(const CollisionTree::Node* node, const CollisionSegment& segment, Visit& visit) {
    for (int32_t i = 0; i < node->count; ++i) {
        const auto& branch = node->branch[i];
        if (!Collision_SegmentHitsBox(segment, branch.rect.min[0], branch.rect.min[1], branch.rect.max[0],
                                      branch.rect.max[1]))
            continue;
        if (node->IsLeaf()) {
            if (!visit(branch.data)) return false;
        } else if (!SearchTreeBySegment(branch.child, segment, visit)) {
            // A false from visit passes up through every level and ends the whole search.
            return false;
        }
    }
    return true;
}

}  // namespace

// Orders the ends by x so that dx is never negative, which Collision_SegmentHitsBox relies on.
// From (8, 1) to (2, 4) gives start (2, 4), dx 6 and dy -3.
CollisionSegment Collision_MakeSegment(float x1, float y1, float x2, float y2) {
    return x1 < x2 ? CollisionSegment{x1, y1, x2 - x1, y2 - y1} : CollisionSegment{x2, y2, x1 - x2, y1 - y2};
}

bool Collision_SegmentHitsBox(const CollisionSegment& s, float left, float top, float right, float bottom) {
    // Right and bottom count as the last pixels covered, so the box reaches one unit further: 0 to
    // 15 spans 0 to 16.
    right += 1;
    bottom += 1;
    const float endX = s.x + s.dx, endY = s.y + s.dy;
    // Works only because s.x is the left end and endX the right end.
    if (s.x > right || endX < left) return false;
    if ((s.y > bottom && endY > bottom) || (s.y < top && endY < top)) return false;
    // A vertical segment has passed both range tests and so hits; leaving here also avoids
    // dividing by zero.
    if (!(s.dx > 0)) return true;
    // The segment's y where it enters and leaves the box's x range.
    const float slope = s.dy / s.dx;
    const float y0 = s.x < left ? s.y + (left - s.x) * slope : s.y;
    const float y1 = endX > right ? s.y + (right - s.x) * slope : endY;
    // Both heights on the same side mean a miss. From (0, 0) to (10, 10) against x 4 to 5 and y 7
    // to 8, the widened box ends at x 6, y0 is 4 and y1 is 6, both less than 7, so the answer is
    // false.
    return !((y0 < top && y1 < top) || (y0 > bottom && y1 > bottom));
}

// Goes straight to the scan, as the ellipse query does, so neither prepares the tree nor flushes
// dirty instances.
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  CDS_List* list) {
    return Scan(self, target, notMe, list, [&](CInstance* c) { return c->CollidePoint(x, y, precise); });
}

CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, CDS_List* list) {
    return Scan(self, target, notMe, list, [&](CInstance* c) { return c->CollideEllipse(x1, y1, x2, y2, precise); });
}

CInstance* Command_InstancePosition(float x, float y, int32_t target, CDS_List* list) {
    // No self is given and notMe is false, so the caller's own instance can be found too.
    return Scan(nullptr, target, false, list, [&](CInstance* c) { return c->CollidePoint(x, y, true); });
}

bool Command_PositionMeeting(float x, float y, int32_t target) {
    switch (Collision_PrepareTree(target)) {
        case NOTHING: return false;
        case USE_TREE: {
            Collision_FlushDirtyInstances();
            // Truncation goes towards zero, 3.7 to 3 and -3.7 to -3. It changes x and y
            // themselves, so the search box and the covers test, which captures by reference, use
            // the same point.
            if (g_GameOptions.wholePixelCollision) {
                x = std::trunc(x);
                y = std::trunc(y);
            }
            auto covers = [&](CInstance* c) { return c->CollidePoint(x, y, true); };
            return SearchTree({{x, y}, {x, y}}, nullptr, target, false, nullptr, covers) != nullptr;
        }
        default: return Command_InstancePosition(x, y, target, nullptr) != nullptr;
    }
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, CDS_List* list) {
    auto test = [&](CInstance* c) { return c->CollideRectangle(x1, y1, x2, y2, precise); };
    switch (Collision_PrepareTree(target)) {
        case NOTHING: return nullptr;
        case USE_TREE:
            Collision_FlushDirtyInstances();
            // The target is self alone and self is excluded, so nothing can match.
            if (notMe && self && target == self->id) return nullptr;
            return SearchTree(OrderedRect(x1, y1, x2, y2), self, target, notMe, list, test);
        default: return Scan(self, target, notMe, list, test);
    }
}

CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notMe, CDS_List* list) {
    auto test = [&](CInstance* c) { return c->CollideLine(x1, y1, x2, y2, precise); };
    switch (Collision_PrepareTree(target)) {
        case NOTHING: return nullptr;
        case USE_TREE: {
            Collision_FlushDirtyInstances();
            if (notMe && self && target == self->id) return nullptr;
            Hits hits{list};
            if (!Collision_Tree()) return nullptr;
            auto visit = [&](CInstance* c) {
                // The same filter as in SearchTree, repeated because this search follows the
                // segment instead of a rectangle. A change to one belongs in the other.
                if (!Instance_IsLive(c) || !MatchesTarget(c, target) || (notMe && c == self) || !test(c)) return true;
                return hits.Add(c);
            };
            SearchTreeBySegment(Collision_Tree()->Root(), Collision_MakeSegment(x1, y1, x2, y2), visit);
            return hits.first;
        }
        default: return Scan(self, target, notMe, list, test);
    }
}

CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, CDS_List* list) {
    if (!self) {
        Error_Report("current self is not an instance");
        return nullptr;
    }
    const int32_t prepared = Collision_PrepareTree(target);
    if (prepared == NOTHING) return nullptr;
    // Flushed before self is moved, so the update works on instances at their real places.
    if (prepared == USE_TREE) Collision_FlushDirtyInstances();
    CInstance* found = nullptr;
    Collision_WithInstanceAt(self, x, y, [&] {
        auto meets = [self](CInstance* c) { return c != self && c->CollideInstance(self, false); };
        if (prepared == USE_TREE) {
            // The rectangle has to be taken inside the lambda, where self stands at x, y; outside
            // it would describe the old place.
            found = SearchTree(Collision_InstanceRect(self), self, target, true, list, meets);
        } else {
            found = Scan(self, target, true, list, [&](CInstance* c) {
                // The scan route does no flush, so each candidate's box is brought up to date just
                // before it is tested.
                c->UpdateBoundingBox(true);
                return meets(c);
            });
        }
    });
    return found;
}

bool CInstance::PlaceMeeting(float px, float py, int32_t target) {
    return Command_InstancePlace(this, px, py, target, nullptr) != nullptr;
}

bool CInstance::PlaceEmpty(float px, float py, int32_t target) {
    // Without a room every place counts as empty and no query runs.
    return !Run_Room || Command_InstancePlace(this, px, py, target, nullptr) == nullptr;
}

// Always uses the tree and never calls Collision_PrepareTree, so it flushes unconditionally. The
// search stops at the first solid instance met, and with no tree the place counts as free.
bool CInstance::PlaceFree(float px, float py) {
    Collision_FlushDirtyInstances();
    CInstance* found = nullptr;
    Collision_WithInstanceAt(this, px, py, [&] {
        auto blocks = [this](CInstance* c) {
            return (c->instanceFlags & INSTANCE_FLAG_SOLID) && c != this && c->CollideInstance(this, false);
        };
        // Solid instances always sit in the tree.
        found = SearchTree(Collision_InstanceRect(this), this, INSTANCE_TARGET_ALL, true, nullptr, blocks);
    });
    return found == nullptr;
}
