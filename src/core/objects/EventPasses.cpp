/*
 * Starts the step events and counts the alarms down, with one pass number shared by all twelve
 * alarms of a step.
 */
#include "core/objects/EventPasses.h"

#include "core/objects/EventDispatch.h"
#include "runtime/instances/Instance.h"

namespace {

constexpr int32_t kStepEvent = 3;
constexpr int32_t kAlarmEvent = 2;
constexpr int32_t kAlarmCount = 12;

// Alarm n of the instances of every object that handles it, in dispatch order.
void CountDownAlarm(int32_t n, int64_t pass) {
    Event_ForEachPassInstance(kAlarmEvent, n, pass, [](CInstance* instance, void* context) {
        const int32_t n = *static_cast<const int32_t*>(context);
        int32_t& alarm = instance->alarm[n];
        // The count is stored before the handler runs, so a value the handler writes to this alarm
        // stands. An alarm of 2 fires on the second pass.
        if (alarm >= 0 && --alarm == 0) Event_Perform(instance, instance, kAlarmEvent, n);
    }, &n);
}

}  // namespace

void Run_StepEvents(int32_t subtype) { Event_DispatchPass(kStepEvent, subtype); }

void Run_AlarmEvents() {
    const int64_t pass = Instance_CreateCounter++;
    for (int32_t n = 0; n < kAlarmCount; ++n) CountDownAlarm(n, pass);
}
