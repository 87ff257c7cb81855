#include "runtime/diagnostics/Console.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes the release console's output for the lifetime of the scope.
class CapturedReleaseConsole final : public tagIConsole {
public:
    CapturedReleaseConsole() : previous_(g_ReleaseConsole) { g_ReleaseConsole = this; }
    ~CapturedReleaseConsole() override { g_ReleaseConsole = previous_; }

    int Output(const char* format, ...) override {
        char line[1024];
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
        return length;
    }

    std::string text;

private:
    tagIConsole* previous_;
};

void DoNothing(void*) {}

}  // namespace

// Main-thread jobs run only through RunNextJob and RunMainThreadJobs, so every case here is
// deterministic; one worker exists but is never started.
class JobManagerTest : public ::testing::Test {
protected:
    struct Step {
        std::vector<int>* order;
        int index;
    };

    static void Record(void* data) {
        Step* step = static_cast<Step*>(data);
        step->order->push_back(step->index);
    }

    void SetUp() override { manager.Init(3); }

    // Queues a main-thread job that records its index when it runs.
    int64_t QueueMain(int index, int32_t taskToken = -1, std::initializer_list<int32_t> waits = {}) {
        steps.push_back({&order, index});
        return manager.SubmitJob(Record, 0, &steps.back(), taskToken, waits.begin(),
                                 int32_t(waits.size()), true);
    }

    int References(int32_t token) {
        TokenMap::Element* element = manager.tokens.Find(token);
        return element ? element->value : 0;
    }

    std::deque<Step> steps;
    std::vector<int> order;
    JobManager manager;  // last, so that it is gone before the data its jobs point at
};

TEST(JobManagerInit, OneWorkerPerProcessorBeyondTwoAndAtLeastOne) {
    const struct {
        int processors;
        int workers;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {10, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processors);
        JobManager manager;
        manager.Init(c.processors);
        ASSERT_EQ(manager.workerCount, c.workers);
        for (int i = 0; i < c.workers; ++i) {
            EXPECT_EQ(manager.workerQueues[i]->workerIndex, i);
            EXPECT_NE(manager.workerQueues[i]->thread, nullptr);
        }
        EXPECT_EQ(manager.mainQueue->workerIndex, -1);
        EXPECT_EQ(manager.mainQueue->thread, nullptr);
    }
}

TEST_F(JobManagerTest, NullCallbackQueuesNothing) {
    EXPECT_EQ(manager.QueueJob(manager.mainQueue, nullptr, 0, nullptr), -1);
    EXPECT_EQ(manager.SubmitJob(nullptr, 0, nullptr), -1);
    EXPECT_EQ(manager.mainQueue->queuedCount, 0);
    EXPECT_EQ(manager.workerQueues[0]->queuedCount, 0);
}

TEST_F(JobManagerTest, WaitingJobRunsOnlyAfterCreatorAndEveryAcquirerReleased) {
    const int32_t token = manager.CreateTaskToken();
    QueueMain(0, -1, {token});  // waits on the token
    QueueMain(1, token);
    QueueMain(2);
    QueueMain(3, token);
    EXPECT_EQ(References(token), 3);

    while (manager.RunNextJob(manager.mainQueue)) {
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(References(token), 1);  // the creator's reference still blocks the waiting job
    EXPECT_EQ(manager.mainQueue->queuedCount, 1);

    manager.ReleaseTaskToken(token);
    EXPECT_TRUE(manager.RunNextJob(manager.mainQueue));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(manager.tokens.Find(token), nullptr);
}

TEST_F(JobManagerTest, TokenFaultsAreReportedAndChangeNothing) {
    const int32_t gone = manager.CreateTaskToken();
    manager.ReleaseTaskToken(gone);
    const int32_t live = manager.CreateTaskToken();
    manager.AcquireTaskToken(live);
    {
        CapturedReleaseConsole console;
        manager.ReleaseTaskToken(gone);
        EXPECT_EQ(console.text,
                  "JobManager::ReleaseTaskToken() - token " + std::to_string(gone) + " doesn't exist\n");
    }
    EXPECT_EQ(manager.tokens.Find(gone), nullptr);
    EXPECT_EQ(References(live), 2);
    EXPECT_EQ(manager.CreateTaskToken(), live + 1);

    // A job given a token that does not exist keeps it and releases it after running.
    CapturedReleaseConsole console;
    QueueMain(0, 999);
    EXPECT_EQ(console.text, "JobManager::AcquireTaskToken() - token 999 doesn't exist\n");
    console.text.clear();
    EXPECT_TRUE(manager.RunNextJob(manager.mainQueue));
    EXPECT_EQ(console.text, "JobManager::ReleaseTaskToken() - token 999 doesn't exist\n");
}

// The ring starts at 8 and doubles when 7 are queued; wherever the head stands when it grows,
// the jobs run in the order they were queued.
TEST_F(JobManagerTest, RingKeepsOrderWhenItGrowsWhereverTheHeadStands) {
    for (int headStart = 0; headStart < 8; ++headStart) {
        SCOPED_TRACE(headStart);
        JobManager fresh;
        fresh.Init(3);
        JobQueue* queue = fresh.mainQueue;
        for (int i = 0; i < headStart; ++i) fresh.QueueJob(queue, DoNothing, 0, nullptr);
        while (fresh.RunNextJob(queue)) {
        }
        ASSERT_EQ(queue->head, headStart);

        std::vector<int> ran;
        std::vector<Step> jobs(20);
        for (int i = 0; i < 20; ++i) {
            jobs[size_t(i)] = {&ran, i};
            fresh.QueueJob(queue, Record, 0, &jobs[size_t(i)]);
        }
        EXPECT_EQ(queue->capacity, 32);
        EXPECT_EQ(queue->peakQueued, 20);
        while (fresh.RunNextJob(queue)) {
        }
        std::vector<int> expected(20);
        for (int i = 0; i < 20; ++i) expected[size_t(i)] = i;
        EXPECT_EQ(ran, expected);
    }
}

TEST_F(JobManagerTest, RunMainThreadJobsStaysWithinItsBudget) {
    EXPECT_EQ(manager.RunMainThreadJobs(5000), 5000);  // nothing queued: nothing used

    // Even with no time to spare a job is run, so the queue never starves.
    QueueMain(0);
    QueueMain(1);
    EXPECT_EQ(manager.RunMainThreadJobs(0), 0);
    EXPECT_EQ(order, std::vector<int>{0});

    const int64_t budget = 60 * 1000000;
    const int64_t left = manager.RunMainThreadJobs(budget);
    EXPECT_GT(left, 0);
    EXPECT_LE(left, budget);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));

    // A blocked queue is retried until the budget has passed.
    const int32_t token = manager.CreateTaskToken();
    QueueMain(2, -1, {token});
    EXPECT_EQ(manager.RunMainThreadJobs(2000), 0);
    EXPECT_EQ(manager.mainQueue->queuedCount, 1);
}

