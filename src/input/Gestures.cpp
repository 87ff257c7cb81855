/*
 * Turns the touches and button presses of each frame into queued gesture events and runs their
 * handlers. One update frees the last event maps, refreshes the touch records, steps the active
 * gestures, dispatches what they queued, drops the finished ones and looks for new gestures last.
 * A gesture found by that final search first runs in the next update, while one started by another
 * gesture's Process runs in the same one. The active list and the queue sit in one shared record,
 * which recognisers change through the start and post functions.
 */
#include "input/Gestures.h"

#include "core/datafile/GameData.h"
#include "core/objects/Event.h"
#include "core/objects/EventData.h"
#include "core/objects/EventDispatch.h"
#include "core/objects/EventLists.h"
#include "data/structures/DSMapServices.h"
#include "input/GestureRecognisers.h"
#include "input/GestureSettings.h"
#include "input/InputState.h"
#include "input/MouseEvents.h"
#include "input/TouchHistory.h"
#include "input/ViewPorts.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

GestureSettings g_GestureSettings;

namespace {

constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

struct GestureEvent {
    int32_t kind;
    int32_t map;
    std::vector<int32_t> instances;
};

// The count of objects with a gesture event is taken once per run: -1 until then.
struct GestureTracking {
    int32_t handlingObjects = -1;
    int32_t nextId = 0;
    std::vector<std::unique_ptr<CGesture>> active;
    std::vector<GestureEvent> queue;
};
GestureTracking s_gestures;

// An object in several lists counts once: lists holding 4, 7 and 4 sort to 4, 4, 7 and give 2. The
// sort is needed because unique drops only neighbouring equals.
int32_t CountHandlingObjects() {
    std::vector<int32_t> objects;
    for (int32_t kind = 0; kind < GESTURE_EVENT_KINDS; ++kind) {
        for (int32_t subtype : {kind, GESTURE_GLOBAL_SUBTYPE + kind}) {
            const std::vector<int32_t>& list = Event_ObjectList(EVENT_GESTURE, subtype).objects;
            objects.insert(objects.end(), list.begin(), list.end());
        }
    }
    std::ranges::sort(objects);
    return int32_t(std::unique(objects.begin(), objects.end()) - objects.begin());
}

// The maps outlive their dispatch and are destroyed here, at the next update or at shutdown.
// Clearing the queue afterwards keeps an index from being destroyed twice.
void FreeQueue() {
    for (const GestureEvent& event : s_gestures.queue) DS_DestroyMapByIndex(event.map);
    s_gestures.queue.clear();
}

bool UsedByGesture(int32_t device) {
    return std::ranges::any_of(s_gestures.active, [&](const auto& gesture) { return gesture->UsesTouch(device); });
}

// Skipped: a pair that a gesture of the kind already owns, or that a two-finger gesture owns one
// finger of.
bool PairTaken(int32_t touch1, int32_t touch2, int32_t kind) {
    for (const auto& gesture : s_gestures.active) {
        if (gesture->TouchCount() != 2) continue;
        const bool owns1 = gesture->OwnsTouch(touch1), owns2 = gesture->OwnsTouch(touch2);
        // With a pinch on touches 3 and 5, the pair 3 and 8 is refused, but 3 and 5 may still
        // start a rotation, so both kinds can run on the same fingers.
        if (owns1 != owns2) return true;
        if (owns1 && gesture->kind == kind) return true;
    }
    return false;
}

// Each unordered pair comes up once. The active list is read again for each pair, so a gesture
// started by one visit bars the later pairs that share one of its fingers.
template <typename Visit>
void ForEachLivePair(int32_t kind, Visit&& visit) {
    const auto& records = TouchList_Records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i]->released) continue;
        for (size_t j = i + 1; j < records.size(); ++j) {
            if (records[j]->released || PairTaken(records[i]->touchId, records[j]->touchId, kind)) continue;
            visit(*records[i], *records[j]);
        }
    }
}

struct Movement {
    float x = 0, y = 0, length = 0;
    float UnitDot(float ux, float uy) const { return length > 0 ? (x * ux + y * uy) / length : 0; }
};

Movement MovementOf(const TouchRecord& record) {
    const TouchSample* newest = record.Newest();
    Movement m{newest->x - record.start.x, newest->y - record.start.y, 0};
    m.length = std::sqrt(m.x * m.x + m.y * m.y);
    return m;
}

