#pragma once

#include "runtime/instances/Instance.h"

// Runs a placement query with the instance moved to (x, y) and its box computed there, then puts
// position, box and flags back exactly as they were. The tree entry stays where it was: the
// queries never count the instance itself.
template <class Query>
void Collision_WithInstanceAt(CInstance* self, float x, float y, Query&& query) {
    self->UpdateBoundingBox(true);
    const float savedX = self->x, savedY = self->y;
    const float left = self->bboxLeft, top = self->bboxTop, right = self->bboxRight, bottom = self->bboxBottom;
    const uint32_t flags = self->instanceFlags;
    self->x = x;
    self->y = y;
    self->ComputeBox();
    query();
    self->x = savedX;
    self->y = savedY;
    self->bboxLeft = left;
    self->bboxTop = top;
    self->bboxRight = right;
    self->bboxBottom = bottom;
    self->instanceFlags = (self->instanceFlags & ~(INSTANCE_FLAG_BBOX_DIRTY | INSTANCE_FLAG_PRECISE)) |
                          (flags & (INSTANCE_FLAG_BBOX_DIRTY | INSTANCE_FLAG_PRECISE));
}
