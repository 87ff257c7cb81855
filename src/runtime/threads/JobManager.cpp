#include "runtime/threads/JobManager.h"

#include "platform/SystemInfo.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Thread.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

JobManager* g_pJobManager = nullptr;

namespace {

std::atomic<int64_t> s_NextJobId{0};

constexpr int32_t kInitialRingCapacity = 8;
// Submission looks at no more queues than this, so that its cost does not grow with the workers.
constexpr int32_t kMaxSampledQueues = 8;

// Token faults are found on worker threads as well as on the main thread, so they are written as
// log lines and never raised: a raised error would unwind through a thread with nothing to catch
// it. Callers report only after releasing their locks.
void JobManager_Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void JobManager_Report(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    g_ReleaseConsole->Output("%s", text);
}

void Job_Free(Job* job) {
    MemoryManager_Free(job->waitTokens);
    MemoryManager_Free(job);
}

// Doubles the ring. When it has wrapped, the entries before the tail move to just past the old
// end, so that head to tail stays one run in queue order.
void JobQueue_Grow(JobQueue* queue) {
    const int32_t oldCapacity = queue->capacity;
    const int32_t newCapacity = oldCapacity == 0 ? 2 : oldCapacity * 2;
    queue->ring = static_cast<Job**>(
        MemoryManager_Realloc(queue->ring, size_t(newCapacity) * sizeof(Job*), __FILE__, __LINE__));
    if (queue->tail < queue->head) {
        std::memcpy(queue->ring + oldCapacity, queue->ring, size_t(queue->tail) * sizeof(Job*));
        queue->tail += oldCapacity;
    }
    queue->capacity = newCapacity;
}

int32_t RandomQueueIndex(int32_t workerCount) {
    thread_local std::minstd_rand random;
    return int32_t(random() % uint32_t(workerCount));
}

}  // namespace

JobQueue::JobQueue(JobManager* owner, int32_t index)
    : thread(nullptr),
      ring(static_cast<Job**>(MemoryManager_Alloc(kInitialRingCapacity * sizeof(Job*), __FILE__,
                                                  __LINE__, true))),
      head(0),
      tail(0),
      capacity(kInitialRingCapacity),
      peakQueued(0),
      workerIndex(index),
      manager(owner) {
    Mutex_Create(&lock, "JobWorker");
    if (index < 0) return;
    thread = new Thread;
    thread->termMutex = new Mutex;
    Mutex_Create(thread->termMutex, "TermMutex");
}

uint64_t JobQueue::SignalCount() {
    std::lock_guard<std::mutex> guard(wakeLock);
    return signals;
}

void JobQueue::Signal() {
    {
        std::lock_guard<std::mutex> guard(wakeLock);
        ++signals;
    }
    wake.notify_one();
}

void JobQueue::WaitForSignal(uint64_t seen) {
    std::unique_lock<std::mutex> guard(wakeLock);
    wake.wait(guard, [&] { return signals != seen; });
}

// The worker, if any, has been joined by the manager.
JobQueue::~JobQueue() {
    for (int32_t left = queuedCount, slot = head; left > 0; --left, slot = (slot + 1) & (capacity - 1))
        Job_Free(ring[slot]);
    MemoryManager_Free(ring);
    Mutex_Destroy(&lock);
    if (thread) {
        Mutex_Destroy(thread->termMutex);
        delete thread->termMutex;
        delete thread;
    }
}

JobManager::~JobManager() {
    // Every worker is stopped before any queue goes, since a running job may queue onto another.
    for (int32_t i = 0; i < workerCount; ++i) {
        Thread* thread = workerQueues[i]->thread;
        MutexLock stopLock(thread->termMutex);
        thread->stopRequest = 1;
    }
    for (int32_t i = 0; i < workerCount; ++i) workerQueues[i]->Signal();
    for (int32_t i = 0; i < workerCount; ++i) workerQueues[i]->thread->Join();
    for (int32_t i = 0; i < workerCount; ++i) delete workerQueues[i];
    MemoryManager_Free(workerQueues);
    delete mainQueue;
    Mutex_Destroy(&lock);
}

void JobManager::Init() { Init(platform::SystemInfo_ProcessorCount()); }

void JobManager::Init(int processorCount) {
    workerCount = std::max(1, processorCount - 2);
    workerQueues = static_cast<JobQueue**>(
        MemoryManager_Alloc(size_t(workerCount) * sizeof(JobQueue*), __FILE__, __LINE__, true));
    for (int32_t i = 0; i < workerCount; ++i) workerQueues[i] = new JobQueue(this, i);
    mainQueue = new JobQueue(this, -1);
    tokenCounter = 0;
    Mutex_Create(&lock, "JobManager");
}

void JobManager::StartWorkers() {
    for (int32_t i = 0; i < workerCount; ++i) {
        JobQueue* queue = workerQueues[i];
        queue->thread->Start(WorkerLoop, queue, "Job Worker Thread", Thread::Normal);
    }
}

int64_t JobManager::SubmitJob(JobCallback callback, uint64_t tag, void* userData, int32_t taskToken,
                              const int32_t* waitTokens, int32_t waitCount, bool mainThread) {
    if (workerCount == 0 || mainThread)
        return QueueJob(mainQueue, callback, tag, userData, taskToken, waitTokens, waitCount);

    const bool sampleAll = workerCount <= kMaxSampledQueues;
    const int32_t samples = std::min(workerCount, kMaxSampledQueues);
    JobQueue* chosen = nullptr;
    int32_t fewest = INT32_MAX;
    for (int32_t i = 0; i < samples; ++i) {
        JobQueue* queue = workerQueues[sampleAll ? i : RandomQueueIndex(workerCount)];
        const int32_t queued = queue->queuedCount;
        if (queued < fewest) {
            fewest = queued;
            chosen = queue;
            if (queued == 0) break;
        }
    }
    return QueueJob(chosen, callback, tag, userData, taskToken, waitTokens, waitCount);
}