void DetectPinch(int64_t now) {
    const GestureSettings& settings = g_GestureSettings;
    constexpr float kMoving = 0.001f;
    // Limits are compared as cosines, so a wider angle gives a lower bound: 45 degrees gives about
    // 0.71. A finger moved from (0, 0) to (0.2, 0) with the other resting at (2, 0) has d1 = 1 and
    // starts a pinch.
    const float towards = std::cos(settings.pinchAngleTowards * kRadiansPerDegree);
    const float away = std::cos(settings.pinchAngleAway * kRadiansPerDegree);
    const float opposite = std::cos(settings.oppositeAngle * kRadiansPerDegree);
    ForEachLivePair(GESTURE_KIND_PINCH, [&](const TouchRecord& first, const TouchRecord& second) {
        const Movement m1 = MovementOf(first), m2 = MovementOf(second);
        if (!(m1.length > settings.pinchDistance || m2.length > settings.pinchDistance)) return;
        const TouchSample &p1 = *first.Newest(), &p2 = *second.Newest();
        float ux = p2.x - p1.x, uy = p2.y - p1.y;
        const float gap = std::sqrt(ux * ux + uy * uy);
        if (gap > 0) ux /= gap, uy /= gap;
        else ux = uy = 0;
        const bool moving1 = m1.length >= kMoving, moving2 = m2.length >= kMoving;
        // The line is reversed for the second finger, so a positive value means towards the other
        // finger for both and a negative one means away.
        const float d1 = m1.UnitDot(ux, uy), d2 = m2.UnitDot(-ux, -uy);
        const bool toOrFrom1 = moving1 && (d1 > towards || d1 < -away);
        const bool toOrFrom2 = moving2 && (d2 > towards || d2 < -away);
        bool starts = false;
        if (moving1 && !moving2) starts = toOrFrom1;
        if (moving2 && !moving1) starts = toOrFrom2;
        // Two moving fingers must point roughly opposite ways, but only one need follow the line
        // between them. The division cannot be by zero because moving2 ensures a length of at
        // least kMoving.
        if (moving1 && moving2) starts = m1.UnitDot(m2.x / m2.length, m2.y / m2.length) < -opposite && (toOrFrom1 || toOrFrom2);
        if (starts) Gesture_Start(std::make_unique<CGesturePinch>(now, first.touchId, second.touchId));
    });
}

// The turn of the line between two fingers over the last rotate time, walking both histories back
// together; it counts only while it keeps one direction.
void DetectRotate(int64_t now) {
    const GestureSettings& settings = g_GestureSettings;
    const int64_t since = now - settings.rotateTime;
    ForEachLivePair(GESTURE_KIND_ROTATE, [&](const TouchRecord& first, const TouchRecord& second) {
        int32_t i1 = (first.write + TOUCH_HISTORY - 1) % TOUCH_HISTORY;
        int32_t i2 = (second.write + TOUCH_HISTORY - 1) % TOUCH_HISTORY;
        float sum = 0, previous = 0;
        bool havePrevious = false, reachedBack = false;
        for (;;) {
            const TouchSample &s1 = first.ring[i1], &s2 = second.ring[i2];
            // Only a walk past the start of the time window may start a rotation; touches whose
            // samples run out sooner end at the break below.
            if (s1.time < since && s2.time < since) {
                reachedBack = true;
                break;
            }
            float angle;
            if (Gesture_Angle(s2.x - s1.x, s2.y - s1.y, &angle)) {
                if (havePrevious) {
                    const float change = Gesture_WrapAngle(angle - previous);
                    // The running sum may shrink but not change sign: from 0.10 a change of -0.04
                    // goes on with 0.06, while -0.15 ends the walk without a rotation.
                    if ((sum > 0 && sum + change < 0) || (sum < 0 && sum + change > 0)) break;
                    sum += change;
                }
                previous = angle;
                havePrevious = true;
            }
            // The later of the two samples steps back, or both at equal times, which keeps the
            // positions being compared close in time.
            const bool back1 = s1.time >= s2.time, back2 = s2.time >= s1.time;
            if ((back1 && i1 == first.oldest) || (back2 && i2 == second.oldest)) break;
            if (back1) i1 = (i1 + TOUCH_HISTORY - 1) % TOUCH_HISTORY;
            if (back2) i2 = (i2 + TOUCH_HISTORY - 1) % TOUCH_HISTORY;
        }
        if (reachedBack && std::fabs(sum) > settings.rotateAngle * kRadiansPerDegree)
            Gesture_Start(std::make_unique<CGestureRotate>(now, first.touchId, second.touchId));
    });
}

