#pragma once

#include <cstdint>

struct CNoise;

// Play queues, numbered from 200000: sounds to which buffer sounds are appended while they play,
// each handed back to the script (async event 74) once it has played. Main thread.

inline constexpr int32_t ASYNC_EVENT_AUDIO_PLAYBACK = 74;

// Answers the queue's id, or -1 after a script error.
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
// Appends a buffer sound over the buffer's bytes to the queue; answers the queue voice's id or -1.
int32_t Audio_QueueBufferSound(int32_t queue, int32_t buffer, int64_t offset, int64_t length);
// Hands back every buffer the queue holds (queue_shutdown 1), stops its voice and deletes it; 0
// when the id names no queue.
int32_t Audio_FreePlayQueue(int32_t queue);
// Hands back the buffers that the voice's source has played, freeing their buffer sounds; posts
// one event for each when the voice belongs to a play queue.
void Audio_ReturnQueueBuffers(CNoise* voice, int32_t queue, bool shutdown);
// The tick's queue pass: every queue gets back what its voice has played.
void Audio_UpdatePlayQueues();
