#include "core/timelines/TimeLineEvents.h"

#include "core/objects/Event.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/timelines/TimeLine.h"
#include "core/timelines/TimeLineTable.h"
#include "runtime/code/Script.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/values/ScopedValue.h"

#include <algorithm>

namespace {

// A moment may delete, clear or edit the timeline it belongs to: after each one the timeline is
// looked up again by index and its moment count read afresh. Each runner answers false when the
// timeline is gone, which ends that instance's turn.

// Moments [first, end of the moments before position), in increasing order.
bool RunForward(CInstance* instance, int32_t index, int32_t first, double position) {
    const CTimeLine* timeline = TimeLine_Get(index);
    int32_t end = timeline->FirstMomentFrom(position);
    for (int32_t k = first; k < end; ++k) {
        TimeLine_RunMoment(instance, instance, index, k);
        if (!(timeline = TimeLine_Get(index))) return false;
        end = std::min(end, timeline->MomentCount());
    }
    return true;
}

// The moments at or before `from` whose steps lie after `position`, in decreasing order.
bool RunBackward(CInstance* instance, int32_t index, double from, double position) {
    const CTimeLine* timeline = TimeLine_Get(index);
    const int32_t stop = timeline->LastMomentUpTo(position);
    for (int32_t k = timeline->LastMomentUpTo(from); k > stop;) {
        TimeLine_RunMoment(instance, instance, index, k);
        if (!(timeline = TimeLine_Get(index))) return false;
        k = std::min(k - 1, timeline->MomentCount() - 1);
    }
    return true;
}

void AdvanceTimeline(CInstance* instance, int64_t pass) {
    InstancePathState* state = instance->GetPathState();
    if ((instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) || instance->createCounter > pass ||
        !(instance->instanceFlags & INSTANCE_FLAG_TIMELINE_RUNNING) || !state || state->timelineIndex < 0)
        return;
    const int32_t index = state->timelineIndex;
    const CTimeLine* timeline = TimeLine_Get(index);
    if (!timeline || timeline->MomentCount() == 0) return;

    const float p = state->timelinePosition;
    const float s = state->timelineSpeed;
    const float t = p + s;
    bool present;
    if (s > 0) {
        present = RunForward(instance, index, timeline->FirstMomentFrom(p), t);
    } else if (s == 0) {
        // The moments between where a script moved the position from and where it is now.
        present = RunForward(instance, index, timeline->FirstMomentFrom(state->timelinePreviousPosition), p);
    } else {
        present = RunBackward(instance, index, p, t);
    }
    if (!present) return;

    // A moment that moved the position keeps its move.
    if (state->timelinePosition == p) state->timelinePosition = t;
    state->timelinePreviousPosition = p;
    timeline = TimeLine_Get(index);
    if (!(instance->instanceFlags & INSTANCE_FLAG_TIMELINE_LOOP) || timeline->MomentCount() == 0) return;
    const int32_t last = timeline->GetMomentTime(timeline->MomentCount() - 1);
    if (s >= 0 && double(state->timelinePosition) > double(last)) state->timelinePosition = 0;
    if (s < 0 && state->timelinePosition < 0) state->timelinePosition = float(last);
}

}  // namespace

void TimeLine_RunMoment(TVObjectBase* self, TVObjectBase* other, int32_t timeline, int32_t moment) {
    if (NewRoom != NEW_ROOM_NONE) return;
    const CTimeLine* owner = TimeLine_Get(timeline);
    if (!owner) return;
    const TimeLineEntry entry = owner->GetMomentEntry(moment);
    if (entry.IsEmpty()) return;
    TimeLineRetiredHold hold;
    EventContextScope context(timeline, EVENT_TYPE_TIMELINE_MOMENT, owner->GetMomentTime(moment));
    if (entry.IsFunction()) {
        ScopedValue result;
        Script_Run(entry.FunctionIndex(), self, other, 0, result.get(), nullptr);
    } else {
        entry.Handler()->Execute(self, other);
    }
}

void Run_TimelineEvents() {
    if (!Run_Room) return;
    const int64_t pass = Instance_CreateCounter++;
    Run_Room->ForEachActive<1>([pass](CInstance* instance) { AdvanceTimeline(instance, pass); });
}
