/*
 * Answers scripts' questions about which instances touch a point or shape, and how far apart
 * instances lie. Each shape query is a small adapter with one common signature that reads its own
 * arguments, and two templates turn an adapter into a builtin: one answers a single instance, the
 * other adds the hits to a script's list. Both templates resolve the target first and skip the
 * query when it is TARGET_NOONE. Argument positions are template parameters, so the adapters and
 * the table at the end must agree on them. The place and distance builtins work on the calling
 * instance directly and each decide what to answer without one.
 */
#include "core/builtins/CollisionBuiltins.h"

#include "core/builtins/TargetResolution.h"
#include "core/collision/CollisionQueries.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/CDSList.h"
#include "data/structures/DSHandleTables.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Stands for "no distance": distance_to_object starts from it, and pairs that must not count yield
// it, so it survives only when nothing nearer was found.
constexpr double kFarAway = 1000000;

// Hits of one query in a temporary list, copied into the script's list as instance references:
// in the order found, or by the squared distance of each instance's position from the ordering
// point. Equal distances keep the order found, so that the same game gives the same lists.
void CopyHitsToList(const CDS_List& hits, CDS_List* destination, float x, float y, bool ordered) {
    // Only the id and the sort key are kept, as the script's list receives references by id and
    // not the instance pointers of the query.
    struct Hit {
        int32_t id;
        float distance;
    };
    std::vector<Hit> records;
    records.reserve(size_t(hits.count));
    for (int32_t i = 0; i < hits.count; ++i) {
        const auto* instance = static_cast<const CInstance*>(hits.items[i].ptr);
        // The squared distance sorts the same as the true one, so no root is taken: from the point
        // (0, 0), an instance at (3, 4) gets 25.
        const float dx = instance->x - x, dy = instance->y - y;
        records.push_back({instance->id, dx * dx + dy * dy});
    }
    if (ordered) {
        std::stable_sort(records.begin(), records.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
    }
    // Nothing here empties the destination first, so the hits join whatever the script put there
    // before.
    for (const Hit& hit : records) {
        RValue reference;
        Value_InitUnset(&reference);
        Value_SetInstanceRef(&reference, hit.id);
        destination->Add(&reference);
    }
}

// The shape queries, each with its arguments read from the front of args; a list form passes the
// temporary list.
using ShapeQuery = CInstance* (*)(CInstance* self, int32_t target, RValue* args, CDS_List* list);
// The point from which a list form orders its hits.
using OrderingPoint = void (*)(RValue* args, float* x, float* y);

// Argument 2 is skipped here because it is the target, which the template has already resolved;
// the other adapters leave the same kind of gap.
CInstance* PointQuery(CInstance* self, int32_t target, RValue* args, CDS_List* list) {
    return Command_CollisionPoint(self, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), target,
                                  Value_GetArgBool(args, 3), Value_GetArgBool(args, 4), list);
}

CInstance* RectangleQuery(CInstance* self, int32_t target, RValue* args, CDS_List* list) {
    return Command_CollisionRectangle(self, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                      Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), target,
                                      Value_GetArgBool(args, 5), Value_GetArgBool(args, 6), list);
}

CInstance* CircleQuery(CInstance* self, int32_t target, RValue* args, CDS_List* list) {
    // The circle is asked for as the ellipse that fills its bounding box: centre (100, 50) with
    // radius 10 becomes the box from (90, 40) to (110, 60).
    const float x = Value_GetArgFloat(args, 0), y = Value_GetArgFloat(args, 1), r = Value_GetArgFloat(args, 2);
    return Command_CollisionEllipse(self, x - r, y - r, x + r, y + r, target, Value_GetArgBool(args, 4),
                                    Value_GetArgBool(args, 5), list);
}

CInstance* EllipseQuery(CInstance* self, int32_t target, RValue* args, CDS_List* list) {
    return Command_CollisionEllipse(self, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                    Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), target,
                                    Value_GetArgBool(args, 5), Value_GetArgBool(args, 6), list);
}

CInstance* LineQuery(CInstance* self, int32_t target, RValue* args, CDS_List* list) {
    return Command_CollisionLine(self, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                 Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), target,
                                 Value_GetArgBool(args, 5), Value_GetArgBool(args, 6), list);
}

// A position needs no calling instance and takes no flags, so a list form finds its list directly
// after the target, at argument 3.
CInstance* PositionQuery(CInstance*, int32_t target, RValue* args, CDS_List* list) {
    return Command_InstancePosition(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), target, list);
}

// The caller may be null here, as the templates pass on what Target_AsInstance gives without a
// check.
CInstance* PlaceQuery(CInstance* self, int32_t target, RValue* args, CDS_List* list) {
    return Command_InstancePlace(self, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), target, list);
}

