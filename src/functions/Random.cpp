#include "functions/Random.h"

#include <algorithm>
#include <cmath>

namespace {

// The seed fills each word with the high half of one step of a linear congruential generator, so
// every word starts in 0-65535.
constexpr RandomState SeededState(uint32_t seed) {
    RandomState state{};
    uint32_t x = seed;
    for (uint32_t& word : state.words) {
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    state.index = 0;
    state.seed = seed;
    return state;
}

// The process starts as if seeded with 0; being constant-initialised, it is ready before any
// static initialiser could draw.
constinit RandomState s_state = SeededState(0);
bool s_seedLocked = false;

uint64_t Magnitude(int64_t n) { return n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n); }

// Two draws, low word first, as a non-negative 63-bit value reduced modulo m; m = 0 stands for
// 2^64, wider than any 63-bit value.
uint64_t Draw63Below(uint64_t m) {
    uint64_t lo = Random_Next();
    uint64_t hi = Random_Next();
    uint64_t v = ((hi << 32) | lo) & 0x7FFFFFFFFFFFFFFFull;
    return m == 0 ? v : v % m;
}

int64_t WithSignOf(int64_t n, uint64_t magnitude) {
    return n < 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

}  // namespace

uint32_t Random_SetSeed(uint32_t seed) {
    s_state = SeededState(seed);
    return seed;
}

uint32_t Random_GetSeed() { return s_state.seed; }

uint32_t Random_Next() {
    uint32_t* w = s_state.words;
    uint32_t i = s_state.index;
    uint32_t a = w[i];
    uint32_t c = w[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    c = w[(i + 9) & 15];
    c ^= c >> 11;
    a = w[i] = b ^ c;
    uint32_t d = a ^ ((a << 5) & 0xDA442D24u);
    i = (i + 15) & 15;
    s_state.index = i;
    a = w[i];
    w[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
    return w[i];
}

double Random_Real(double x) { return Random_Next() * 0x1p-32 * x; }

uint32_t Random_IntBelow(int32_t n) {
    uint32_t draw = Random_Next();
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return m == 0 ? 0 : draw % m;
}

int64_t Random_Int64Below(int64_t n) {
    uint64_t m = Magnitude(n);
    uint64_t r = Draw63Below(m);
    return m == 0 ? 0 : WithSignOf(n, r);
}

int64_t Random_IRandom(int64_t n) {
    // |n| + 1 never wraps: |INT64_MIN| + 1 is 2^63 + 1.
    return WithSignOf(n, Draw63Below(Magnitude(n) + 1));
}

int64_t Random_IRandomRange(int64_t a, int64_t b) {
    int64_t lo = std::min(a, b);
    // The width is computed unsigned; the full int64 range wraps to 0, which Draw63Below takes as
    // 2^64. Adding the offset modulo 2^64 lands inside [lo, hi] either way.
    uint64_t width = static_cast<uint64_t>(std::max(a, b)) - static_cast<uint64_t>(lo);
    return static_cast<int64_t>(static_cast<uint64_t>(lo) + Draw63Below(width + 1));
}

int32_t Random_ChooseIndex(int32_t n) {
    if (n < 1) return -1;
    // The index passes through single precision, which can round it up to n; the limit below
    // keeps it inside the arguments.
    float k = static_cast<float>(Random_IntBelow(n));
    int64_t index = static_cast<int64_t>(std::floor(k));
    return static_cast<int32_t>(std::min<int64_t>(index, n - 1));
}

uint32_t Random_ClockSeed(int64_t t) {
    uint64_t u = static_cast<uint64_t>(t);
    uint32_t high = static_cast<uint32_t>(u >> 32);  // t >> 32, of which only the low 32 bits count
    uint32_t mixed = high + static_cast<uint32_t>(u);
    return mixed ^ (static_cast<uint32_t>(u >> 16) & 0xFFFFu) ^ (static_cast<uint32_t>(u) << 16);
}

void Random_SaveState(RandomState* record) { *record = s_state; }

void Random_RestoreState(const RandomState* record) {
    s_state = *record;
    // Records come back from recording files too; an index beyond the words would send every
    // later draw out of the state.
    s_state.index &= 15;
}

bool Random_SeedLocked() { return s_seedLocked; }

bool Random_SetSeedLocked(bool locked) {
    bool previous = s_seedLocked;
    s_seedLocked = locked;
    return previous;
}
