/*
 * Serves the Ogg channels of one stream thread in repeated polls. A poll first copies the commands
 * waiting in the channels' pending fields under the thread's lock, then acts on the copies mostly
 * without it, so that opening and decoding do not hold up whoever posts the next command. The
 * thread's main loop repeats this until a poll returns false, and by then the poll has already
 * cleared the running flag under the lock.
 */
#include "audio/ogg/OggStreamThread.h"

#include "audio/ogg/OggAudio.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cstdarg>

namespace {

// The stream threads' period.
constexpr int64_t kPollPeriodUs = 16000;

}  // namespace

void OggStreamThread::AddError(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    errors.Add(&lock, format, arguments);
    va_end(arguments);
}

bool OggStream_Poll(OggStreamThread* thread, bool ownThread) {
    std::lock_guard<std::mutex> polling(thread->pollMutex);
    // Once the main thread polls in its place, a running stream thread takes up no new play and
    // ends as soon as it holds no stream.
    const bool handingOver = ownThread && COggAudio::MainThreadPolling;
    bool stop = false;
    {
        // Command, sound, voice and start time are taken in one hold of the lock, so they belong
        // together. Clearing the pending byte marks the command as taken.
        MutexLock held(&thread->lock);
        for (int32_t i = 0; i < thread->channelCount; ++i) {
            SOggChannel& channel = thread->channels[i];
            // A play waits for the main thread while the thread is handing over; other commands
            // on a stream it holds are still its own.
            if (handingOver && channel.state == SOggChannel::Idle && (channel.pendingCommand & kOggPlay)) {
                // The snapshot is zeroed so that nothing is done below, but the pending byte keeps
                // the play for a later poll.
                thread->snapshot[i] = 0;
                continue;
            }
            thread->snapshot[i] = channel.pendingCommand;
            channel.pendingCommand = 0;
            channel.sound = channel.pendingSound;
            channel.voice = channel.pendingVoice;
            // Whole milliseconds, with the fraction cut off: 1.5 seconds becomes 1500.
            channel.handedStartMs = Double_TruncToInt32(double(channel.startSeconds) * 1000.0);
        }
        stop = thread->stopRequest;
    }
    if (stop) {
        // Channels and the running flag change in the same hold of the lock, so code that takes
        // the lock sees either all of them ended or none.
        MutexLock held(&thread->lock);
        for (int32_t i = 0; i < thread->channelCount; ++i) {
            thread->channels[i].Close(thread);
            thread->channels[i].active = false;
        }
        thread->running = false;
        return false;
    }
    bool holding = false;
    for (int32_t i = 0; i < thread->channelCount; ++i) {
        SOggChannel& channel = thread->channels[i];
        const uint8_t command = thread->snapshot[i];
        if (channel.state == SOggChannel::Opening) continue;
        if (channel.state == SOggChannel::Opened) {
            channel.Start(thread);
            continue;
        }
        // A play also closes what the channel had before. Stop counts only when it is the whole
        // command; combined with play, the play wins and the channel stays active.
        if ((command & kOggPlay) || command == kOggStop) {
            channel.Close(thread);
            if (command == kOggStop) {
                MutexLock held(&thread->lock);
                channel.active = false;
            }
        }
        if (!(command & kOggPlay) && channel.state == SOggChannel::Idle) continue;
        if (command & kOggPlay) {
            channel.state = SOggChannel::Opening;
            channel.loop = (command & kOggLoop) != 0;
            // The handed start time counts only with the seek bit; without it a play begins at 0.
            channel.startMs = (command & kOggSeek) ? channel.handedStartMs : 0;
            if (channel.Open(thread) && channel.state == SOggChannel::Opened) {
                channel.Start(thread);
            } else {
                // A stream that cannot be opened ends for good, so its voice is released.
                channel.state = SOggChannel::Idle;
                MutexLock held(&thread->lock);
                channel.active = false;
            }
        } else if ((command & kOggSeek) && channel.open) {
            channel.startMs = channel.handedStartMs;
            channel.Seek(thread);
        }
        if (channel.state != SOggChannel::Idle) {
            channel.Service(thread, channel.state == SOggChannel::Looping);
            // Service may have brought the stream to its end, so the state is read again before
            // the channel counts as held.
            holding = holding || channel.state != SOggChannel::Idle;
        }
    }
    if (handingOver && !holding) {
        MutexLock held(&thread->lock);
        thread->running = false;
        return false;
    }
    return true;
}

void OggStream_ThreadMain(Thread* record) {
    auto* thread = static_cast<OggStreamThread*>(record->data);
    for (;;) {
        const int64_t started = Timing_Now();
        if (!OggStream_Poll(thread, true)) return;
        bool streaming = false;
        for (int32_t i = 0; i < thread->channelCount && !streaming; ++i) {
            streaming = thread->channels[i].state != SOggChannel::Idle;
        }
        const int64_t left = kPollPeriodUs - (Timing_Now() - started);
        // A poll that took 5 ms waits 11 more; one that took 20 ms gives a negative rest, which is
        // raised to 0 because -1 means to wait without a time-out.
        thread->wake.Wait(streaming ? std::max<int64_t>(left, 0) : -1);
    }
}
