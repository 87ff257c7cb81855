#include "core/instances/MotionPass.h"

#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"

#include <bit>
#include <cstdint>

namespace {

constexpr int32_t kEndOfPath = 8;  // subtype of the Other event

// A float's bits without its sign: 0 for +0 and -0 alone, as `value == 0` is, in one integer test.
inline uint32_t MagnitudeBits(float value) { return std::bit_cast<uint32_t>(value) << 1; }

// Whether the pass would leave the instance as it is: no speed, no friction acting on a speed, no
// gravity, no path or timeline state, no skeleton (whose box follows every move), no NaN position.
// The tests are combined without branches: most instances of a room are at rest.
[[gnu::always_inline]] inline bool AtRest(const CInstance* instance) {
    const uint32_t moving = MagnitudeBits(instance->hspeed) | MagnitudeBits(instance->vspeed) |
                            MagnitudeBits(instance->gravity) |
                            (MagnitudeBits(instance->friction) && MagnitudeBits(instance->speed));
    return (moving == 0) & !instance->pathState & !instance->skeleton & (instance->x == instance->x) &
           (instance->y == instance->y);
}

// The step of one instance that is not at rest; apart from the walk, which stays small.
[[gnu::noinline]] void Move(CInstance* instance, int64_t pass) {
    instance->ApplyFrictionGravity();
    if (instance->StepPath() && instance->createCounter <= pass) {
        Event_Perform(instance, instance, EVENT_OTHER, kEndOfPath);
    }
    instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
}

}  // namespace

void Run_MotionPass() {
    const int64_t pass = Instance_CreateCounter++;
    if (!Run_Room) return;
    Run_Room->ForEachActive<1>([pass](CInstance* instance) {
        if (!AtRest(instance)) Move(instance, pass);
    });
}