int64_t JobManager::QueueJob(JobQueue* queue, JobCallback callback, uint64_t tag, void* userData,
                             int32_t taskToken, const int32_t* waitTokens, int32_t waitCount) {
    if (!callback) return -1;

    Job* job = new (MemoryManager_Alloc(sizeof(Job), __FILE__, __LINE__, false)) Job{};
    // Once queued the job belongs to the workers, which may run and free it at once: its id is
    // kept here for the answer.
    const int64_t id = s_NextJobId.fetch_add(1);
    job->id = id;
    job->callback = callback;
    job->tag = tag;
    job->userData = userData;
    job->taskToken = -1;
    if (taskToken >= 0) {
        job->taskToken = taskToken;
        AcquireTaskToken(taskToken);
    }
    if (waitTokens && waitCount > 0) {
        const size_t bytes = size_t(waitCount) * sizeof(int32_t);
        job->waitTokens = static_cast<int32_t*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
        std::memcpy(job->waitTokens, waitTokens, bytes);
        job->waitCount = waitCount;
    }

    MutexLock queueLock(&queue->lock);
    // One slot always stays empty, so head == tail only ever means an empty ring.
    if (queue->queuedCount >= queue->capacity - 1) JobQueue_Grow(queue);
    queue->ring[queue->tail] = job;
    queue->tail = (queue->tail + 1) & (queue->capacity - 1);
    const int32_t queued = ++queue->queuedCount;
    queue->peakQueued = std::max(queue->peakQueued, queued);
    queueLock.MutexLock_Release();
    queue->Signal();
    return id;
}

int32_t JobManager::CreateTaskToken() {
    MutexLock managerLock(&lock);
    const int32_t token = tokenCounter;
    tokenCounter = token == INT32_MAX ? 0 : token + 1;
    tokens.Insert(token, 1);
    return token;
}

void JobManager::AcquireTaskToken(int32_t token) {
    bool missing = false;
    {
        MutexLock managerLock(&lock);
        if (TokenMap::Element* element = tokens.Find(token))
            ++element->value;
        else
            missing = true;
    }
    if (missing) JobManager_Report("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
}

void JobManager::ReleaseTaskToken(int32_t token) {
    bool missing = false;
    bool invalid = false;
    bool released = false;
    int32_t count = 0;
    {
        MutexLock managerLock(&lock);
        TokenMap::Element* element = tokens.Find(token);
        if (!element) {
            missing = true;
        } else if (element->value == 1) {
            tokens.Delete(token);
            released = true;
        } else if (element->value <= 0) {
            invalid = true;
            count = element->value;
        } else {
            --element->value;
        }
    }
    // Jobs that waited on the token may run now, on any worker.
    if (released)
        for (int32_t i = 0; i < workerCount; ++i) workerQueues[i]->Signal();
    if (missing) JobManager_Report("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    if (invalid)
        JobManager_Report(
            "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n",
            token, count - 1);
}

bool JobManager::WaitsOnLiveToken(const Job* job) {
    if (job->waitCount == 0) return false;
    MutexLock managerLock(&lock);
    for (int32_t i = 0; i < job->waitCount; ++i)
        if (tokens.Find(job->waitTokens[i])) return true;
    return false;
}

bool JobManager::RunNextJob(JobQueue* queue) {
    Job* job = nullptr;
    {
        MutexLock queueLock(&queue->lock);
        const int32_t mask = queue->capacity - 1;
        int32_t slot = queue->head;
        for (int32_t left = queue->queuedCount; left > 0; --left, slot = (slot + 1) & mask) {
            if (!WaitsOnLiveToken(queue->ring[slot])) {
                job = queue->ring[slot];
                break;
            }
        }
        if (!job) return false;
        // The head job fills the gap, so the ring stays one run from head to tail without shifting.
        queue->ring[slot] = queue->ring[queue->head];
        queue->ring[queue->head] = nullptr;
        queue->head = (queue->head + 1) & mask;
        --queue->queuedCount;
    }

    queue->currentJobId = job->id;
    job->callback(job->userData);
    if (job->taskToken >= 0) ReleaseTaskToken(job->taskToken);
    queue->currentJobId = -1;
    Job_Free(job);
    return true;
}

int64_t JobManager::RunMainThreadJobs(int64_t budget) {
    const int64_t start = Timing_Now();
    int64_t used = 0;
    // Each pass makes at least one attempt, so that a frame with no time to spare still moves the
    // queue on by a job.
    while (mainQueue->queuedCount > 0) {
        RunNextJob(mainQueue);
        used = Timing_Now() - start;
        if (used >= budget) break;
    }
    return std::max<int64_t>(0, budget - used);
}

void JobManager::WorkerLoop(Thread* thread) {
    JobQueue* queue = static_cast<JobQueue*>(thread->data);
    for (;;) {
        const uint64_t seen = queue->SignalCount();
        {
            MutexLock stopLock(thread->termMutex);
            if (thread->stopRequest) return;
        }
        if (queue->queuedCount > 0) {
            queue->state = JobQueue::Busy;
            if (queue->manager->RunNextJob(queue)) continue;
        }
        queue->state = JobQueue::Idle;
        queue->WaitForSignal(seen);
    }
}
