#include "core/instances/MotionPass.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/MovingInstances.h"
#include "simulation/physics/PhysicsWorld.h"

#include <cstdint>

namespace {

constexpr int32_t kEndOfPath = 8;  // subtype of the Other event

// The step of one instance that is not at rest. When its path ends, the End of Path event runs
// and the answer is the instance after it in the room list as it was before the event (as a walk
// of the list reads it ahead of each visit); otherwise null.
[[gnu::noinline]] CInstance* Move(CInstance* instance, int64_t pass, bool* eventRan) {
    instance->ApplyFrictionGravity();
    CInstance* after = nullptr;
    if (instance->StepPath() && instance->createCounter <= pass) {
        after = instance->roomLink.next;
        *eventRan = true;
        Event_Perform(instance, instance, EVENT_OTHER, kEndOfPath);
    }
    instance->SetPosition(instance->x + instance->GetHSpeed(), instance->y + instance->GetVSpeed());
    return after;
}

// A room with a physics world moves by it: bodies move their instances, and paths move the
// instances that follow them. The world steps at the game's rate.
void StepWorld(CRoom& room) {
    bool pathFollowers = false;
    for (CInstance* instance = room.activeList.head; instance && !pathFollowers; instance = instance->roomLink.next)
        pathFollowers = instance->GetPathState() && instance->GetPathState()->pathIndex >= 0;
    room.world->Step(room.GameSpeed(), pathFollowers);
}

}  // namespace

// The moving set holds every instance that is not at rest, so until a script runs the pass needs
// no other. An End of Path handler may set any instance moving, make or reorder them: from there
// on the pass follows the room list, as a walk of the whole list does.
void Run_MotionPass() {
    if (Run_Room && Run_Room->world) {
        StepWorld(*Run_Room);
        return;
    }
    const int64_t pass = Instance_CreateCounter++;
    if (!Run_Room) return;
    const InstanceLinkList* active = &Run_Room->activeList;
    bool eventRan = false;
    CInstance* after = nullptr;
    Instance_Moving.Walk([&](CInstance* instance) {
        using Step = MovingInstances::Step;
        if (instance->AtRest() || !instance->roomLink.list) return Step::Drop;
        // Instances of a deactivated list or of another room stay in the set for when they return.
        if (instance->roomLink.list != active) return Step::Keep;
        after = Move(instance, pass, &eventRan);
        return eventRan ? Step::KeepAndStop : Step::Keep;
    });
    if (!eventRan) return;
    for (CInstance* instance = after; instance;) {
        CInstance* next = instance->roomLink.next;
        if (!instance->AtRest()) {
            bool ran = false;
            Move(instance, pass, &ran);
        }
        instance = next;
    }
}
