#include "runtime/threads/Mutex.h"
#include "runtime/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct Probe {
    std::atomic<bool> release{false};
    std::atomic<Thread*> seenRecord{nullptr};
};

// Records the record it was given, then holds the thread until the test lets it go.
void HoldUntilReleased(Thread* thread) {
    Probe* probe = static_cast<Probe*>(thread->data);
    probe->seenRecord = thread;
    probe->release.wait(false);
}

// Keeps running until its owner sets the stop request under the termination lock.
void RunUntilStopped(Thread* thread) {
    for (;;) {
        MutexLock stopLock(thread->termMutex);
        if (thread->stopRequest) return;
    }
}

}  // namespace

// Below normal, normal, time critical (refused without privileges here) and values that are no
// priority class at all: the thread starts in every case.
TEST(Thread, StartsWhateverThePriority) {
    for (int priority : {0, 1, 2, 7, -1}) {
        SCOPED_TRACE(priority);
        Thread thread;
        Probe probe;
        ASSERT_TRUE(thread.Start(HoldUntilReleased, &probe, "Test Thread", priority));
        EXPECT_EQ(thread.running, 1);
        EXPECT_NE(thread.handle, 0u);

        probe.release = true;
        probe.release.notify_one();
        thread.Join();
        EXPECT_EQ(probe.seenRecord, &thread);
        EXPECT_EQ(thread.running, 0);
        EXPECT_EQ(thread.lastError, 0);
    }
}

TEST(Thread, StopRequestEndsTheThreadAndJoinIsSafeToRepeat) {
    Mutex termMutex;
    Mutex_Create(&termMutex, "TermMutex");
    Thread thread;
    thread.termMutex = &termMutex;
    ASSERT_TRUE(thread.Start(RunUntilStopped, nullptr, "Test Thread", Thread::Normal));
    {
        MutexLock stopLock(&termMutex);
        thread.stopRequest = 1;
    }
    thread.Join();
    thread.Join();
    EXPECT_EQ(thread.running, 0);
    Mutex_Destroy(&termMutex);

    Thread neverStarted;
    neverStarted.Join();
}
