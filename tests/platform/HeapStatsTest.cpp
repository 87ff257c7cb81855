#include "platform/HeapStats.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizerHeap = true;
#else
constexpr bool kSanitizerHeap = false;
#endif

constexpr size_t kLargePage = 2 * 1024 * 1024;
constexpr size_t kArenaSpan = 64 * 1024 * 1024;

// The "VmFlags" line of the mapping that holds the address, from /proc/self/smaps; empty when no
// mapping holds it.
std::string MappingFlags(const void* address) {
    const uintptr_t wanted = reinterpret_cast<uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream header(line);
        if (header >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

bool HasFlag(const std::string& flags, const char* flag) { return flags.find(std::string(" ") + flag + " ") != std::string::npos; }

void CheckEndingLargePagesAhead() {
    // Fresh memory with room for a block and the advice past it. The advice never crosses into the
    // next 64 MiB (the span of a heap arena), so the block starts one: wherever the system places
    // the mapping, everything checked below lies inside the block's arena span.
    const size_t span = kArenaSpan + 24 * kLargePage;
    char* region = static_cast<char*>(mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(region, MAP_FAILED);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(region) + kArenaSpan - 1) & ~uintptr_t(kArenaSpan - 1);
    char* block = reinterpret_cast<char*>(aligned);
    char* past = block + 4 * kLargePage;  // untouched heap past the block

    ASSERT_TRUE(platform::HeapStats_PreferLargePagesAhead(block, 64 * 1024));
    EXPECT_TRUE(HasFlag(MappingFlags(block), "hg")) << MappingFlags(block);
    EXPECT_TRUE(HasFlag(MappingFlags(past), "hg")) << "the advice reaches past the block: " << MappingFlags(past);

    platform::HeapStats_EndLargePagesAhead();
    EXPECT_FALSE(HasFlag(MappingFlags(past), "hg")) << MappingFlags(past);
    EXPECT_TRUE(HasFlag(MappingFlags(past), "nh")) << MappingFlags(past);

    char* later = past + 4 * kLargePage;
    EXPECT_FALSE(platform::HeapStats_PreferLargePagesAhead(later, 64 * 1024));
    EXPECT_FALSE(HasFlag(MappingFlags(later + kLargePage), "hg")) << MappingFlags(later + kLargePage);
    // Touched memory is still advised behind, and only itself.
    platform::HeapStats_PreferLargePages(later, kLargePage);
    EXPECT_TRUE(HasFlag(MappingFlags(later), "hg")) << MappingFlags(later);
    EXPECT_FALSE(HasFlag(MappingFlags(later + kLargePage), "hg")) << MappingFlags(later + kLargePage);
    munmap(region, span);
}

// Memory advised for large pages ahead of its first touch faults a whole large page in when
// touched: fine while a game loads, milliseconds in a frame. Once frames run, what was advised
// ahead and is still untouched must take small pages, and no new advice reaches ahead. That end
// comes once in a process, so every run of the test checks it in a fresh process of its own.
TEST(HeapStats, EndingLargePagesAheadLeavesNoUntouchedMemoryAdvised) {
    if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's heap is left to its own page choices";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CheckEndingLargePagesAhead();
            std::fflush(stdout);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
