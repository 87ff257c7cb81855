#pragma once

#include <cstdint>

class CInstance;
struct TVObjectBase;

// instance_number: the live instances that the target names: -3 the running room's, an instance
// id its instance, an object its own and its descendants' (an instance whose change into another
// object waits counts for the new object, an instance activated during the step although still in
// the deactivated list counts too). 0 without a room and for any other target.
int32_t Command_InstanceNumber(int32_t target);

// The live instance of the running room (-3) or of an object and its descendants whose position is
// nearest to, or furthest from, the point; the first in list order wins a tie. Null for an
// instance id, without a room and when nothing qualifies.
CInstance* Command_InstanceNearest(float x, float y, int32_t target);
CInstance* Command_InstanceFurthest(float x, float y, int32_t target);

// The depth that draws made by `self` take: its own depth when it is an instance, else the current
// draw depth (a struct or a layer script drawing).
float Instance_GetDepth(const TVObjectBase* self);