// For a line this is its starting end, so collision_line_list orders hits from where the line
// begins; for a circle it is the centre.
void FirstPoint(RValue* args, float* x, float* y) {
    *x = Value_GetArgFloat(args, 0);
    *y = Value_GetArgFloat(args, 1);
}

// The mean of opposite corners does not depend on which corner comes first: x values of 10 and 30,
// or 30 and 10, both give 20.
void BoxCentre(RValue* args, float* x, float* y) {
    *x = (Value_GetArgFloat(args, 0) + Value_GetArgFloat(args, 2)) / 2;
    *y = (Value_GetArgFloat(args, 1) + Value_GetArgFloat(args, 3)) / 2;
}

// A query's place in its argument list: where the target stands; where a list form's list stands.
template <ShapeQuery kQuery, int kTargetArg>
void Single(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    const int32_t target = Target_Resolve(self, other, Value_GetArgInt32(args, kTargetArg));
    // The null list marks the single form, where the query's returned instance is the whole
    // answer.
    CInstance* found = target == TARGET_NOONE ? nullptr : kQuery(Target_AsInstance(self), target, args, nullptr);
    Target_SetInstanceOrNoOne(result, found);
}

// The ordering flag has no parameter of its own: it is read from the argument after the list. For
// collision_circle_list the target is argument 3, the list 6 and the flag 7.
template <ShapeQuery kQuery, int kTargetArg, int kListArg, OrderingPoint kOrder>
void ListForm(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // A handle that names no list is reported by the lookup.
    CDS_List* destination = DS_GetList(Value_GetArgInt32(args, kListArg));
    // Leaving here skips the query altogether, and undefined lets a script tell a bad list from a
    // search without hits, which answers 0.
    if (!destination) {
        Value_SetUndefined(&result);
        return;
    }
    const int32_t target = Target_Resolve(self, other, Value_GetArgInt32(args, kTargetArg));
    // The query fills a list of its own because its items are raw instance pointers, which
    // CopyHitsToList must convert before the script sees them. With TARGET_NOONE it stays empty
    // and the steps below still answer 0.
    CDS_List hits;
    if (target != TARGET_NOONE) kQuery(Target_AsInstance(self), target, args, &hits);
    float x, y;
    kOrder(args, &x, &y);
    CopyHitsToList(hits, destination, x, y, Value_GetArgBool(args, kListArg + 1));
    // This counts the hits of this call, not the length of the destination, which may have held
    // items already.
    Value_SetReal(&result, hits.count);
}

void PlaceMeeting(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    const int32_t target = Target_Resolve(self, other, Value_GetArgInt32(args, 2));
    CInstance* caller = Target_AsInstance(self);
    bool meets = false;
    // Without a calling instance the error is reported and the answer stays 0; TARGET_NOONE gives
    // the same 0 without a report.
    if (!caller) {
        Error_Report("current self is not an instance");
    } else if (target != TARGET_NOONE) {
        meets = caller->PlaceMeeting(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), target);
    }
    Value_SetReal(&result, meets ? 1 : 0);
}

void PlaceFree(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CInstance* caller = Target_AsInstance(self);
    if (!caller) Error_Report("current self is not an instance");
    // The order of the tests matters: the caller is used only once it is known to exist and a room
    // is present. If either is missing, the place counts as free.
    const bool free = !caller || !Run_Room || caller->PlaceFree(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1));
    Value_SetReal(&result, free ? 1 : 0);
}

// The target is read only when exactly three arguments are passed.
void PlaceEmpty(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    const int32_t target = argc == 3 ? Target_Resolve(self, other, Value_GetArgInt32(args, 2)) : INSTANCE_TARGET_ALL;
    CInstance* caller = Target_AsInstance(self);
    if (!caller) Error_Report("current self is not an instance");
    // TARGET_NOONE leaves nothing that could be in the way, so the answer is 1. The null test must
    // stay first, as the last operand dereferences the caller.
    const bool empty = !caller || target == TARGET_NOONE ||
                       caller->PlaceEmpty(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), target);
    Value_SetReal(&result, empty ? 1 : 0);
}

void PositionEmpty(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const bool found = Command_InstancePosition(Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1),
                                                INSTANCE_TARGET_ALL, nullptr) != nullptr;
    Value_SetReal(&result, found ? 0 : 1);
}

void PositionMeeting(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    // The answer is a boolean value, whereas place_meeting and position_empty answer the reals 1
    // and 0.
    Value_SetBool(&result, Instance_PositionMeeting(self, other, Value_GetArgFloat(args, 0),
                                                    Value_GetArgFloat(args, 1), Value_GetArgInt32(args, 2)));
}

