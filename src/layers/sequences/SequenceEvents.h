#pragma once

// Message events that playing sequences and sprites animating through their sequences crossed
// become broadcast messages: each message in turn is handed to scripts as an event_data map,
// first to the room's sequences' "event_broadcast_message" methods, then to the Broadcast Message
// event of every instance that handles it. The map is destroyed after its message. Main thread.

// The messages the room's sequence update queued; entries queued meanwhile are sent too.
void Sequence_DispatchMessageEvents();
// The messages sprites queued in the step.
void Sequence_DispatchSpriteMessageEvents();
void Sequence_ClearSpriteMessageEvents();
