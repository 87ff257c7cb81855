/*
 * Exercises the memory manager end to end: which pool or heap path serves a size, how blocks are
 * resized, aligned, counted and freed, what happens on failure, and how it all holds up under
 * threads. The manager is process-wide and keeps its pages between tests, so the tests take
 * snapshots of the counters and compare differences instead of absolute values. The fixture
 * initialises the manager and primes its pools, and small scope objects swap the global console
 * and failure handler and put them back. Tests that need a dying process or untouched start-up
 * state run their body in a child process and judge it by its message or exit code.
 */
#include "runtime/memory/Bucket.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/memory/PagePreparer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Larger than any block the header can describe, so it always fails.
constexpr size_t kHugeSize = size_t(1) << 40;

// Collects what the release console is given while a test runs.
struct CapturingConsole final : tagIConsole {
    // Grows with each Output call and is never cleared here, so a test that expects silence must
    // check it before anything is meant to be printed.
    std::string text;
    int Output(const char* format, ...) override {
        // Output longer than 1023 characters is cut to fit, yet the return value is still the
        // length the full text would have had, as vsnprintf defines it.
        char buffer[1024];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        text += buffer;
        return n;
    }
};

// Writes to standard error, where death tests look for the dying process's message.
struct StderrConsole final : tagIConsole {
    int Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        const int n = std::vfprintf(stderr, format, args);
        va_end(args);
        return n;
    }
};

// Installs a console for the length of a scope. Declare it after the console it points to:
// destruction runs in reverse order, so the global is restored before that console goes away, also
// when an ASSERT leaves the test early.
class ReleaseConsoleSwap {
public:
    explicit ReleaseConsoleSwap(tagIConsole* console) : saved_(g_ReleaseConsole) { g_ReleaseConsole = console; }
    ~ReleaseConsoleSwap() { g_ReleaseConsole = saved_; }

private:
    // Read from the global in the initialiser list, before the constructor body overwrites it.
    tagIConsole* saved_;
};

// Does the same for the allocation failure handler, relying on the setter to return the handler it
// replaces. A null handler is a valid value and means that failures are not reported.
class FailureHandlerSwap {
public:
    explicit FailureHandlerSwap(MemoryManager_AllocFailureHandler handler)
        : saved_(MemoryManager_SetAllocFailureHandler(handler)) {}
    ~FailureHandlerSwap() { MemoryManager_SetAllocFailureHandler(saved_); }

private:
    MemoryManager_AllocFailureHandler saved_;
};

// A bad index is recorded as a test failure but does not stop the caller, since EXPECT_TRUE
// carries on. The struct starts zeroed so that the returned copy is never uninitialised.
MemoryManagerPoolInfo PoolInfo(int index) {
    MemoryManagerPoolInfo info{};
    EXPECT_TRUE(MemoryManager_GetPoolInfo(index, &info));
    return info;
}

int32_t InUse(int index) { return PoolInfo(index).elementsInUse; }

// Compares byte by byte and stops at the first mismatch. A size of 0 gives true without touching
// the pointer, which the stress test below relies on for empty slots.
bool AllBytesAre(const void* p, size_t size, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != value) return false;
    return true;
}

// The file and line passed on are those of this helper, not of the test that calls it. Memory is
// not cleared unless asked for, so tests can leave dirty bytes behind on purpose.
void* Alloc(size_t size, bool clear = false) { return MemoryManager_Alloc(size, __FILE__, __LINE__, clear); }

// Runs fn on another thread and fails (ending the process rather than hanging) when it does not
// finish: a memory lock left held by the calling thread would block it forever.
template <typename Fn>
void RunOnOtherThreadOrDie(Fn fn) {
    // The async policy is needed: a deferred task would start only on get(), so the wait below
    // would report it as deferred and the process would abort although no lock was held.
    auto done = std::async(std::launch::async, fn);
    // Ending the process is the only way out here. The future of std::async waits for its task
    // when destroyed, so returning or throwing after the timeout would hang on the very thread
    // that is stuck.
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "another thread could not use the memory manager: a lock was left held\n");
        std::abort();
    }
    // Rethrows on the calling thread whatever fn threw, so an exception there is not lost.
    done.get();
}

// Goes through the pool path (24 bytes), the heap path (5000 bytes), the block test and the usage
// figures, so that a lock left held behind one of them is likely to block it.
void UseManagerFully() {
    void* pooled = Alloc(24);
    void* heap = Alloc(5000);
    EXPECT_TRUE(MemoryManager_IsBlock(heap));
    MemoryManager_DumpUsage(nullptr, nullptr, true);
    MemoryManager_Free(pooled);
    MemoryManager_Free(heap);
}

// Init runs before every test in the same process, so these tests also depend on repeated calls
// being harmless. Pages, the peak and anything registered carry over from one test to the next.
class MemoryManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager_Init();
        // Every pool gets its first page now, so that the counters a test reads move only by what
        // the test itself does.
        for (int i = 0; i < kMemoryManagerPoolCount; ++i) MemoryManager_Free(Alloc(PoolInfo(i).elementSize));
    }
};

// ---- Routing ----------------------------------------------------------------------------------

struct RoutingCase {
    const char* name;
    size_t size;
    uint32_t elementSize;  // 0: a heap block
};

// Sizes around the element sizes show the rounding: 16 still fits a 16-byte element, 17 goes to
// 32. Above 512 the heap takes over, with 16384 as the single exception, which is why its two
// neighbours are listed as heap blocks.
const RoutingCase kRoutingCases[] = {
    {"1 byte takes an 8-byte element", 1, 8},
    {"8 bytes fill an 8-byte element", 8, 8},
    {"9 bytes move up to 16", 9, 16},
    {"16 bytes fill a 16-byte element", 16, 16},
    {"17 bytes move up to 32", 17, 32},
    {"33 bytes move up to 64", 33, 64},
    {"65 bytes move up to 128", 65, 128},
    {"129 bytes move up to 256", 129, 256},
    {"257 bytes move up to 512", 257, 512},
    {"512 bytes are the largest small size", 512, 512},
    {"513 bytes are a heap block", 513, 0},
    {"4096 bytes are a heap block", 4096, 0},
    {"16383 bytes are a heap block", 16383, 0},
    {"exactly 16384 bytes have their own pool", 16384, 16384},
    {"16385 bytes are a heap block", 16385, 0},
    {"1 MiB is a heap block", 1 << 20, 0},
};

