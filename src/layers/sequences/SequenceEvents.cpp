#include "layers/sequences/SequenceEvents.h"

#include "core/objects/Event.h"
#include "core/objects/EventData.h"
#include "core/objects/EventDispatch.h"
#include "core/rooms/RoomTransitions.h"
#include "data/structures/DSMapServices.h"
#include "layers/sequences/Keyframe.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequenceQueues.h"
#include "network/AsyncRequest.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kBroadcastMessage = 76;

// The texts of the key in the first occupied slot of the keyframe's channel map, copied: a
// handler may change the key's messages while they are being sent. A message without text has
// none.
std::vector<std::optional<std::string>> MessagesOf(KeyframeBase* keyframe) {
    std::vector<std::optional<std::string>> messages;
    Keyframe<CMessageEventKey>* events = Keyframe_As<CMessageEventKey>(keyframe);
    CMessageEventKey* key = nullptr;
    if (events) events->channels->ForEach([&key](auto& element) { key = key ? key : element.value; });
    for (int32_t i = 0; key && i < key->eventCount; ++i) {
        if (key->events[i]) {
            messages.emplace_back(key->events[i]);
        } else {
            messages.emplace_back();
        }
    }
    return messages;
}

void Broadcast(const char* eventType, int32_t elementId, const std::optional<std::string>& message) {
    const int32_t map = DS_CreateMapFromPairs(3, "event_type", 0.0, eventType, "element_id", double(elementId), nullptr,
                                              "message", 0.0, message ? message->c_str() : nullptr);
    const uint64_t serial = Async_ResultsMapSerial(map);
    Event_DataMap = map;
    g_SequenceManager.PerformEvent(Run_Room, EVENT_OTHER, kBroadcastMessage);
    Event_DispatchPass(EVENT_OTHER, kBroadcastMessage);
    // The map this message made, by its serial: a nested dispatch may have reset event_data, and
    // a handler that destroyed the map may have made another in its slot.
    Async_DestroyResultsMap(map, serial);
    Event_DataMap = -1;
}

void Dispatch(const SequenceQueue<int32_t>& queue, const char* eventType) {
    // The count is read again after every entry: messages queued meanwhile are sent in this walk.
    for (int32_t i = 0; i < queue.count; ++i) {
        const auto entry = queue.items[i];
        for (const std::optional<std::string>& message : MessagesOf(entry.keyframe))
            Broadcast(eventType, entry.owner, message);
    }
}

}  // namespace

void Sequence_DispatchMessageEvents() { Dispatch(SequenceMessageQueue, "sequence event"); }

void Sequence_DispatchSpriteMessageEvents() { Dispatch(SpriteMessageQueue, "sprite event"); }

void Sequence_ClearSpriteMessageEvents() { SpriteMessageQueue.Clear(); }
