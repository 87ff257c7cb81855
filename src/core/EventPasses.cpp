#include "core/EventPasses.h"

#include "core/EventDispatch.h"
#include "core/EventLists.h"
#include "core/ObjectClass.h"
#include "core/ObjectTable.h"
#include "runtime/Instance.h"

namespace {

constexpr int32_t kStepEvent = 3;
constexpr int32_t kAlarmEvent = 2;
constexpr int32_t kAlarmCount = 12;

// Alarm n of the instances of every object that handles it, in dispatch order.
void CountDownAlarm(int32_t n, int64_t pass) {
    // A handler may rebuild the lists: index the list afresh every time.
    const std::vector<int32_t>& objects = Event_ObjectList(kAlarmEvent, n).objects;
    for (size_t i = 0; i < objects.size(); ++i) {
        const CObjectClass* object = Object_FindByIndex(objects[i]);
        if (!object) continue;
        for (auto* node = object->ownInstances.head; node;) {
            auto* next = node->next;
            CInstance* instance = node->value;
            node = next;
            if ((instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) || instance->createCounter > pass) continue;
            int32_t& alarm = instance->alarm[n];
            if (alarm < 0) continue;
            if (--alarm == 0) Event_Perform(instance, instance, kAlarmEvent, n);
        }
    }
}

}  // namespace

void Run_StepEvents(int32_t subtype) { Event_DispatchPass(kStepEvent, subtype); }

void Run_AlarmEvents() {
    const int64_t pass = Instance_CreateCounter++;
    for (int32_t n = 0; n < kAlarmCount; ++n) CountDownAlarm(n, pass);
}
