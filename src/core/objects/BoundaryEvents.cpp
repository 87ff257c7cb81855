/*
 * Raises the Other events for instances that are outside the room, cross its border, are outside a
 * view or meet a view's border. Run_BoundaryEvents takes these in that order, each as a pass over
 * instances whose visitor makes the test and performs the event at once, so later tests see what
 * earlier handlers changed. An instance with a sprite or mask is tested by its bounding box,
 * another by its position. Views are first reduced to a ViewArea: whole-number bounds for a quick
 * test, plus the corners of a rotated view for a test edge by edge.
 */
#include "core/objects/EventPasses.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/datafile/GameData.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Double.h"
#include "sprites/SpriteTable.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewSetup.h"

#include <algorithm>
#include <cmath>

namespace {

// Angles up to this many degrees (negative ones included) leave a view unrotated.
constexpr float kRotationThreshold = 0.0001f;
constexpr double kRadiansPerDegree = 0.017453292;

struct Point {
    double x, y;
};

// What a view covers of the room: its quad, the quad's whole-number bounds, and whether the quad
// has to be tested edge by edge.
struct ViewArea {
    // Filled only by SetQuad, so the corners may be read only when rotated is true.
    Point corner[4];
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool rotated = false;
};

struct Box {
    float left, top, right, bottom;
};

// A mask alone is enough: an instance without a sprite is then still tested by its box.
bool HasShape(const CInstance* instance) {
    return Sprite_Get(instance->spriteIndex) != nullptr || Sprite_Get(instance->maskIndex) != nullptr;
}

Box CurrentBox(CInstance* instance) {
    // Earlier handlers may have moved the instance or changed its sprite, so the box is brought up
    // to date before its sides are read.
    instance->UpdateBoundingBox(true);
    return {instance->bboxLeft, instance->bboxTop, instance->bboxRight, instance->bboxBottom};
}

// Which side of edge k (from corner k to corner k+1) the point lies on: below 0 inside.
double Side(const ViewArea& area, int k, Point q) {
    const Point a = area.corner[k], b = area.corner[(k + 1) & 3];
    // The sign depends on the corner order that SetQuad writes; reversing that order would swap
    // inside and outside.
    return (q.y - a.y) * (b.x - a.x) - (q.x - a.x) * (b.y - a.y);
}

// The quad centred on c with half-axes a and b, and its bounds truncated toward zero.
void SetQuad(ViewArea* area, Point c, Point a, Point b) {
    area->corner[0] = {c.x - a.x + b.x, c.y - a.y + b.y};
    area->corner[1] = {c.x + a.x + b.x, c.y + a.y + b.y};
    area->corner[2] = {c.x + a.x - b.x, c.y + a.y - b.y};
    area->corner[3] = {c.x - a.x - b.x, c.y - a.y - b.y};
    double minX = area->corner[0].x, maxX = minX, minY = area->corner[0].y, maxY = minY;
    for (const Point& p : area->corner) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Truncation turns -10.6 into -10 and 200.9 into 200, so the bounds can fall short of the quad
    // by less than one unit.
    area->left = Double_TruncToInt32(minX);
    area->top = Double_TruncToInt32(minY);
    area->right = Double_TruncToInt32(maxX);
    area->bottom = Double_TruncToInt32(maxY);
    area->rotated = true;
}

// Newer-format views take their rectangle from their camera; without one a view covers nothing.
ViewArea AreaOf(const RoomView& roomView) {
    ViewArea area;
    ViewRect view{roomView.viewX, roomView.viewY, roomView.viewW, roomView.viewH, roomView.angle};
    if (g_GameData.version2) {
        const CCamera* camera = g_CameraManager.GetCamera(roomView.camera);
        // The bounds stay zero here, so a box that does not touch the room's origin counts as
        // outside this view.
        if (!camera) return area;
        view = {camera->x, camera->y, camera->width, camera->height, camera->angle};
    }
    if (view.angle <= kRotationThreshold) {
        // Halves round to even, as the default rounding mode does.
        area.left = Double_TruncToInt32(std::nearbyint(double(view.x)));
        area.top = Double_TruncToInt32(std::nearbyint(double(view.y)));
        // The sum is rounded, not the width: x 10.3 with width 20.4 gives a left of 10 and a right
        // of 31, which is 21 apart.
        area.right = Double_TruncToInt32(std::nearbyint(double(view.x) + view.width));
        area.bottom = Double_TruncToInt32(std::nearbyint(double(view.y) + view.height));
        return area;
    }
    const double phi = -double(view.angle) * kRadiansPerDegree;
    const double halfW = double(view.width) / 2, halfH = double(view.height) / 2;
    const Point centre{double(view.x) + halfW, double(view.y) + halfH};
    // A view at 0, 0 of 200 by 100 turned by 90 degrees has its centre at 100, 50 and half-axes of
    // about (0, 100) and (-50, 0). The quad then spans about 50 to 150 across and -50 to 150 down.
    SetQuad(&area, centre, {halfW * std::cos(phi), -halfW * std::sin(phi)}, {halfH * std::sin(phi), halfH * std::cos(phi)});
    return area;
}

bool BoxMeetsBounds(const ViewArea& area, const Box& box) {
    // The bounds are inclusive: a box that only touches them still meets them.
    return !(box.right < float(area.left) || box.left > float(area.right) || box.bottom < float(area.top) ||
             box.top > float(area.bottom));
}

// For each edge of the quad: whether all four corners of the box lie on or beyond it, and whether
// any lies strictly beyond it.
struct EdgeTest {
    bool allBeyondOne = false;
    bool anyBeyond = false;
};

// A box wholly beyond one edge is separated from the quad along that edge's normal. The upright
// axes of the box itself are covered by BoxMeetsBounds, which both callers run first.
EdgeTest TestEdges(const ViewArea& area, const Box& box) {
    const Point corners[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    EdgeTest test;
    for (int k = 0; k < 4; ++k) {
        bool all = true;
        for (const Point& p : corners) {
            const double s = Side(area, k, p);
            // A corner exactly on the edge counts as beyond here but not for anyBeyond, so a box
            // that touches the quad only from outside is still wholly beyond that edge.
            all = all && s >= 0;
            test.anyBeyond = test.anyBeyond || s > 0;
        }
        test.allBeyondOne = test.allBeyondOne || all;
    }
    return test;
}

bool OutsideView(const ViewArea& area, CInstance* instance) {
    if (HasShape(instance)) {
        const Box box = CurrentBox(instance);
        if (!BoxMeetsBounds(area, box)) return true;
        // The rotated check must come first, since an unrotated area has no corners to test.
        return area.rotated && TestEdges(area, box).allBeyondOne;
    }
    const Point p{instance->x, instance->y};
    if (p.x < area.left || p.x > area.right || p.y < area.top || p.y > area.bottom) return true;
    if (!area.rotated) return false;
    for (int k = 0; k < 4; ++k) {
        // A point on a slanted edge is outside, whereas a point on the side of an unrotated view
        // is inside.
        if (Side(area, k, p) >= 0) return true;
    }
    return false;
}

// An instance without sprite and mask has no extent to cross a border with and never qualifies.
bool OnViewBoundary(const ViewArea& area, CInstance* instance) {
    if (!HasShape(instance)) return false;
    const Box box = CurrentBox(instance);
    if (!BoxMeetsBounds(area, box)) return false;
    if (!area.rotated) {
        // Touching is enough: with a right side of 200, a box ending at 200 qualifies and one
        // ending at 199 does not, unless it reaches another side.
        return box.right >= float(area.right) || box.left <= float(area.left) || box.bottom >= float(area.bottom) ||
               box.top <= float(area.top);
    }
    const EdgeTest test = TestEdges(area, box);
    // Part of the box must lie strictly beyond some edge without the whole box lying beyond a
    // single one. A box that encloses the entire view qualifies too.
    return !test.allBeyondOne && test.anyBeyond;
}

// Performs the event only when the instance goes from inside to outside, with the flag remembering
// the last result. In a room 640 wide, a box whose left side is at 640 is still inside; at 641 it
// is outside.
void OutsideRoom(CInstance* instance, void* context) {
    const CRoom* room = static_cast<const CRoom*>(context);
    bool inside;
    if (HasShape(instance)) {
        const Box box = CurrentBox(instance);
        inside = box.right >= 0 && box.left <= float(room->width) && box.bottom >= 0 && box.top <= float(room->height);
    } else {
        inside = instance->x >= 0 && instance->x <= float(room->width) && instance->y >= 0 &&
                 instance->y <= float(room->height);
    }
    if (inside) {
        // Clearing the flag on return lets the next departure raise the event again.
        instance->instanceFlags &= ~INSTANCE_FLAG_OUTSIDE_ROOM;
        return;
    }
    // The old state has to be read before the flag is set, or no departure would ever look new.
    const bool wasOutside = instance->instanceFlags & INSTANCE_FLAG_OUTSIDE_ROOM;
    instance->instanceFlags |= INSTANCE_FLAG_OUTSIDE_ROOM;
    if (!wasOutside) Event_Perform(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM);
}

// Keeps no memory, so the event repeats on every step while the test holds. It also holds for a
// box wholly outside: in a room 640 wide, one from 700 to 732 has its right side beyond 640.
void IntersectBoundary(CInstance* instance, void* context) {
    const CRoom* room = static_cast<const CRoom*>(context);
    bool crosses;
    if (HasShape(instance)) {
        const Box box = CurrentBox(instance);
        crosses = box.left < 0 || box.right > float(room->width) || box.top < 0 || box.bottom > float(room->height);
    } else {
        crosses = instance->x < 0 || instance->x > float(room->width) || instance->y < 0 ||
                  instance->y > float(room->height);
    }
    if (crosses) Event_Perform(instance, instance, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY);
}

// Carries one view's area, event subtype and test through the untyped context pointer of the
// instance pass.
struct ViewPass {
    const ViewArea* area;
    int32_t subtype;
    bool (*test)(const ViewArea& area, CInstance* instance);
};

void ViewEvent(CInstance* instance, void* context) {
    const ViewPass* pass = static_cast<const ViewPass*>(context);
    if (pass->test(*pass->area, instance)) Event_Perform(instance, instance, EVENT_OTHER, pass->subtype);
}

void ViewEvents(const CRoom* room) {
    // All areas are worked out before the first view event, so a handler that moves a camera does
    // not change what this step tests against.
    ViewArea areas[ROOM_VIEW_COUNT];
    for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
        if (room->views[n].visible) areas[n] = AreaOf(room->views[n]);
    }
    struct Family {
        int32_t firstSubtype;
        bool (*test)(const ViewArea& area, CInstance* instance);
    };
    // Every view gets its outside events before any view gets a boundary event. The view number is
    // added to the first subtype, so each family's subtypes must be consecutive.
    constexpr Family kFamilies[] = {{EVENT_OTHER_OUTSIDE_VIEW, OutsideView}, {EVENT_OTHER_BOUNDARY_VIEW, OnViewBoundary}};
    for (const Family& family : kFamilies) {
        // The views of one family share a pass number. It comes from the counter that the motion
        // pass compares with createCounter to leave out instances made meanwhile.
        const int64_t pass = Instance_CreateCounter++;
        for (int32_t n = 0; n < ROOM_VIEW_COUNT; ++n) {
            if (!room->views[n].visible) continue;
            ViewPass context{&areas[n], family.firstSubtype + n, family.test};
            Event_ForEachPassInstance(EVENT_OTHER, context.subtype, pass, ViewEvent, &context);
        }
    }
}

}  // namespace

void Run_BoundaryEvents() {
    // Read once, so that all the passes test against the same room.
    CRoom* room = Run_Room;
    if (!room) return;
    Event_ForEachPassInstance(EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, Instance_CreateCounter++, OutsideRoom, room);
    Event_ForEachPassInstance(EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, Instance_CreateCounter++, IntersectBoundary,
                              room);
    if (room->enableViews) ViewEvents(room);
}
