#include "core/instances/MotionPass.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"

namespace {

constexpr int32_t kEndOfPath = 8;  // subtype of the Other event

// Whether the pass would leave the instance as it is: no speed, no friction acting on a speed, no
// gravity, no path or timeline state, no skeleton (whose box follows every move), no NaN position.
bool AtRest(const CInstance* instance) {
    return instance->hspeed == 0 && instance->vspeed == 0 && (instance->friction == 0 || instance->speed == 0) &&
           instance->gravity == 0 && !instance->pathState && !instance->skeleton && instance->x == instance->x &&
           instance->y == instance->y;
}

}  // namespace

void Run_MotionPass() {
    const int64_t pass = Instance_CreateCounter++;
    if (!Run_Room) return;
    for (CInstance* instance = Run_Room->activeList.head; instance;) {
        CInstance* next = instance->roomLink.next;
        if (AtRest(instance)) {
            instance = next;
            continue;
        }
        instance->ApplyFrictionGravity();
        if (instance->StepPath() && instance->createCounter <= pass) {
            Event_Perform(instance, instance, EVENT_OTHER, kEndOfPath);
        }
        instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
        instance = next;
    }
}