TEST_F(MemoryManagerTest, EachSizeComesFromItsPoolOrTheHeap) {
    for (const RoutingCase& c : kRoutingCases) {
        SCOPED_TRACE(c.name);
        const int index = MemoryManager_PoolIndexForSize(c.size);
        // Global new draws on the same manager, so the snapshot comes after SCOPED_TRACE, when
        // whatever that allocates is already counted.
        const MemoryManagerCounters before = MemoryManager_GetCounters();
        const int32_t inUseBefore = index >= 0 ? InUse(index) : 0;

        void* p = Alloc(c.size);
        ASSERT_NE(p, nullptr);
        // Writes the full requested size, so that a block that is too small would damage its
        // surroundings before the checks and the free below.
        std::memset(p, 0xAB, c.size);
        const MemoryManagerCounters during = MemoryManager_GetCounters();
        if (c.elementSize) {
            ASSERT_GE(index, 0);
            EXPECT_EQ(PoolInfo(index).elementSize, c.elementSize);
            EXPECT_EQ(InUse(index), inUseBefore + 1);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.elementSize, 0u) << "elements are aligned to their size";
            EXPECT_FALSE(MemoryManager_IsBlock(p));
            // Holds because the fixture left a free element in the pool. A pool that had to fetch
            // a page here would add a heap block of its own.
            EXPECT_EQ(during.heapBlocks, before.heapBlocks);
        } else {
            EXPECT_EQ(index, -1);
            EXPECT_TRUE(MemoryManager_IsBlock(p));
            EXPECT_EQ(during.heapBlocks, before.heapBlocks + 1);
            // The byte count moves by the requested size exactly: 513 bytes add 513, with no
            // header or rounding included.
            EXPECT_EQ(during.heapBytes, before.heapBytes + int64_t(c.size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        }

        MemoryManager_Free(p);
        const MemoryManagerCounters after = MemoryManager_GetCounters();
        EXPECT_EQ(after.heapBlocks, before.heapBlocks);
        EXPECT_EQ(after.heapBytes, before.heapBytes);
        if (index >= 0) {
            EXPECT_EQ(InUse(index), inUseBefore);
        }
    }
}

TEST_F(MemoryManagerTest, SizeZeroGivesNull) {
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    EXPECT_EQ(Alloc(0), nullptr);
    EXPECT_EQ(Alloc(0, true), nullptr);
    // Zero has to be caught before the size is padded for alignment, otherwise 0 + 63 would turn
    // into a valid 63-byte request.
    EXPECT_EQ(MemoryManager_AllocAligned(0, 64, __FILE__, __LINE__, true), nullptr);
    EXPECT_EQ(MemoryManager_Realloc(nullptr, 0, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(MemoryManager_Malloc(0), nullptr);
    EXPECT_EQ(MemoryManager_GetCounters().heapBlocks, before.heapBlocks);
    MemoryManager_Free(nullptr);  // nothing
}

// A page hands out one element fewer than its size divided by the element size: 128 KiB / 8 =
// 16384 gives 16383, and 256 KiB / 16384 = 16 gives 15. The table order is also the pool index
// order.
TEST_F(MemoryManagerTest, PagesHoldTheirElementCounts) {
    const struct {
        uint32_t elementSize;
        uint32_t pageSize;
        uint32_t elementsPerPage;
    } kPools[kMemoryManagerPoolCount] = {
        {8, 128 << 10, 16383},  {16, 256 << 10, 16383}, {32, 256 << 10, 8191},  {64, 512 << 10, 8191},
        {128, 512 << 10, 4095}, {256, 1 << 20, 4095},   {512, 2 << 20, 4095}, {16384, 256 << 10, 15},
    };
    for (int i = 0; i < kMemoryManagerPoolCount; ++i) {
        SCOPED_TRACE(kPools[i].elementSize);
        const MemoryManagerPoolInfo info = PoolInfo(i);
        EXPECT_EQ(info.elementSize, kPools[i].elementSize);
        EXPECT_EQ(info.pageSize, kPools[i].pageSize);
        EXPECT_EQ(info.pageSize / info.elementSize - 1, kPools[i].elementsPerPage);
        EXPECT_GE(info.pages, 1);
        // Every element of every page is either in use or free, so the two counts must add up to
        // the capacity. The sums are widened to 64 bits first.
        EXPECT_EQ(int64_t(info.elementsInUse) + info.freeElements, int64_t(info.pages) * kPools[i].elementsPerPage);
    }
    // Left uninitialised because only the return value matters for an index out of range on either
    // side.
    MemoryManagerPoolInfo unused;
    EXPECT_FALSE(MemoryManager_GetPoolInfo(kMemoryManagerPoolCount, &unused));
    EXPECT_FALSE(MemoryManager_GetPoolInfo(-1, &unused));
}

TEST_F(MemoryManagerTest, ANewPageIsAHeapBlockOfPageSizePlusElementPlus16) {
    // Take every free 16384-byte element, so that the next one needs a page.
    const int index = MemoryManager_PoolIndexForSize(16384);
    // The number taken varies, because earlier tests may have left more than one page in this
    // pool. The loop therefore goes by the free count and not by a fixed 15.
    std::vector<void*> taken;
    while (PoolInfo(index).freeElements > 0) taken.push_back(Alloc(16384));
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    const int32_t pagesBefore = PoolInfo(index).pages;

    taken.push_back(Alloc(16384));
    const MemoryManagerCounters after = MemoryManager_GetCounters();
    EXPECT_EQ(PoolInfo(index).pages, pagesBefore + 1);
    // The new page brings 15 elements and the request takes one of them.
    EXPECT_EQ(PoolInfo(index).freeElements, 14);
    EXPECT_EQ(after.heapBlocks, before.heapBlocks + 1);
    // The page is counted like any other heap block: 262144 + 16384 + 16 = 278544 bytes.
    EXPECT_EQ(after.heapBytes, before.heapBytes + (256 << 10) + 16384 + 16);
    for (void* p : taken) MemoryManager_Free(p);
    // Compared with the figure taken while the elements were held: freeing them returns elements
    // to the pool, not the page to the heap.
    EXPECT_EQ(MemoryManager_GetCounters().heapBytes, after.heapBytes) << "pages are never given back";
}

// The sizes cover both paths: 5, 64, 300 and 16384 come from pools, 513 and 70000 from the heap.
// Filling and freeing a block first makes it likely that the second request gets the same dirty
// bytes back, so zeroes from fresh memory cannot hide a missing clear.
TEST_F(MemoryManagerTest, ClearZeroesEverySizeThatWasDirty) {
    for (size_t size : {size_t(5), size_t(64), size_t(300), size_t(513), size_t(16384), size_t(70000)}) {
        SCOPED_TRACE(size);
        void* dirty = Alloc(size);
        std::memset(dirty, 0xCD, size);
        MemoryManager_Free(dirty);
        void* p = Alloc(size, true);
        EXPECT_TRUE(AllBytesAre(p, size, 0));
        MemoryManager_Free(p);
    }
}

// ---- Realloc ----------------------------------------------------------------------------------

TEST_F(MemoryManagerTest, ReallocOfAPoolElementToLargerCopiesTheWholeElementAndMoves) {
    auto* p = static_cast<unsigned char*>(Alloc(20));  // a 32-byte element
    // Fills all 32 bytes although only 20 were asked for, because the copy is expected to cover
    // the whole element and not just the request.
    for (int i = 0; i < 32; ++i) p[i] = static_cast<unsigned char>(i + 1);
    // Both counts are taken while p is held, so the move must lower the 32-byte pool by one and
    // raise the 128-byte pool, which serves 100 bytes, by one.
    const int32_t from = InUse(MemoryManager_PoolIndexForSize(32));
    const int32_t to = InUse(MemoryManager_PoolIndexForSize(100));

    auto* q = static_cast<unsigned char*>(MemoryManager_Realloc(p, 100, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(q[i], i + 1) << "byte " << i;
    // 100 - 32 = 68 bytes lie past the copy. The check stops at the requested 100 and says nothing
    // about the last 28 bytes of the 128-byte element.
    EXPECT_TRUE(AllBytesAre(q + 32, 68, 0)) << "the new block is cleared past the copy";
    EXPECT_EQ(InUse(MemoryManager_PoolIndexForSize(32)), from - 1);
    EXPECT_EQ(InUse(MemoryManager_PoolIndexForSize(100)), to + 1);
    MemoryManager_Free(q);
}

// A pool element counts as being as large as its element, so a block allocated with 20 bytes and
// resized to 32 stays where it is. A heap block is compared by the size it was requested with.
TEST_F(MemoryManagerTest, ReallocToTheBlocksOwnSizeKeepsThePointer) {
    const struct {
        const char* name;
        size_t allocated;
        size_t reallocated;
    } kCases[] = {
        {"a pool element at its element size", 32, 32},
        {"a pool element asked for its element size", 20, 32},
        {"a 16384-byte element", 16384, 16384},
        {"a heap block at its requested size", 1000, 1000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        void* p = Alloc(c.allocated);
        EXPECT_EQ(MemoryManager_Realloc(p, c.reallocated, __FILE__, __LINE__), p);
        MemoryManager_Free(p);
    }
}

TEST_F(MemoryManagerTest, ReallocOfAHeapBlockToSmallerKeepsItsStart) {
    auto* p = static_cast<unsigned char*>(Alloc(1000));
    // The pattern wraps at 256, and the check below applies the same cast, so both sides wrap
    // alike.
    for (int i = 0; i < 1000; ++i) p[i] = static_cast<unsigned char>(i * 7);
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    auto* q = static_cast<unsigned char*>(MemoryManager_Realloc(p, 10, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(q[i], static_cast<unsigned char>(i * 7));
    EXPECT_FALSE(MemoryManager_IsBlock(q)) << "10 bytes come from a pool";
    // The snapshot was taken while the 1000-byte block existed. Its bytes leave the heap count,
    // and the 10-byte replacement adds none, being a pool element.
    EXPECT_EQ(MemoryManager_GetCounters().heapBytes, before.heapBytes - 1000);
    MemoryManager_Free(q);
}

TEST_F(MemoryManagerTest, ReallocToZeroFreesAndGivesNull) {
    // One size for each path: 40 bytes take a 64-byte pool element, 2000 bytes a heap block.
    // Nothing is freed afterwards, because the resize to 0 has already done so.
    for (size_t size : {size_t(40), size_t(2000)}) {
        SCOPED_TRACE(size);
        const MemoryManagerCounters before = MemoryManager_GetCounters();
        const int index = MemoryManager_PoolIndexForSize(size);
        const int32_t inUse = index >= 0 ? InUse(index) : 0;
        void* p = Alloc(size);
        EXPECT_EQ(MemoryManager_Realloc(p, 0, __FILE__, __LINE__), nullptr);
        EXPECT_EQ(MemoryManager_GetCounters().heapBytes, before.heapBytes);
        if (index >= 0) {
            EXPECT_EQ(InUse(index), inUse);
        }
    }
}

// Unlike a plain allocation, a resize from null promises cleared memory. The dirty block of the
// same size is freed first so that reuse would show up as 0xEE bytes.
TEST_F(MemoryManagerTest, ReallocOfNullAllocatesCleared) {
    void* dirty = Alloc(700);
    std::memset(dirty, 0xEE, 700);
    MemoryManager_Free(dirty);
    void* p = MemoryManager_Realloc(nullptr, 700, __FILE__, __LINE__);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(AllBytesAre(p, 700, 0));
    MemoryManager_Free(p);
}

TEST_F(MemoryManagerTest, ReallocPtrStoresTheResult) {
    void* p = Alloc(8);
    void* original = p;
    // Growing from an 8-byte element to 4000 bytes forces a move from pool to heap, so the
    // variable must be updated. The resize to 0 then frees the block and leaves null in it, not a
    // dangling pointer.
    MemoryManager_ReallocPtr(&p, 4000, __FILE__, __LINE__);
    EXPECT_NE(p, original);
    EXPECT_TRUE(MemoryManager_IsBlock(p));
    MemoryManager_ReallocPtr(&p, 0, __FILE__, __LINE__);
    EXPECT_EQ(p, nullptr);
}

// An aligned pointer may lie past the start of its underlying block, so copying the padded size
// from it could read beyond the end. Only the 1000 requested bytes may be taken.
TEST_F(MemoryManagerTest, ReallocOfAnAlignedBlockCopiesOnlyItsOwnBytes) {
    auto* p = static_cast<unsigned char*>(MemoryManager_AllocAligned(1000, 256, __FILE__, __LINE__, true));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) p[i] = static_cast<unsigned char>(i);
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    auto* q = static_cast<unsigned char*>(MemoryManager_Realloc(p, 3000, __FILE__, __LINE__));
    ASSERT_NE(q, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(q[i], static_cast<unsigned char>(i)) << "byte " << i;
    // The aligned block was counted with its padding, 1000 + 255 = 1255 bytes. The replacement is
    // counted as a plain 3000, so the net change is 1745.
    EXPECT_EQ(MemoryManager_GetCounters().heapBytes, before.heapBytes - (1000 + 255) + 3000);
    MemoryManager_Free(q);
}

// As with the C realloc, a null result leaves the old block with the caller, contents intact,
// which is why p is still freed here.
TEST_F(MemoryManagerTest, ReallocThatFailsKeepsTheOldBlock) {
    auto* p = static_cast<unsigned char*>(Alloc(100));
    std::memset(p, 0x5A, 100);
    EXPECT_EQ(MemoryManager_Realloc(p, kHugeSize, __FILE__, __LINE__), nullptr);
    EXPECT_TRUE(AllBytesAre(p, 100, 0x5A));
    MemoryManager_Free(p);
}

// The pointer lies 32 bytes into a local array, so looking at the bytes just before it stays
// within known memory. The child's console is never restored since the process is expected to end
// inside Realloc. The expected text is a regular expression, hence the escaped question mark.
TEST(MemoryManagerDeathTest, ReallocOfAForeignPointerStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            MemoryManager_Init();
            StderrConsole console;
            g_ReleaseConsole = &console;
            alignas(16) char foreign[64] = {};
            MemoryManager_Realloc(foreign + 32, 10, __FILE__, __LINE__);
        },
        "Why are we reallocing a block that we didn't alloc\\?!");
}

// ---- Block test, peak, foreign memory ---------------------------------------------------------

TEST_F(MemoryManagerTest, IsBlockOnlyForTheManagersHeapBlocks) {
    void* pooled = Alloc(48);
    void* heap = Alloc(3000);
    // The padded size, 3000 + 127, goes to the heap. The returned pointer may lie inside that
    // block and must still be recognised.
    void* alignedHeap = MemoryManager_AllocAligned(3000, 128, __FILE__, __LINE__, false);
    // 10 bytes at 16 become a request of 25, which a 32-byte pool element serves, so this is not a
    // heap block despite the aligned entry point.
    void* alignedPooled = MemoryManager_AllocAligned(10, 16, __FILE__, __LINE__, false);
    void* foreignHeap = std::malloc(64);
    alignas(16) char foreignStack[64] = {};

    const struct {
        const char* name;
        const void* pointer;
        bool expected;
    } kCases[] = {
        {"null", nullptr, false},
        {"a pool element", pooled, false},
        {"a heap block", heap, true},
        {"an aligned heap block", alignedHeap, true},
        {"an aligned request served by a pool", alignedPooled, false},
        {"a block of the C heap", foreignHeap, false},
        {"memory on the stack", foreignStack + 32, false},
    };
    for (const auto& c : kCases) EXPECT_EQ(MemoryManager_IsBlock(c.pointer), c.expected) << c.name;

    std::free(foreignHeap);
    for (void* p : {pooled, heap, alignedHeap, alignedPooled}) MemoryManager_Free(p);
}

TEST_F(MemoryManagerTest, FreeOfAForeignPointerGoesToTheCHeapUncounted) {
    // Comes straight from the C library, so the manager has never counted it. Free takes over the
    // pointer, and subtracting it from the counters would push them below their true value.
    void* foreign = std::malloc(100);
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    MemoryManager_Free(foreign);
    const MemoryManagerCounters after = MemoryManager_GetCounters();
    EXPECT_EQ(after.heapBytes, before.heapBytes);
    EXPECT_EQ(after.heapBlocks, before.heapBlocks);
}

TEST_F(MemoryManagerTest, PeakIsNeverLowered) {
    // 64 MiB is far above what the other tests hold at once, which makes it likely that this block
    // sets a new peak.
    constexpr size_t kBig = size_t(64) << 20;
    void* big = Alloc(kBig);
    ASSERT_NE(big, nullptr);
    const MemoryManagerCounters during = MemoryManager_GetCounters();
    // Only a lower bound, since an earlier moment in the process may have reached a higher peak.
    EXPECT_GE(during.peakBytes, during.heapBytes);
    MemoryManager_Free(big);
    const MemoryManagerCounters after = MemoryManager_GetCounters();
    EXPECT_EQ(after.heapBytes, during.heapBytes - int64_t(kBig));
    EXPECT_EQ(after.peakBytes, during.peakBytes);
    int64_t peak = 0;
    // Null is passed for the figures that are not wanted.
    MemoryManager_GetMemoryInfo(nullptr, nullptr, &peak);
    EXPECT_EQ(peak, during.peakBytes);
}

// ---- Aligned blocks ---------------------------------------------------------------------------

TEST_F(MemoryManagerTest, AlignedAllocationsAreAlignedClearedAndFreeable) {
    // What decides between pool and heap is the size plus alignment minus 1: 100 at 64 needs 163
    // and fits a 256-byte element, while 300 at 256 needs 555 and goes to the heap although 300
    // alone would not. An alignment of 0 is treated as 1.
    const struct {
        size_t size;
        size_t alignment;
    } kCases[] = {
        {1, 1},     {1, 8},      {10, 16},    {100, 64},   {300, 256},  {600, 64},
        {1000, 4096}, {16384, 1}, {16000, 128}, {5000, 256}, {3, 0},     {70000, 65536},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes at " << c.alignment);
        const MemoryManagerCounters before = MemoryManager_GetCounters();
        const size_t alignment = c.alignment ? c.alignment : 1;
        // Leave dirty memory where the block is likely to come from.
        void* dirty = Alloc(c.size + alignment - 1);
        // Dirties the padded size, so that the bytes are non-zero wherever the aligned start falls
        // within a reused block.
        std::memset(dirty, 0xA5, c.size + alignment - 1);
        MemoryManager_Free(dirty);

        void* p = MemoryManager_AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(AllBytesAre(p, c.size, 0));
        std::memset(p, 0x11, c.size);
        EXPECT_EQ(MemoryManager_IsBlock(p), MemoryManager_PoolIndexForSize(c.size + alignment - 1) < 0);
        MemoryManager_Free(p);
        const MemoryManagerCounters after = MemoryManager_GetCounters();
        // Both counters must return to their start, so the free has to give back the padding as
        // well as the requested bytes.
        EXPECT_EQ(after.heapBytes, before.heapBytes);
        EXPECT_EQ(after.heapBlocks, before.heapBlocks);
    }
}

// 24 and 100 are even but still not powers of two, so a test for divisibility by a small number
// would not be enough to refuse them.
TEST_F(MemoryManagerTest, AlignmentThatIsNotAPowerOfTwoIsRefused) {
    for (size_t alignment : {size_t(3), size_t(24), size_t(100)})
        EXPECT_EQ(MemoryManager_AllocAligned(10, alignment, __FILE__, __LINE__, false), nullptr) << alignment;
}

// ---- Fixed-tag entry points -------------------------------------------------------------------

TEST_F(MemoryManagerTest, CLibraryStandIns) {
    auto* zeroed = static_cast<unsigned char*>(MemoryManager_Calloc(10, 70));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(AllBytesAre(zeroed, 700, 0));
    EXPECT_TRUE(MemoryManager_IsBlock(zeroed));
    // The product does not fit in size_t, and the call must give null instead of a block of the
    // wrapped size.
    EXPECT_EQ(MemoryManager_Calloc(SIZE_MAX / 2, 3), nullptr) << "count x size overflows";

    void* grown = MemoryManager_ReallocUntagged(zeroed, 1400);
    // Covers two rules at once: the first 700 bytes are zero because they were copied, the other
    // 700 because the grown part is cleared.
    EXPECT_TRUE(AllBytesAre(grown, 1400, 0));
    MemoryManager_Free(grown);

    void* plain = MemoryManager_Malloc(24);
    EXPECT_NE(plain, nullptr);
    MemoryManager_Free(plain);

    // The copy belongs to the caller and goes back through MemoryManager_Free. A null string gives
    // null and needs no free.
    char* copy = MemoryManager_StrDup("potion");
    EXPECT_STREQ(copy, "potion");
    MemoryManager_Free(copy);
    EXPECT_EQ(MemoryManager_StrDup(nullptr), nullptr);
}

// ---- Global operators -------------------------------------------------------------------------

struct alignas(128) Aligned128 {
    // The alignment rounds the struct up from 200 to 256 bytes. It also exceeds the usual default
    // alignment of new, so the new expression picks the operators that take an alignment.
    char bytes[200];
};

TEST_F(MemoryManagerTest, GlobalOperatorsUseTheManager) {
    const int intPool = MemoryManager_PoolIndexForSize(sizeof(int));
    const int32_t before = InUse(intPool);
    int* number = new int(5);
    EXPECT_EQ(InUse(intPool), before + 1);
    EXPECT_FALSE(MemoryManager_IsBlock(number));
    delete number;
    EXPECT_EQ(InUse(intPool), before);

    // 600 bytes is over the largest small size, so the array form shows up as a heap block where
    // the int above was a pool element.
    char* text = new char[600];
    EXPECT_TRUE(MemoryManager_IsBlock(text));
    delete[] text;

    auto* aligned = new Aligned128;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 128, 0u);
    delete aligned;

    auto* raw = static_cast<unsigned char*>(::operator new(300));
    EXPECT_TRUE(AllBytesAre(raw, 300, 0)) << "new gives cleared memory";
    ::operator delete(raw);

    char* empty = new char[0];
    EXPECT_NE(empty, nullptr) << "new of 0 bytes still gives a distinct pointer";
    delete[] empty;

    // 40 characters do not fit the usual in-object string buffers, so each string brings its own
    // allocation through the global operators, and all are freed as the vector goes.
    std::vector<std::string> strings(100, std::string(40, 'p'));
    EXPECT_EQ(strings[99][39], 'p');
}

TEST_F(MemoryManagerTest, NewThatFailsThrowsAndNothrowNewGivesNull) {
    // Volatile keeps the size from being a compile-time constant, so the compiler can neither
    // reject the array as too large nor decide the outcome by itself.
    volatile size_t huge = kHugeSize;
    EXPECT_THROW((void)new char[huge], std::bad_alloc);
    EXPECT_EQ(new (std::nothrow) char[huge], nullptr);
    EXPECT_EQ(::operator new(huge, std::align_val_t(64), std::nothrow), nullptr);
}

// ---- Allocation failure -----------------------------------------------------------------------

std::string g_handlerText;
// A global, because the handler is a plain function pointer with no context argument. It is not
// atomic: tests reset it before use and read it only after the thread that raised the failure has
// been joined.
int g_handlerCalls = 0;

// Copies the text, so the tests do not depend on the pointer staying valid after the handler
// returns.
void RecordingHandler(const char* text) {
    g_handlerText = text;
    ++g_handlerCalls;
}

// Runs inside the failing allocation and succeeds only if a different thread can use the manager
// in full at that moment.
void AllocatingHandler(const char* text) {
    RecordingHandler(text);
    RunOnOtherThreadOrDie(UseManagerFully);
}

// A type of its own, so that a test can tell the handler's exception from the std::bad_alloc that
// new throws.
struct OutOfMemory : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void ThrowingHandler(const char* text) { throw OutOfMemory(text); }

// Without a handler the usage figures are not printed either, so the console must stay empty.
TEST_F(MemoryManagerTest, FailureWithoutAHandlerGivesNullQuietly) {
    CapturingConsole console;
    ReleaseConsoleSwap swap(&console);
    FailureHandlerSwap handler(nullptr);
    EXPECT_EQ(Alloc(kHugeSize), nullptr);
    EXPECT_EQ(console.text, "");
}

TEST_F(MemoryManagerTest, FailureReportsUsageAndTheRequestToTheHandler) {
    CapturingConsole console;
    ReleaseConsoleSwap swap(&console);
    FailureHandlerSwap handler(RecordingHandler);
    g_handlerCalls = 0;
    EXPECT_EQ(Alloc(kHugeSize), nullptr);
    EXPECT_EQ(g_handlerCalls, 1);
    // The number is kHugeSize written out, 2 to the power of 40, and the text ends with a line
    // break.
    EXPECT_EQ(g_handlerText, "Memory allocation failed: Attempting to allocate 1099511627776 bytes\n");
    EXPECT_NE(console.text.find("Total memory used = "), std::string::npos) << console.text;
    EXPECT_NE(console.text.find("Peak memory used = "), std::string::npos) << console.text;

    // Reset before each kind of request, so that a count of 1 or 0 belongs to that request alone.
    g_handlerCalls = 0;
    void* p = Alloc(64);
    EXPECT_EQ(MemoryManager_Realloc(p, kHugeSize, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(g_handlerCalls, 1) << "a failed realloc reports too";
    MemoryManager_Free(p);

    g_handlerCalls = 0;
    EXPECT_EQ(MemoryManager_AllocAligned(kHugeSize, 64, __FILE__, __LINE__, false), nullptr);
    EXPECT_EQ(g_handlerCalls, 0) << "aligned allocation does not report";
}

TEST_F(MemoryManagerTest, TheHandlerRunsWithNoMemoryLockHeldOnAnyThread) {
    CapturingConsole console;
    ReleaseConsoleSwap swap(&console);
    FailureHandlerSwap handler(AllocatingHandler);
    g_handlerCalls = 0;
    // The failure is raised on a worker thread; the handler there needs a third thread to use the
    // manager, which it cannot while the worker holds any of the manager's locks.
    std::thread worker([] {
        EXPECT_EQ(Alloc(kHugeSize), nullptr);
        void* p = Alloc(200);
        EXPECT_EQ(MemoryManager_Realloc(p, kHugeSize, __FILE__, __LINE__), nullptr);
        MemoryManager_Free(p);
    });
    worker.join();
    // One call from the failed allocation and one from the failed resize. The join above makes the
    // worker's writes to the plain counter visible here.
    EXPECT_EQ(g_handlerCalls, 2);
}

TEST_F(MemoryManagerTest, AHandlerThatThrowsLeavesNoLockHeld) {
    CapturingConsole console;
    ReleaseConsoleSwap swap(&console);
    FailureHandlerSwap handler(ThrowingHandler);
    EXPECT_THROW(Alloc(kHugeSize), OutOfMemory);
    // This allocation must work after the exception has passed through the manager, and the failed
    // resize must leave p valid so that it can be freed.
    void* p = Alloc(300);
    EXPECT_THROW(MemoryManager_Realloc(p, kHugeSize, __FILE__, __LINE__), OutOfMemory);
    MemoryManager_Free(p);
    volatile size_t huge = kHugeSize;
    EXPECT_EQ(new (std::nothrow) char[huge], nullptr) << "nothrow new swallows the handler's exception";
    // Tried from another thread on purpose: if a lock were recursive, the thread that still held
    // it could go on allocating without noticing.
    RunOnOtherThreadOrDie(UseManagerFully);
}

// ---- Usage figures ----------------------------------------------------------------------------

TEST_F(MemoryManagerTest, BucketFreeBytesSumsThePools) {
    int64_t expected = 0;
    for (int i = 0; i < kMemoryManagerPoolCount; ++i) {
        const MemoryManagerPoolInfo info = PoolInfo(i);
        expected += int64_t(info.freeElements) * info.elementSize;
    }
    // Whatever exceeds the sum over the built-in pools comes from pools that other tests
    // registered. It is kept as an offset, so the test passes in any order.
    const int64_t registered = MemoryManager_BucketFreeBytes() - expected;
    EXPECT_GE(registered, 0) << "pools registered by other tests add, never subtract";
    void* p = Alloc(100);
    // 100 bytes take a 128-byte element, so the free bytes drop by 128 and not by 100. This relies
    // on a free element being there, since a new page would raise the figure instead.
    EXPECT_EQ(MemoryManager_BucketFreeBytes(), expected + registered - 128);
    MemoryManager_Free(p);
}

TEST_F(MemoryManagerTest, RegisteredFlagZeroPoolsCountAsFree) {
    // Static because the manager keeps using a registered pool after the test returns. The flag
    // below makes sure it is initialised and registered once, even if the test is repeated in one
    // process.
    static CBucket<256, 8192, 0> stacks;
    static bool registered = [] {
        stacks.Init();
        return MemoryManager_RegisterBucket(&stacks);
    }();
    ASSERT_TRUE(registered);
    const int64_t before = MemoryManager_BucketFreeBytes();
    void* element = stacks.Alloc(false);
    ASSERT_NE(element, nullptr);
    const int64_t after = MemoryManager_BucketFreeBytes();
    // The first element of a new page adds its other 30; any later one takes one away.
    EXPECT_TRUE(after == before + 30 * 256 || after == before - 256) << before << " -> " << after;
    EXPECT_TRUE(stacks.Free(element));
}

int64_t FourKiB() { return 4096; }

TEST_F(MemoryManagerTest, MemoryInfoAddsTheValuePoolAndKeepsThePeak) {
    MemoryManager_SetValuePoolFreeBytesHook(FourKiB);
    int64_t used = 0, free = 0, peak = 0;
    MemoryManager_GetMemoryInfo(&used, &free, &peak);
    // Removed as soon as the figures are read, so that later calls see no value pool.
    MemoryManager_SetValuePoolFreeBytesHook(nullptr);
    // The hook's 4096 bytes come on top of the free bytes of the pools, which BucketFreeBytes
    // reports without them.
    EXPECT_EQ(free, MemoryManager_BucketFreeBytes() + 4096);
    EXPECT_GT(used, 0);
    EXPECT_EQ(peak, MemoryManager_GetCounters().peakBytes);

    MemoryManager_GetMemoryInfo(nullptr, &free, nullptr);
    EXPECT_EQ(free, MemoryManager_BucketFreeBytes()) << "no value pool yet: its share is 0";
}

TEST_F(MemoryManagerTest, DumpUsageNamesEachFigure) {
    CapturingConsole console;
    ReleaseConsoleSwap swap(&console);
    std::vector<std::pair<std::string, int64_t>> figures;
    // The context pointer carries the vector, since a lambda turned into a plain function pointer
    // cannot capture it.
    auto collect = [](void* context, const char* name, int64_t value) {
        // Allocating here is allowed: no lock of the manager is held.
        static_cast<std::vector<std::pair<std::string, int64_t>>*>(context)->emplace_back(name, value);
    };

    MemoryManager_DumpUsage(collect, &figures, true);
    EXPECT_EQ(console.text, "") << "quiet writes nothing";
    // Has to be an ASSERT, because the lines below index three entries.
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0].first, "totalUsed");
    EXPECT_EQ(figures[1].first, "free");
    EXPECT_EQ(figures[2].first, "peakUsage");
    EXPECT_EQ(figures[2].second, MemoryManager_GetCounters().peakBytes);

    MemoryManager_DumpUsage(nullptr, nullptr, false);
    // The leading anchor pins the match to the start of the output. The line shows the same figure
    // in decimal, in hexadecimal and in megabytes with two decimals.
    EXPECT_TRUE(testing::internal::RE::PartialMatch(
        console.text, "^Total memory used = [0-9]+ \\(0x[0-9a-f]+\\) bytes [0-9]+\\.[0-9][0-9]MB\n"))
        << console.text;
    EXPECT_NE(console.text.find("\nFree memory = "), std::string::npos) << console.text;
    EXPECT_NE(console.text.find("\nPeak memory used = "), std::string::npos) << console.text;
}

// The call takes a format and arguments but must neither print nor leave a heap block behind.
TEST_F(MemoryManagerTest, LogEventHasNoEffect) {
    CapturingConsole console;
    ReleaseConsoleSwap swap(&console);
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    MemoryManager_LogEvent("SwitchRoom to %s", "rm_title");
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(MemoryManager_GetCounters().heapBlocks, before.heapBlocks);
}

// ---- Pools used by their owners (flag 0) ------------------------------------------------------

TEST(Bucket, OwnerPoolHandsOutAlignedElementsOfItsPages) {
    CBucket<32768, 1 << 20, 0> stacks;
    stacks.Init();
    EXPECT_EQ(stacks.GetElementSize(), 32768u);
    EXPECT_EQ(stacks.ElementsPerPage(), 31u);
    // The extra parentheses keep the commas between the template arguments from being read as
    // separate macro arguments. 1 MiB / 16 = 65536, less one.
    EXPECT_EQ((CBucket<16, 1 << 20, 0>().ElementsPerPage()), 65535u);

    void* element = stacks.Alloc(true);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(element) % 32768, 0u);
    EXPECT_TRUE(AllBytesAre(element, 32768, 0));
    EXPECT_TRUE(stacks.Contains(element));
    EXPECT_EQ(stacks.PageCount(), 1);
    EXPECT_EQ(stacks.ElementsInUse(), 1);
    EXPECT_EQ(stacks.FreeElements(), 30);
    EXPECT_EQ(stacks.FreeBytes(), 30 * 32768);
    EXPECT_FALSE(MemoryManager_IsBlock(element));

    EXPECT_TRUE(stacks.Free(element));
    EXPECT_EQ(stacks.ElementsInUse(), 0);
    EXPECT_EQ(stacks.FreeElements(), 31);
    // The check walks the free elements and returns how many it found, so it must agree with the
    // count kept by the pool.
    EXPECT_EQ(stacks.CheckFreeList(), 31);
}

TEST(Bucket, OwnerPoolRefusesAnElementThatIsNotItsOwn) {
    CBucket<64, 4096, 0> pool;
    pool.Init();
    void* mine = pool.Alloc(false);
    // Aligned like a real element, so that the refusal has to come from the address not belonging
    // to the pool and not from a crooked pointer.
    alignas(64) char other[64] = {};
    EXPECT_FALSE(pool.Free(other));
    EXPECT_EQ(pool.ElementsInUse(), 1) << "a refused free changes nothing";
    EXPECT_TRUE(pool.Free(mine));
}

TEST(Bucket, NewPagesAreFilledWithX) {
    CBucket<64, 4096, 0> pool;
    pool.Init();
    auto* element = static_cast<unsigned char*>(pool.Alloc(false));
    // The first word is the free-list link; the rest is the page fill.
    EXPECT_TRUE(AllBytesAre(element + sizeof(void*), 64 - sizeof(void*), 'x'));
    std::vector<void*> all{element};
    // Starts at 1 because one element is already held. 4096 / 64 - 1 = 63 elements fill the first
    // page, and the 64th request brings the second.
    for (uint32_t i = 1; i < pool.ElementsPerPage(); ++i) all.push_back(pool.Alloc(false));
    EXPECT_EQ(pool.PageCount(), 1);
    all.push_back(pool.Alloc(false));
    EXPECT_EQ(pool.PageCount(), 2) << "an empty free list brings a new page";
    for (void* p : all) EXPECT_TRUE(pool.Free(p));
}

TEST(Bucket, BatchesComeBackWholeAndNewestFirst) {
    // Static: the pool keeps its stack of batches for the whole run.
    static CBucket<64, 4096, 0> pool;
    static const bool ready = (pool.Init(), true);
    (void)ready;
    // Taken as a baseline because the static pool keeps its state if the test is repeated.
    const int32_t usedBefore = pool.ElementsInUse();
    void* batch[8];
    ASSERT_EQ(pool.TakeFree(batch, 8), 8);
    EXPECT_EQ(pool.ElementsInUse(), usedBefore + 8);
    const int32_t freeTaken = pool.FreeElements();
    pool.PutFree(batch, 8);
    EXPECT_EQ(pool.ElementsInUse(), usedBefore);
    EXPECT_EQ(pool.FreeElements(), freeTaken + 8);
    EXPECT_EQ(pool.CheckFreeList(), pool.FreeElements()) << "stacked elements are checked like listed ones";

    void* again[5];
    ASSERT_EQ(pool.TakeFree(again, 5), 5);
    // The batch comes back from its end: again[0] is batch[7] and again[4] is batch[3]. That
    // leaves batch[0] to batch[2] waiting on the stack.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(again[i], batch[7 - i]) << "the newest given back goes first, at " << i;
    // A single allocation takes the free list first, then what waits on the stack.
    std::vector<void*> singles;
    // The free count is read once at the start and then counted down, since each allocation
    // changes it. Taking exactly that many must empty the pool without bringing a new page.
    for (int32_t i = pool.FreeElements(); i > 0; --i) singles.push_back(pool.Alloc(false));
    // batch[0] was still on the stack, so finding it exactly once shows that single allocations
    // reach stacked elements and hand none out twice.
    EXPECT_EQ(std::count(singles.begin(), singles.end(), batch[0]), 1);
    EXPECT_EQ(pool.FreeElements(), 0);
    for (void* p : singles) EXPECT_TRUE(pool.Free(p));
    pool.PutFree(again, 5);
    EXPECT_EQ(pool.ElementsInUse(), usedBefore);
    EXPECT_EQ(pool.CheckFreeList(), pool.FreeElements());
}

// Waits, sleeping, until the pool's next page is made ahead.
void WaitForPageMadeAhead(const CBucketBase& pool) {
    while (!PagePreparer_HasPage(&pool)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(Bucket, PagesMadeAheadJoinThePoolWhole) {
    // Lives to the end of the process, as a pool taken in must.
    static CBucket<64, 128 * 1024, 0> pool;
    static const bool ready = [] {
        pool.Init();
        // From here on pages for this pool can be made ahead of need, and the pool must not be
        // destroyed while that goes on.
        PagePreparer_Add(&pool);
        return true;
    }();
    (void)ready;
    constexpr int kPages = 6;
    const uint32_t perPage = pool.ElementsPerPage();
    // What an earlier run of this test left free goes first, so that each page below is adopted
    // when the pool runs out.
    std::vector<void*> all;
    for (int32_t i = pool.FreeElements(); i > 0; --i) all.push_back(pool.Alloc(false));
    const int32_t pagesBefore = pool.PageCount();
    for (int page = 0; page < kPages; ++page) {
        // Without this wait the pool could run out before the prepared page exists, and the test
        // would no longer show that page being adopted.
        WaitForPageMadeAhead(pool);
        char* previous = nullptr;
        for (uint32_t i = 0; i < perPage; ++i) {
            // The pool is empty at the start of each round, so the first of the 2047 allocations
            // (131072 / 64 - 1) takes in the page and the rest use it up.
            char* element = static_cast<char*>(pool.Alloc(false));
            ASSERT_NE(element, nullptr);
            EXPECT_GT(element, previous) << "a page's elements come in address order";
            previous = element;
            all.push_back(element);
        }
        EXPECT_EQ(pool.PageCount(), pagesBefore + page + 1) << "each run-out adopts exactly one page";
        EXPECT_EQ(pool.FreeElements(), 0);
    }
    WaitForPageMadeAhead(pool);  // nothing left in the making for later tests

    // A sorted copy puts equal pointers next to each other, so unique finds an element handed out
    // twice by two different pages as well.
    std::vector<void*> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "an element handed out twice";
    for (void* p : all) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
        EXPECT_TRUE(pool.Contains(p));
        // No one has written to these elements beyond the free-list link in the first word, so the
        // page fill must still be visible behind it, as in a page made on demand.
        EXPECT_TRUE(AllBytesAre(static_cast<char*>(p) + sizeof(void*), 64 - sizeof(void*), 'x'));
    }
    EXPECT_EQ(pool.ElementsInUse(), int32_t(all.size()));
    for (void* p : all) EXPECT_TRUE(pool.Free(p));
    EXPECT_EQ(pool.CheckFreeList(), int32_t(all.size()));
    EXPECT_EQ(pool.PageCount(), pagesBefore + kPages) << "a page made ahead is the pool's only once adopted";
}

// Meant for a child process only, as it leaves the global console pointing at a local object. The
// element is freed first so that its first word becomes the link, and only then is the link
// overwritten with an aligned address outside the pool for the check to run into.
void CorruptAFreeListAndCheckIt() {
    StderrConsole console;
    g_ReleaseConsole = &console;
    CBucket<64, 4096, 0> pool;
    pool.Init();
    void* first = pool.Alloc(false);
    alignas(64) static char outside[64];
    void* bogus = outside;
    pool.Free(first);
    std::memcpy(first, &bogus, sizeof bogus);  // a stray write over the free-list link
    pool.CheckFreeList();
}

TEST(BucketDeathTest, ACorruptFreeListStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CorruptAFreeListAndCheckIt(), "Memory pool corrupt");
}

// ---- Start-up and threads ---------------------------------------------------------------------

// Each runs in a fresh process (the threadsafe death-test style re-runs the program), where the
// manager's state is as at start-up.

TEST(MemoryManagerStartup, BeforeInitEveryAllocationIsAHeapBlock) {
    // Assertions inside the child would not reach the parent, so the results are folded into one
    // flag and passed on as the exit code. The 16-byte request made before Init must stay a heap
    // block for life: freed afterwards, it takes exactly one block and 16 bytes off the counters.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = true;
            void* early = MemoryManager_Alloc(16, __FILE__, __LINE__, false);
            ok &= MemoryManager_IsBlock(early);
            MemoryManagerPoolInfo info{};
            MemoryManager_GetPoolInfo(1, &info);
            ok &= info.pages == 0;
            ok &= MemoryManager_BucketFreeBytes() == 0;

            MemoryManager_Init();
            void* late = MemoryManager_Alloc(16, __FILE__, __LINE__, false);
            ok &= !MemoryManager_IsBlock(late);
            MemoryManager_GetPoolInfo(1, &info);
            ok &= info.pages == 1 && info.elementsInUse == 1;

            const MemoryManagerCounters before = MemoryManager_GetCounters();
            MemoryManager_Free(early);  // a heap block from before still goes back as one
            const MemoryManagerCounters after = MemoryManager_GetCounters();
            ok &= after.heapBlocks == before.heapBlocks - 1 && after.heapBytes == before.heapBytes - 16;
            MemoryManager_Free(late);
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryManagerStartup, ThreadsRacingToTheFirstPooledAllocation) {
    // Init alone brings no page, so the first pooled allocations of the eight threads compete to
    // fetch them. Doing this in a child ensures that no earlier test has already supplied the
    // pages.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            MemoryManager_Init();
            const MemoryManagerCounters before = MemoryManager_GetCounters();
            std::atomic<bool> go{false};
            std::thread threads[8];
            for (int t = 0; t < 8; ++t) {
                // Each thread spins until all have been created, so that their first allocations
                // fall as close together as possible.
                threads[t] = std::thread([&go, t] {
                    while (!go.load()) {
                    }
                    void* blocks[64];
                    // The sizes run through the powers of two from 1 to 512, shifted by the thread
                    // number so that threads meet in different pools at once. With 512 blocks in
                    // all, no pool needs a second page, the smallest page holding 4095 elements.
                    for (int i = 0; i < 64; ++i) blocks[i] = MemoryManager_Alloc(size_t(1) << ((i + t) % 10), "", 0, false);
                    for (void* block : blocks) MemoryManager_Free(block);
                });
            }
            go = true;
            for (std::thread& thread : threads) thread.join();
            const MemoryManagerCounters after = MemoryManager_GetCounters();
            bool ok = true;
            int64_t pageBytes = 0;
            int32_t pages = 0;
            for (int i = 0; i < kMemoryManagerPoolCount; ++i) {
                MemoryManagerPoolInfo info{};
                MemoryManager_GetPoolInfo(i, &info);
                ok &= info.elementsInUse == 0;
                ok &= info.pages <= 1;  // one page each, however many threads raced for it
                pages += info.pages;
                // Adds up what the pages must have cost the heap, for example 131072 + 8 + 16 =
                // 131096 bytes for the 8-byte pool. A page fetched by a losing thread and dropped
                // would show as a difference from the counters.
                pageBytes += int64_t(info.pages) * (info.pageSize + info.elementSize + 16);
            }
            ok &= after.heapBlocks - before.heapBlocks == pages;
            ok &= after.heapBytes - before.heapBytes == pageBytes;
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(MemoryManagerTest, ThePageTableGrowsWhileOtherThreadsFree) {
    const int big = MemoryManager_PoolIndexForSize(16384);
    const int32_t pagesBefore = PoolInfo(big).pages;
    constexpr int kNewPages = 60;  // several growths of the page table past its first 16 entries
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};

    std::vector<void*> bigElements;
    {
        // Readers: every free of a pool element searches the page table.
        std::vector<std::thread> churners;
        for (int t = 0; t < 4; ++t) {
            // Each thread fills its elements with its own tag and checks them before freeing, so
            // an element given to two threads at once, or freed into the wrong pool, is likely to
            // show up as a foreign byte.
            churners.emplace_back([&, t] {
                const size_t size = size_t(8) << (t % 3);  // 8, 16 and 32-byte elements
                const auto tag = static_cast<unsigned char>(t + 1);
                while (!stop.load()) {
                    void* held[16];
                    for (void*& p : held) {
                        p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
                        std::memset(p, tag, size);
                    }
                    for (void* p : held) {
                        if (!AllBytesAre(p, size, tag)) failures.fetch_add(1);
                        MemoryManager_Free(p);
                    }
                }
            });
        }
        while (PoolInfo(big).pages < pagesBefore + kNewPages) bigElements.push_back(Alloc(16384));
        // Set only after all new pages exist, so the threads were allocating and freeing through
        // every growth of the table.
        stop = true;
        for (std::thread& thread : churners) thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // Read after the other threads have finished, so the difference below comes only from the
    // frees in this loop.
    const int32_t inUse = InUse(big);
    for (void* p : bigElements) {
        EXPECT_FALSE(MemoryManager_IsBlock(p));
        MemoryManager_Free(p);
    }
    EXPECT_EQ(InUse(big), inUse - int32_t(bigElements.size())) << "each element found its pool's page";
}

// Elements freed into a thread's own cache are counted free while that thread still runs, and an
// element freed on another thread than its own is counted free at once.
TEST_F(MemoryManagerTest, CountsStayExactWhileThreadsKeepFreedElements) {
    // The 512-byte pool: nothing the test's own threads and promises allocate is that large.
    const int index = MemoryManager_PoolIndexForSize(400);
    const MemoryManagerPoolInfo before = PoolInfo(index);
    void* kept[40];
    std::promise<void> counted;
    // Two signals keep the worker alive during the checks: ready says that its frees are done, and
    // this one holds it until the counts have been read. Letting it exit earlier would hide
    // elements still sitting in its cache.
    std::shared_future<void> release = counted.get_future().share();
    std::promise<void> ready;
    std::thread worker([&] {
        void* blocks[100];
        for (void*& block : blocks) block = Alloc(400);
        for (int i = 0; i < 60; ++i) MemoryManager_Free(blocks[i]);
        // The last 40 elements are handed to the main thread, which later frees them on a thread
        // that did not allocate them.
        std::copy(blocks + 60, blocks + 100, kept);
        ready.set_value();
        release.wait();
    });
    ready.get_future().wait();
    EXPECT_EQ(InUse(index), before.elementsInUse + 40);
    const MemoryManagerPoolInfo during = PoolInfo(index);
    // In use plus free may change only by whole pages, each adding 2 MiB / 512 - 1 = 4095
    // elements. An element lost in the worker's cache would break the sum.
    EXPECT_EQ(during.elementsInUse + during.freeElements, before.elementsInUse + before.freeElements +
                                                              (during.pages - before.pages) * (during.pageSize / 512 - 1));
    for (void* p : kept) MemoryManager_Free(p);
    EXPECT_EQ(InUse(index), before.elementsInUse);
    counted.set_value();
    worker.join();
    // Checked once more after the worker has ended, as whatever its cache still held must not be
    // counted a second time when the thread goes away.
    EXPECT_EQ(InUse(index), before.elementsInUse);
}

TEST_F(MemoryManagerTest, ManyThreadsAllocateFreeAndReallocWithoutLosingBytes) {
    constexpr int kThreads = 8;
    constexpr int kOperations = 20000;
    constexpr int kSlots = 64;
    // The list mixes exact element sizes, sizes in between and both neighbours of the heap limits,
    // so that resizes cross between pools and heap in both directions.
    const size_t kSizes[] = {1, 7, 8, 13, 16, 24, 32, 50, 64, 100, 128, 200, 256, 400, 512, 513, 2000, 16384, 16385, 40000};

    MemoryManagerPoolInfo poolsBefore[kMemoryManagerPoolCount];
    for (int i = 0; i < kMemoryManagerPoolCount; ++i) poolsBefore[i] = PoolInfo(i);
    const MemoryManagerCounters before = MemoryManager_GetCounters();
    std::atomic<int> failures{0};

    // Everything the test itself allocates is gone when this block ends.
    {
        // Remembers what a block should contain: size bytes of tag. An empty slot has a null
        // pointer and size 0, and passes every content check.
        struct Slot {
            unsigned char* p = nullptr;
            size_t size = 0;
            unsigned char tag = 0;
        };
        // Sized before the threads start, so that each worker writes only its own entry and no
        // lock is needed.
        std::vector<std::vector<Slot>> handOver(kThreads);
        std::atomic<bool> stop{false};

        auto check = [&](const Slot& s) {
            if (s.p && !AllBytesAre(s.p, s.size, s.tag)) failures.fetch_add(1);
        };
        auto work = [&](int t) {
            // A fixed seed for each thread gives the same sequence of operations on every run,
            // though not the same interleaving.
            std::mt19937 random(uint32_t(t) * 7919u + 1u);
            std::vector<Slot> slots(kSlots);
            for (int op = 0; op < kOperations; ++op) {
                Slot& s = slots[random() % kSlots];
                check(s);
                const size_t size = kSizes[random() % std::size(kSizes)];
                const unsigned char tag = static_cast<unsigned char>(random());
                switch (random() % 4) {
                case 0:
                case 1:
                    MemoryManager_Free(s.p);
                    s.p = static_cast<unsigned char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
                    break;
                case 2:
                    s.p = static_cast<unsigned char*>(MemoryManager_Realloc(s.p, size, __FILE__, __LINE__));
                    // Only the smaller of the two sizes is sure to hold the old bytes: going from
                    // 200 to 50 keeps 50, from 50 to 200 also 50. A slot that was empty has size
                    // 0, so nothing is compared.
                    if (s.p && !AllBytesAre(s.p, std::min(size, s.size), s.tag)) failures.fetch_add(1);
                    break;
                case 3:
                    MemoryManager_Free(s.p);
                    // The block stays in the slot, so a later round may resize or free it like any
                    // other, mixing aligned blocks into those paths.
                    s.p = static_cast<unsigned char*>(MemoryManager_AllocAligned(size, 64, __FILE__, __LINE__, false));
                    break;
                }
                if (!s.p) {
                    failures.fetch_add(1);
                    continue;
                }
                s.size = size;
                s.tag = tag;
                std::memset(s.p, tag, size);
            }
            // Moves the slots out of the thread with their blocks still allocated, for the second
            // round to free.
            handOver[t] = std::move(slots);
        };
        // Reads the figures over and over while the workers run; it sleeps between reads so that
        // on a loaded machine it takes no core from them.
        std::thread observer([&] {
            while (!stop.load()) {
                MemoryManager_DumpUsage(nullptr, nullptr, true);
                MemoryManager_GetCounters();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back(work, t);
        for (std::thread& thread : threads) thread.join();
        // The joined threads are dropped so that the vector can be filled again for the freeing
        // round.
        threads.clear();
        // Each thread frees what another one allocated.
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Thread 0 takes the list of thread 1, and thread 7 wraps round to that of thread
                // 0, so each list is freed exactly once and never by its maker.
                for (Slot& s : handOver[(t + 1) % kThreads]) {
                    check(s);
                    MemoryManager_Free(s.p);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
        // Stopped only now, so the figures were being read during the freeing round too.
        stop = true;
        observer.join();
    }

    EXPECT_EQ(failures.load(), 0);
    const MemoryManagerCounters after = MemoryManager_GetCounters();
    int64_t newPageBytes = 0;
    int32_t newPages = 0;
    for (int i = 0; i < kMemoryManagerPoolCount; ++i) {
        const MemoryManagerPoolInfo info = PoolInfo(i);
        EXPECT_EQ(info.elementsInUse, poolsBefore[i].elementsInUse) << "pool " << info.elementSize;
        // Pools may have grown under load and never give pages back, so the growth is measured and
        // allowed for instead of expecting unchanged totals.
        const int32_t added = info.pages - poolsBefore[i].pages;
        newPages += added;
        newPageBytes += int64_t(added) * (info.pageSize + info.elementSize + 16);
    }
    // Apart from the new pages, nothing may remain: one block or one byte more would be a leak,
    // one less a double subtraction.
    EXPECT_EQ(after.heapBlocks, before.heapBlocks + newPages);
    EXPECT_EQ(after.heapBytes, before.heapBytes + newPageBytes);
    EXPECT_FALSE(MemoryManager_IsCorrupt());
}

}  // namespace
