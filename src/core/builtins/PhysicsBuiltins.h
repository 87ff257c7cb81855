#pragma once

#include <cstdint>

class CInstance;
struct TVObjectBase;

// The physics builtins: the current room's world, fixture definitions and their binding, the
// caller's body, joints between the bodies of two instances, and the world's particles and
// particle groups, registered under their names in one fixed order.
void Physics_RegisterFunctions();

// The instance a joint builtin's argument names: -1 self, -2 other, a value below 100000 the
// first instance of that object, any other value the instance with that id; null for none.
CInstance* Physics_FindInstance(int32_t value, TVObjectBase* self, TVObjectBase* other);

// Binds the fixture definition to every live instance the target names, at the offsets in room
// pixels: the bound-fixture id of the last one, -1 when none was bound. A missing definition or
// world is reported.
int32_t Physics_BindFixtureToTarget(TVObjectBase* self, TVObjectBase* other, int32_t fixtureId, int32_t target,
                                    float xOffset, float yOffset);