TEST(JobManagerSubmit, TakesAnEmptyWorkerQueueElseTheLeastBusy) {
    JobManager manager;
    manager.Init(4);  // two workers, never started
    for (int i = 0; i < 3; ++i) manager.SubmitJob(DoNothing, 0, nullptr);
    EXPECT_EQ(manager.workerQueues[0]->queuedCount, 2);
    EXPECT_EQ(manager.workerQueues[1]->queuedCount, 1);

    manager.SubmitJob(DoNothing, 0, nullptr, -1, nullptr, 0, true);
    EXPECT_EQ(manager.mainQueue->queuedCount, 1);
    EXPECT_EQ(manager.workerQueues[0]->queuedCount + manager.workerQueues[1]->queuedCount, 3);
}

namespace {

struct WorkerProbe {
    std::atomic<int> done{0};
    std::thread::id ranOn[8];
    int produced = 0;  // written by a worker job, read by a main-thread job waiting on its token
    int seen = 0;
    std::atomic<bool> seenSet{false};
};

struct WorkerStep {
    WorkerProbe* probe;
    int index;
};

void RecordThread(void* data) {
    WorkerStep* step = static_cast<WorkerStep*>(data);
    step->probe->ranOn[step->index] = std::this_thread::get_id();
    step->probe->done.fetch_add(1);
    step->probe->done.notify_one();
}

void Produce(void* data) { static_cast<WorkerProbe*>(data)->produced = 42; }

void Consume(void* data) {
    WorkerProbe* probe = static_cast<WorkerProbe*>(data);
    probe->seen = probe->produced;
    probe->seenSet = true;
}

}  // namespace

TEST(JobManagerWorkers, JobsRunOnTheWorkerThread) {
    WorkerProbe probe;
    WorkerStep steps[8];
    JobManager manager;
    manager.Init(3);
    manager.StartWorkers();
    for (int i = 0; i < 8; ++i) {
        steps[i] = {&probe, i};
        manager.SubmitJob(RecordThread, 0, &steps[i]);
    }
    for (int finished = probe.done; finished < 8; finished = probe.done) probe.done.wait(finished);

    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(probe.ranOn[i], std::this_thread::get_id());
        EXPECT_EQ(probe.ranOn[i], probe.ranOn[0]);  // the one worker
    }
}

TEST(JobManagerWorkers, MainThreadJobWaitsForAWorkerJobsToken) {
    WorkerProbe probe;
    JobManager manager;
    manager.Init(4);
    manager.StartWorkers();
    const int32_t token = manager.CreateTaskToken();
    manager.SubmitJob(Consume, 0, &probe, -1, &token, 1, true);
    manager.SubmitJob(Produce, 0, &probe, token);
    manager.ReleaseTaskToken(token);

    while (!probe.seenSet) manager.RunMainThreadJobs(1000);
    EXPECT_EQ(probe.seen, 42);
    EXPECT_EQ(manager.tokens.Find(token), nullptr);
}

// Idle workers sleep until they are signalled: a job queued while they sleep, and a job that
// waited on a token once the token is gone, must still run. Without the signals this test hangs.
TEST(JobManagerWorkers, SleepingWorkersWakeForNewJobsAndReleasedTokens) {
    WorkerProbe probe;
    WorkerStep step{&probe, 0};
    JobManager manager;
    manager.Init(3);
    manager.StartWorkers();
    const int32_t token = manager.CreateTaskToken();
    manager.SubmitJob(RecordThread, 0, &step, -1, &token, 1);
    while (manager.workerQueues[0]->state != JobQueue::Idle) std::this_thread::yield();
    EXPECT_EQ(probe.done, 0) << "the job waits on the token";
    manager.ReleaseTaskToken(token);
    probe.done.wait(0);
    EXPECT_EQ(probe.done, 1);

    WorkerStep second{&probe, 1};
    while (manager.workerQueues[0]->state != JobQueue::Idle) std::this_thread::yield();
    manager.SubmitJob(RecordThread, 0, &second);
    probe.done.wait(1);
    EXPECT_EQ(probe.ranOn[1], probe.ranOn[0]);
}
