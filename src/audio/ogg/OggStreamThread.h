#pragma once

#include "audio/ogg/OggChannel.h"
#include "audio/ogg/OggErrorLog.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Thread.h"

#include <cstdint>
#include <memory>
#include <mutex>

// One stream thread ("OggThread") and the channels it serves: slots t, t + T, t + 2T... Its lock
// ("OggMutex") guards the channels' pending fields, command bytes, active flags, loop points,
// marker lists and the error text.
struct OggStreamThread {
    int64_t lastPollTime = 0;
    OggErrorLog errors;
    bool stopRequest = false;
    bool created = false;
    std::unique_ptr<SOggChannel[]> channels;
    int32_t channelCount = 0;
    int32_t index = 0;
    std::unique_ptr<uint8_t[]> snapshot;  // each channel's command as the last poll took it up
    Mutex lock;
    Thread thread;
    bool running = false;

    // Only one poll runs at a time, the thread's own or the main thread's once polling has taken
    // over; always taken before the lock.
    std::mutex pollMutex;
    // Wakes the thread for a command or the stop request; it sleeps without a time-out while none
    // of its channels plays.
    OggWake wake;

    void AddError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Wake() { wake.Wake(); }
};

// Takes up the commands and serves every channel once, on the thread itself or on the main thread
// in its place. False when the thread must end.
bool OggStream_Poll(OggStreamThread* thread, bool ownThread = false);
// The body of "OggThread": polls every 16 ms while a channel plays, sleeps until woken otherwise.
void OggStream_ThreadMain(Thread* thread);
