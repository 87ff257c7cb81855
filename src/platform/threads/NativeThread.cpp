#include "platform/threads/NativeThread.h"

#include <pthread.h>
#include <sched.h>

#include <type_traits>

namespace platform {

static_assert(std::is_integral_v<pthread_t> && sizeof(pthread_t) <= sizeof(NativeThreadHandle),
              "thread handles are kept as integers");

namespace {

struct SchedulingClass {
    int policy;
    bool realtime;
};

// Without nice values, below normal is the batch class (no wake-up preference over interactive
// threads). Time critical is the lowest real-time round-robin level: above every ordinary thread,
// yet time-sliced so that one spinning thread cannot keep its equals off the processor.
constexpr SchedulingClass kSchedulingClasses[] = {
    {SCHED_BATCH, false},
    {SCHED_OTHER, false},
    {SCHED_RR, true},
};

}  // namespace

int NativeThread_Start(NativeThreadRoutine routine, void* argument, NativeThreadHandle* handle) {
    pthread_t thread;
    const int error = pthread_create(&thread, nullptr, routine, argument);
    if (error != 0) return error;
    *handle = NativeThreadHandle(thread);
    return 0;
}

bool NativeThread_SetPriority(NativeThreadHandle handle, ThreadPriority priority) {
    const SchedulingClass& chosen = kSchedulingClasses[int(priority)];
    sched_param parameters{};
    parameters.sched_priority = chosen.realtime ? sched_get_priority_min(chosen.policy) : 0;
    return pthread_setschedparam(pthread_t(handle), chosen.policy, &parameters) == 0;
}

void NativeThread_Join(NativeThreadHandle handle) { pthread_join(pthread_t(handle), nullptr); }

}  // namespace platform
