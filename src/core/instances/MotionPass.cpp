#include "core/instances/MotionPass.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"

namespace {

constexpr int32_t kEndOfPath = 8;  // subtype of the Other event

}  // namespace

void Run_MotionPass() {
    const int64_t pass = Instance_CreateCounter++;
    if (!Run_Room) return;
    for (CInstance* instance = Run_Room->activeList.head; instance;) {
        CInstance* next = instance->roomLink.next;
        instance->ApplyFrictionGravity();
        if (instance->StepPath() && instance->createCounter <= pass) {
            Event_Perform(instance, instance, EVENT_OTHER, kEndOfPath);
        }
        instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
        instance = next;
    }
}
