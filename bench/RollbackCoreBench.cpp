// The rollback core's costs against plain baselines measured in the same run: the frame checksum
// of a 1 MiB state against the table CRC-32 of the same bytes, and a sync-test frame (save,
// checksum, reload, second run, save and compare) over a 64 KiB toy state against the toy frame
// alone.
#include "network/rollback/FrameChecksum.h"
#include "network/rollback/RollbackSession.h"
#include "network/rollback/SessionListener.h"
#include "runtime/containers/CRC32.h"

#include "BenchSupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A toy game of 64 KiB whose frame folds one input byte into every state byte.
class ToyState final : public SessionListener {
public:
    ToyState() : state(64 * 1024) {
        for (size_t i = 0; i < state.size(); ++i) state[i] = uint8_t(i * 13);
    }

    void Step() {
        uint8_t inputs[8] = {};
        int32_t flags = 0;
        session.SynchronizeInput(inputs, sizeof inputs, flags);
        const uint8_t input = inputs[0];
        for (uint8_t& byte : state) byte = uint8_t(byte * 5 + input);
        benchmark::DoNotOptimize(state.data());
    }

    void SyncTestFrame() {
        session.Idle();
        const uint8_t input = 3;
        session.AddLocalInput(0, &input, 1);
        Step();
        session.AdvanceFrame();
    }

    bool SaveGameState(uint8_t*& buffer, int32_t& length, int32_t*& ids, int32_t& idsLength) override {
        buffer = static_cast<uint8_t*>(std::malloc(state.size()));
        std::memcpy(buffer, state.data(), state.size());
        length = int32_t(state.size());
        ids = nullptr;
        idsLength = 0;
        return true;
    }
    bool CompressState(const void*, uint32_t, void*&, uint32_t&) override { return false; }
    bool LoadGameState(const uint8_t* buffer, int32_t length, const int32_t*, int32_t) override {
        std::memcpy(state.data(), buffer, size_t(length));
        return true;
    }
    bool DecompressState(const void*, uint32_t, void*&, uint32_t&) override { return false; }
    bool LogGameState(const char*, const uint8_t*, int32_t) override { return true; }
    bool DiffGameStates(const uint8_t*, int32_t, const uint8_t*, int32_t) override { return true; }
    void* AllocateBuffer(uint32_t size) override { return std::malloc(size); }
    void FreeBuffer(void* buffer) override { std::free(buffer); }
    bool AdvanceFrame() override {
        Step();
        session.AdvanceFrame();
        return true;
    }
    bool OnEvent(RollbackEvent*) override { return true; }
    bool PlayersReady() override { return true; }

    std::vector<uint8_t> state;
    RollbackSession session;
};

void BM_FrameChecksumOf1MiB(benchmark::State& state) {
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 9));
    auto checksum = [&] { benchmark::DoNotOptimize(Rollback_FrameChecksum(bytes.data(), int64_t(bytes.size()))); };
    auto crc = [&] { benchmark::DoNotOptimize(CRC32_Calculate(bytes.data(), int64_t(bytes.size()))); };
    for (auto _ : state) checksum();
    Bench_RatioCounter(state, "ratio_to_crc32", 200, checksum, crc);
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_FrameChecksumOf1MiB);

void BM_SyncTestFrameOf64KiB(benchmark::State& state) {
    ToyState game;
    game.session.StartSyncTest(&game, 2, 1, false, false);
    game.session.SetRandomInput(false);
    // The toy frame alone runs on a game of its own, so that the session's saved states stay those
    // of the game it checks.
    ToyState alone;
    auto frame = [&] { game.SyncTestFrame(); };
    auto toyFrame = [&] { alone.Step(); };
    for (auto _ : state) frame();
    Bench_RatioCounter(state, "ratio_to_toy_frame", 2000, frame, toyFrame);
}
BENCHMARK(BM_SyncTestFrameOf64KiB);

}  // namespace

BENCHMARK_MAIN();
