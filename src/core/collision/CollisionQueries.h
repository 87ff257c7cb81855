#pragma once

#include <cstdint>

class CDS_List;
class CInstance;

// The collision queries of scripts. A target is -3 (every instance of the room), an object index
// (its instances and its descendants') or an instance id. self may be null when the caller is no
// instance; notMe leaves self out. Without a list the first instance found is returned; with one,
// every instance found is appended to it (as a pointer value) and the first is returned.
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  CDS_List* list);
CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, CDS_List* list);
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                 bool precise, bool notMe, CDS_List* list);
// The ellipse inside the box; a circle passes its box.
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, CDS_List* list);
// Always precise, self included.
CInstance* Command_InstancePosition(float x, float y, int32_t target, CDS_List* list);
bool Command_PositionMeeting(float x, float y, int32_t target);
// The instances that self would meet placed at (x, y); self's position and box are left as they
// were. A null self is reported ("current self is not an instance") and finds nothing.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, CDS_List* list);

// The segment walk of the collision tree: a segment given by its left end and its extent.
struct CollisionSegment {
    float x, y;    // the left end
    float dx, dy;  // dx >= 0
};
CollisionSegment Collision_MakeSegment(float x1, float y1, float x2, float y2);
// Whether the segment may meet the box (left, top, right, bottom), one pixel wider at the right
// and bottom; never false for a box that the segment meets.
bool Collision_SegmentHitsBox(const CollisionSegment& segment, float left, float top, float right, float bottom);
