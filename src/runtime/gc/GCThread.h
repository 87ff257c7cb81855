#pragma once

#include <cstdint>

struct TVObjectBase;

// The collector thread ("GC Thread") frees, in batches, the unreachable objects that a sweep has
// already unlinked on the main thread. Strings, arrays and member cells may only be released on
// the main thread, so the thread hands them back; the main thread releases a batch's values a
// share per step while the thread frees the next batch. Everything here but the thread's own body
// runs on the main thread.

// Starts the thread once; until it runs (or when it cannot be started) sweeps free at once.
void GC_StartThread();
// Lets the thread finish what it was given, processes the hand-over and ends the thread.
void GC_StopThread();
// The thread deletes a batch's arrays only when it starts a later batch, once every value that
// held them is released: when no such batch comes (freeing moves back to the main thread), the
// main thread deletes them. Only while the thread is idle and the hand-over is processed.
void GC_DeleteLeftoverArrays();
bool GC_ThreadStarted();
// Every batch asked of the thread is done.
bool GC_ThreadIdle();
// Waits (asleep) until the thread is idle, then processes the hand-over.
void GC_WaitForThread();
// Releases all that the thread handed back and returns its freed objects and cells to their pools.
// Only while the thread is idle.
void GC_ProcessDeferred();
// Before a new batch may be asked for: takes the finished batch's hand-over, whose objects and
// cells go back to their pools at once and whose values the next steps release. Only while the
// thread is idle.
void GC_TakeThreadBatch();
// Releases handed-back values, also while the thread works (taking a finished batch first), until
// the deadline (read every few values) unless complete. What is left stays for the next call.
// Answers whether there was any to release.
bool GC_ProcessDeferredUntil(int64_t deadline, bool complete);

// Queues an unreachable object, already unlinked (weak referrers cleared, slot released), for the
// next batch.
void GC_QueueForThread(TVObjectBase* object);
// Gives the queued objects to the thread as one batch; with none queued, the last batch's time
// becomes 0.
void GC_RequestBatch();
// Microseconds that the thread spent on its last batch ("collection_time").
int64_t GC_LastBatchTime();
