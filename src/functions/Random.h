#pragma once

#include <cstdint>

// The process's one pseudo-random generator (WELL512). Every random draw of the runner comes from
// here, so identical seeds and identical call sequences give identical games: replays, input
// playback and rollback all depend on that. Main thread only; no lock.

// The generator's complete state, also the record that rollback and input recording save.
struct RandomState {
    uint32_t words[16];
    uint32_t index;  // 0-15, the current word
    uint32_t seed;   // the last seed given to Random_SetSeed
};

// Records the seed and refills the state from it; returns the seed.
uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();

// Advances the generator one step and returns the new word.
uint32_t Random_Next();

// One draw scaled into [0, x) for positive x.
double Random_Real(double x);

// One draw modulo |n|. n = 0 still draws (so call sequences keep their length) and gives 0.
uint32_t Random_IntBelow(int32_t n);

// Two draws: a 63-bit value modulo |n|, carrying n's sign. n = 0 gives 0 after the two draws.
int64_t Random_Int64Below(int64_t n);

// An integer from 0 to n inclusive with n's sign (two draws); exact over the whole int64 range.
int64_t Random_IRandom(int64_t n);

// An integer from min(a, b) to max(a, b) inclusive (two draws); exact over the whole int64 range.
int64_t Random_IRandomRange(int64_t a, int64_t b);

// The index of the chosen one of n >= 1 arguments (one draw); -1 without a draw when n < 1.
int32_t Random_ChooseIndex(int32_t n);

// The seed that randomize derives from a clock reading t (timer count at timing start plus
// microseconds since then).
uint32_t Random_ClockSeed(int64_t t);

void Random_SaveState(RandomState* record);
void Random_RestoreState(const RandomState* record);

// While the rollback layer runs a game, seeding is reported as read-only (and still done).
bool Random_SeedLocked();
// Sets the lock and returns its previous value, for callers that put it back afterwards.
bool Random_SetSeedLocked(bool locked);

inline constexpr char kRandomSeedReadOnly[] = "The random number seed is set to be read-only";