struct GlobalRun {
    int32_t subtype;
};

void RunGlobal(CInstance* instance, void* context) {
    Event_Perform(instance, instance, EVENT_GESTURE, static_cast<const GlobalRun*>(context)->subtype);
}

void DispatchEvents() {
    const int64_t passStart = Instance_CreateCounter++;
    for (const GestureEvent& event : s_gestures.queue) {
        Event_DataMap = event.map;
        for (int32_t id : event.instances) {
            // Ids are looked up for each event, since an earlier handler may have removed or
            // deactivated the instance.
            CInstance* instance = Instance_FindById(id);
            if (!instance || (instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE) || instance->createCounter > passStart)
                continue;
            Event_Perform(instance, instance, EVENT_GESTURE, event.kind);
        }
        GlobalRun global{GESTURE_GLOBAL_SUBTYPE + event.kind};
        Event_ForEachPassInstance(EVENT_GESTURE, global.subtype, passStart, RunGlobal, &global);
    }
    Event_DataMap = -1;
}

struct CollectContext {
    int32_t roomX, roomY;
    std::vector<int32_t>* list;
};

void CollectIfUnder(CInstance* instance, void* context) {
    auto* collect = static_cast<CollectContext*>(context);
    if (!MouseEvents_InstanceHoldsPoint(instance, collect->roomX, collect->roomY)) return;
    if (std::ranges::count(*collect->list, instance->id) == 0) collect->list->push_back(instance->id);
}

}  // namespace

int32_t Gesture_NextId() { return s_gestures.nextId++; }

void Gesture_Start(std::unique_ptr<CGesture> gesture) { s_gestures.active.push_back(std::move(gesture)); }

// The queue takes over the map and destroys it later, so a caller must neither destroy it nor post
// it twice. The instance list is copied.
void Gesture_Post(int32_t kind, int32_t map, const std::vector<int32_t>& instances) {
    s_gestures.queue.push_back({kind, map, instances});
}

void Gesture_CollectInstances(int32_t kind, int32_t x, int32_t y, std::vector<int32_t>* list, bool add) {
    if (!add) list->clear();
    CollectContext context{0, 0, list};
    IO_WindowToRoom(x, y, &context.roomX, &context.roomY);
    Event_ForEachPassInstance(EVENT_GESTURE, kind, Instance_CreateCounter++, CollectIfUnder, &context);
}

void Gesture_Update() {
    GestureTracking& g = s_gestures;
    if (!g_GameData.version2) return;
    if (g.handlingObjects < 0) g.handlingObjects = CountHandlingObjects();
    if (g.handlingObjects == 0) return;
    FreeQueue();
    const int64_t now = Timing_Now();
    TouchList_Update(now);
    // By index: a gesture started by another's Process joins the end and runs in this update.
    for (size_t i = 0; i < g.active.size(); ++i) {
        g.active[i]->Process(now);
        // Looked up again by index, because Process may have grown the list and moved its storage.
        g.active[i]->lastUpdate = now;
    }
    DispatchEvents();
    // Finished gestures must go before the device scan; otherwise UsedByGesture would still count
    // them and a held finger would wait an update for its new gesture.
    std::erase_if(g.active, [](const auto& gesture) { return gesture->state == GESTURE_STATE_FINISHED; });
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device) {
        if (!IO_ButtonDown(1, device) || UsedByGesture(device)) continue;
        const WindowPoint position{IO_GetWindowMouseX(device), IO_GetWindowMouseY(device)};
        Gesture_Start(std::make_unique<CGestureUnknown>(device, now, position));
    }
    DetectPinch(now);
    DetectRotate(now);
}

void Gesture_Shutdown() {
    GestureTracking& g = s_gestures;
    g.active.clear();
    FreeQueue();
    TouchList_Clear();
    g.handlingObjects = -1;
}