// The gap between the boxes along one axis: 0 where they overlap.
float AxisGap(float aLow, float aHigh, float bLow, float bHigh) {
    // The gap is signed, which the squaring in Instance_BoxDistance removes: 0..10 against 15..20
    // gives -5, and 30..40 against 15..20 gives 10. Boxes that share an edge give 0.
    if (aHigh < bLow) return aHigh - bLow;
    if (aLow > bHigh) return aLow - bHigh;
    return 0;
}

float Instance_BoxDistance(CInstance* a, CInstance* b) {
    // Comparing an instance with itself would give 0 and hide every real neighbour in a search for
    // the nearest. Only the first instance is tested for being live; the second is the caller.
    if (a == b || !Instance_IsLive(a)) return float(kFarAway);
    // Both boxes are brought up to date before their edges are read, or the gaps could be measured
    // from old positions.
    a->UpdateBoundingBox(true);
    b->UpdateBoundingBox(true);
    const float dx = AxisGap(a->bboxLeft, a->bboxRight, b->bboxLeft, b->bboxRight);
    const float dy = AxisGap(a->bboxTop, a->bboxBottom, b->bboxTop, b->bboxBottom);
    return std::sqrt(dx * dx + dy * dy);
}

void DistanceToPoint(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CInstance* caller = Target_AsInstance(self);
    if (!caller) {
        Value_SetReal(&result, 0);
        return;
    }
    caller->UpdateBoundingBox(true);
    const double x = Value_GetArgReal(args, 0), y = Value_GetArgReal(args, 1);
    // A point within the box's range on an axis adds nothing for that axis. With a box of 10..20,
    // x = 25 gives 5; if y lies inside, the distance is 5.
    const double dx = x < caller->bboxLeft ? x - caller->bboxLeft : x > caller->bboxRight ? x - caller->bboxRight : 0;
    const double dy = y < caller->bboxTop ? y - caller->bboxTop : y > caller->bboxBottom ? y - caller->bboxBottom : 0;
    Value_SetReal(&result, std::sqrt(dx * dx + dy * dy));
}

void DistanceToObject(RValue& result, TVObjectBase* self, TVObjectBase* other, int, RValue* args) {
    CInstance* caller = Target_AsInstance(self);
    float nearest = float(kFarAway);
    if (caller) {
        Target_ForEachInstance(self, other, Value_GetArgInt32(args, 0), [&](CInstance* instance) {
            // The caller may be among the target's instances; it then yields kFarAway and cannot
            // lower the minimum. With no other live instance the script gets 1000000.
            nearest = std::min(nearest, Instance_BoxDistance(instance, caller));
        });
    }
    Value_SetReal(&result, nearest);
}

// In each list row the last number is the list's position plus two, which leaves room for the
// ordering flag: collision_point_list has its list at 5 and so 7 arguments.
constexpr BuiltinFunctionRecord kCollisionBuiltins[] = {
    {"collision_point", Single<PointQuery, 2>, 5},
    {"collision_point_list", ListForm<PointQuery, 2, 5, FirstPoint>, 7},
    {"collision_rectangle", Single<RectangleQuery, 4>, 7},
    {"collision_rectangle_list", ListForm<RectangleQuery, 4, 7, BoxCentre>, 9},
    {"collision_circle", Single<CircleQuery, 3>, 6},
    {"collision_circle_list", ListForm<CircleQuery, 3, 6, FirstPoint>, 8},
    {"collision_ellipse", Single<EllipseQuery, 4>, 7},
    {"collision_ellipse_list", ListForm<EllipseQuery, 4, 7, BoxCentre>, 9},
    {"collision_line", Single<LineQuery, 4>, 7},
    {"collision_line_list", ListForm<LineQuery, 4, 7, FirstPoint>, 9},
    {"instance_position", Single<PositionQuery, 2>, 3},
    {"instance_position_list", ListForm<PositionQuery, 2, 3, FirstPoint>, 5},
    {"instance_place", Single<PlaceQuery, 2>, 3},
    {"instance_place_list", ListForm<PlaceQuery, 2, 3, FirstPoint>, 5},
    {"place_meeting", PlaceMeeting, 3},
    {"place_free", PlaceFree, 2},
    {"place_empty", PlaceEmpty, 2},
    {"position_empty", PositionEmpty, 2},
    {"position_meeting", PositionMeeting, 3},
    {"distance_to_point", DistanceToPoint, 2},
    {"distance_to_object", DistanceToObject, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Game_CollisionBuiltins{kCollisionBuiltins};

bool Instance_PositionMeeting(TVObjectBase* self, TVObjectBase* other, float x, float y, int32_t target) {
    // Resolving comes first, since a target given relative to self or other can turn out to be
    // TARGET_NOONE, for which the query is not made.
    target = Target_Resolve(self, other, target);
    return target != TARGET_NOONE && Command_PositionMeeting(x, y, target);
}
