#pragma once

#include "runtime/containers/HashMap.h"
#include "runtime/threads/Mutex.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct Thread;
class JobManager;

// Runs once with the user data the job was queued with.
using JobCallback = void (*)(void* userData);

struct Job {
    int64_t id;
    JobCallback callback;
    uint64_t tag;  // kept with the job for its submitter; the callback does not see it
    void* userData;
    int32_t taskToken;  // released when the job has run; -1 none
    int32_t waitCount;
    int32_t* waitTokens;  // owned; the job runs only once none of these tokens exists
};

// A ring of jobs run in order by one thread: a worker, or the main thread for the main-thread
// queue (which has no thread record and worker index -1).
struct JobQueue {
    enum State { Busy = 1, Idle = 2 };

    Thread* thread;
    Job** ring;
    int32_t head;
    int32_t tail;
    std::atomic<int32_t> queuedCount{0};
    int32_t capacity;  // always a power of two
    int32_t peakQueued;
    int32_t workerIndex;
    std::atomic<int32_t> state{Idle};
    std::atomic<int64_t> currentJobId{-1};
    Mutex lock;            // "JobWorker": guards the ring, head, tail and capacity
    JobManager* manager;   // lets the worker loop reach the token map

    JobQueue(JobManager* owner, int32_t index);

    // An idle worker sleeps until something may have changed for it: a job pushed, a task token
    // gone or a stop requested. It reads the signal count before it looks at its queue, so that
    // no signal between the look and the wait is lost.
    uint64_t SignalCount();
    void Signal();
    void WaitForSignal(uint64_t seen);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

private:
    std::mutex wakeLock;
    std::condition_variable wake;
    uint64_t signals = 0;  // under wakeLock
};

// Token reference counts, keyed by task token.
using TokenMap = HashMap<int, int>;

// A pool of worker threads, each with its own queue, plus a queue that the main thread runs while
// it waits for the next frame. Task tokens let a job wait until other work has finished: a job
// queued with wait tokens runs only once every holder has released each of them.
// Lock order: a queue's lock, then the manager's lock. Callbacks run with no lock held.
class JobManager {
public:
    JobQueue** workerQueues = nullptr;
    int32_t workerCount = 0;
    JobQueue* mainQueue = nullptr;
    std::atomic<int32_t> tokenCounter{0};
    TokenMap tokens{128};
    Mutex lock;  // "JobManager": guards the token map and the token counter

    JobManager() = default;
    // Stops and joins the workers, then frees the queues with any jobs that never ran.
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // One worker per processor beyond two, and always at least one.
    void Init();
    void Init(int processorCount);
    void StartWorkers();

    // Queues on the least busy of up to eight worker queues, or on the main-thread queue.
    // Returns the job id, or -1 when nothing was queued.
    int64_t SubmitJob(JobCallback callback, uint64_t tag, void* userData, int32_t taskToken = -1,
                      const int32_t* waitTokens = nullptr, int32_t waitCount = 0,
                      bool mainThread = false);
    int64_t QueueJob(JobQueue* queue, JobCallback callback, uint64_t tag, void* userData,
                     int32_t taskToken = -1, const int32_t* waitTokens = nullptr,
                     int32_t waitCount = 0);

    int32_t CreateTaskToken();
    void AcquireTaskToken(int32_t token);
    void ReleaseTaskToken(int32_t token);

    // Runs the first job of the queue whose wait tokens are all gone; false when there is none.
    bool RunNextJob(JobQueue* queue);
    // Runs main-thread jobs until none is left or the budget (microseconds) has passed; returns
    // what is left of the budget, never below 0.
    int64_t RunMainThreadJobs(int64_t budget);

    // Entry of a worker thread; the record's data is its queue.
    static void WorkerLoop(Thread* thread);

private:
    bool WaitsOnLiveToken(const Job* job);
};

// The runner's job manager, made and started by start-up.
extern JobManager* g_pJobManager;
