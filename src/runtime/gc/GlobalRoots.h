#pragma once

struct TVObjectBase;
class GCObjectContainer;

// The object behind every global variable, made when the game data is loaded (null before); it
// holds the global container as its "ObjectContainer" member and is remembered in the oldest
// generation, so everything reachable from it survives.
extern TVObjectBase* g_GlobalObject;

// The container that keeps the room's instances and the shared prototypes alive; made on first use.
GCObjectContainer* GC_GetGlobalContainer();
void GC_AddToGlobalContainer(TVObjectBase* object);
// Lets the object go; an instance first gives up its physics body.
void GC_RemoveFromGlobalContainer(TVObjectBase* object);

// Game restart: once the collector thread is idle and its hand-over processed, forgets the global
// object, the global container, the shared prototypes and the cached script functions and methods.
void GC_ResetGlobals();
