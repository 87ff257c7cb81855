#pragma once

class CInstance;
class CRoom;

// Gives the instance the body of its object's physics shape in the room's world: only for an
// object that uses physics, with a sprite, in a room with a world.
void Instance_CreatePhysicsBody(CInstance* instance, CRoom* room);
// The body made again, as when the instance enters a room.
void Instance_RebuildPhysicsBody(CInstance* instance, CRoom* room);
