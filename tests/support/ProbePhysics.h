#pragma once

struct TVObjectBase;

// The probe game's physics room, built through the physics builtins alone (see ProbeGame.h).
namespace probe {

// The objects of the room, by index, and where the room places them.
enum PhysicsObject : int {
    PHYSICS_DIRECTOR_OBJECT,
    PHYSICS_GROUND_OBJECT,
    PHYSICS_HINGE_OBJECT,
    PHYSICS_SWING_OBJECT,
    PHYSICS_FALLER_OBJECT,
};
inline constexpr float PHYSICS_GROUND_X = 160, PHYSICS_GROUND_Y = 160;
inline constexpr float PHYSICS_HINGE_X = 200, PHYSICS_HINGE_Y = 60;
inline constexpr float PHYSICS_SWING_X = 260, PHYSICS_SWING_Y = 60;
inline constexpr float PHYSICS_FALLER_X = 80, PHYSICS_FALLER_Y = 60;
// The step whose end makes the particle group, and the step that ends the game.
inline constexpr int PHYSICS_GROUP_STEP = 60;
inline constexpr int PHYSICS_LAST_STEP = 90;

void PhysicsDirectorCreate(TVObjectBase* self, TVObjectBase* other);
void PhysicsDirectorStep(TVObjectBase* self, TVObjectBase* other);
void PhysicsDirectorDraw(TVObjectBase* self, TVObjectBase* other);
void PhysicsFallerCreate(TVObjectBase* self, TVObjectBase* other);
void PhysicsBodyEndStep(TVObjectBase* self, TVObjectBase* other);
void PhysicsSwingDraw(TVObjectBase* self, TVObjectBase* other);

}  // namespace probe
