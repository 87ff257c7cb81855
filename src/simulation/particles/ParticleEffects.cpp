/*
 * Turns a request for a quick effect into particles on one of two shared systems. Effect_Create
 * first runs Effect_Init, which restores missing systems and types, then packs place, colour, size
 * and speed factor into a Shot and passes it to the function for the kind. That function rewrites
 * the settings of its particle types before it emits, because the speed factor can differ from one
 * call to the next. The system handles and type indices are shared static state, and the Forget
 * functions have to be called when the engine frees what they refer to.
 */
#include "simulation/particles/ParticleEffects.h"

#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "functions/Random.h"
#include "simulation/FrameClock.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleType.h"

#include <cmath>

namespace {

// The effect types, made in this order: explosion (main and second per size), ring, ellipse,
// firework (two, the second used), smoke, rising smoke, star, spark, flare, cloud (one per size),
// rain, snow.
enum EffectTypeBase : int32_t {
    // Each value is the first slot of its kind in s_types, and the size is added to it: a large
    // flare uses 26 + 2 = 28. Explosions take two slots per size, so the medium one uses 2 and 3.
    // Firework, rain and snow use one slot for all sizes.
    TYPES_EXPLOSION = 0,
    TYPES_RING = 6,
    TYPES_ELLIPSE = 9,
    TYPES_FIREWORK = 13,
    TYPES_SMOKE = 14,
    TYPES_SMOKE_UP = 17,
    TYPES_STAR = 20,
    TYPES_SPARK = 23,
    TYPES_FLARE = 26,
    TYPES_CLOUD = 29,
    TYPES_RAIN = 32,
    TYPES_SNOW = 33,
    TYPES_COUNT = 34,
};

// These indices mean something only while s_typesMade is true.
int32_t s_types[TYPES_COUNT];
bool s_typesMade = false;
int32_t s_below = -1;
int32_t s_above = -1;

// Where and in what colour one effect puts its particles.
struct Shot {
    int32_t system;
    float x, y;
    int32_t colour;
    int size;   // 0 small, 1 medium, 2 large
    double f;   // the speed factor
};

// Steps rounded to the nearest integer (ties to even), within the int32 range.
int32_t Steps(double steps) {
    const double rounded = std::nearbyint(steps);
    // Written as a negated test so that NaN gives 0 as well as negative numbers.
    if (!(rounded >= 0.0)) return 0;
    // Converting a double beyond the int32 range is undefined in C++, so large values stop at
    // INT32_MAX.
    return rounded >= 2147483647.0 ? INT32_MAX : int32_t(rounded);
}

// Lives are divided by the factor while speeds are multiplied by it. With f = 0.5, a life of 10 to
// 15 steps becomes 20 to 30.
void SetLife(int32_t type, double min, double max, double f) {
    ParticleType_SetLife(type, Steps(min / f), Steps(max / f));
}

void Emit(const Shot& shot, int32_t type, int32_t number) {
    ParticleSystem_CreateParticlesColour(shot.system, shot.x, shot.y, type, shot.colour, number);
}

float Scaled(double value, double f) { return float(value * f); }

void Explosion(const Shot& s) {
    static constexpr float kSize[] = {0.1f, 0.3f, 0.4f};
    static constexpr double kMainGrow[] = {0.05, 0.1, 0.2}, kSecondGrow[] = {0.1, 0.2, 0.4};
    static constexpr double kSpeed[] = {2, 4, 7}, kSlow[] = {-0.1, -0.18, -0.2};
    static constexpr double kLifeMin[] = {10, 12, 15}, kLifeMax[] = {15, 17, 20};
    // Main is a burst of 20 particles that fly outwards and slow down; second is a single particle
    // that grows twice as fast and is given no speed.
    const int32_t main = s_types[TYPES_EXPLOSION + 2 * s.size], second = s_types[TYPES_EXPLOSION + 2 * s.size + 1];
    ParticleType_SetShape(main, 10);
    ParticleType_SetSize(main, kSize[s.size], kSize[s.size], Scaled(kMainGrow[s.size], s.f), 0);
    ParticleType_SetOrientation(main, 0, 360, 0, 0, false);
    ParticleType_SetDirection(main, 0, 360, 0, 0);
    const float speed = Scaled(kSpeed[s.size], s.f);
    ParticleType_SetSpeed(main, speed, speed, Scaled(kSlow[s.size], s.f), 0);
    ParticleType_SetAlpha2(main, 0.6f, 0);
    SetLife(main, kLifeMin[s.size], kLifeMax[s.size], s.f);
    ParticleType_SetShape(second, 10);
    ParticleType_SetSize(second, kSize[s.size], kSize[s.size], Scaled(kSecondGrow[s.size], s.f), 0);
    ParticleType_SetOrientation(second, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(second, 0.8f, 0);
    SetLife(second, kLifeMax[s.size], kLifeMax[s.size], s.f);
    Emit(s, main, 20);
    // Uses colour 0 in place of the shot's colour, so it cannot go through Emit.
    ParticleSystem_CreateParticlesColour(s.system, s.x, s.y, second, 0, 1);
}

// Ring and ellipse: one particle that grows from nothing and fades.
void Ring(const Shot& s, bool ellipse) {
    static constexpr double kRingGrow[] = {0.15, 0.25, 0.4}, kEllipseGrow[] = {0.2, 0.35, 0.6};
    static constexpr double kLifeMin[] = {10, 13, 18}, kLifeMax[] = {12, 15, 20};
    const int32_t type = s_types[(ellipse ? TYPES_ELLIPSE : TYPES_RING) + s.size];
    ParticleType_SetShape(type, 6);
    ParticleType_SetAlpha2(type, 1, 0);
    // Growth times life stays the same at any factor. A medium ring at f = 1 grows 0.25 a step for
    // at least 13 steps and reaches 3.25; at f = 0.5 it grows 0.125 for 26 steps and reaches 3.25
    // too.
    ParticleType_SetSize(type, 0, 0, Scaled((ellipse ? kEllipseGrow : kRingGrow)[s.size], s.f), 0);
    if (ellipse) ParticleType_SetScale(type, 1, 0.5f);
    SetLife(type, kLifeMin[s.size], kLifeMax[s.size], s.f);
    Emit(s, type, 1);
}

void Firework(const Shot& s) {
    static constexpr double kSpeedMax[] = {3, 6, 8}, kGravity[] = {0.1, 0.15, 0.17};
    static constexpr double kLifeMin[] = {15, 20, 30}, kLifeMax[] = {25, 30, 40};
    static constexpr int32_t kCount[] = {75, 150, 250};
    // All three sizes share this type, so each call has to set everything that depends on the
    // size.
    const int32_t type = s_types[TYPES_FIREWORK];
    ParticleType_SetShape(type, 8);
    ParticleType_SetSize(type, 0.1f, 0.2f, 0, 0);
    ParticleType_SetSpeed(type, Scaled(0.5, s.f), Scaled(kSpeedMax[s.size], s.f), 0, 0);
    ParticleType_SetDirection(type, 0, 360, 0, 0);
    ParticleType_SetAlpha2(type, 1, 0.4f);
    SetLife(type, kLifeMin[s.size], kLifeMax[s.size], s.f);
    ParticleType_SetGravity(type, Scaled(kGravity[s.size], s.f), 270);
    Emit(s, type, kCount[s.size]);
}

// Smoke, standing or rising: puffs one at a time, scattered over a square around the point.
void Smoke(const Shot& s, bool rising) {
    static constexpr float kSizeMin[] = {0.2f, 0.4f, 0.4f}, kSizeMax[] = {0.4f, 0.7f, 1.0f};
    static constexpr double kLife[] = {25, 30, 50}, kRiseMin[] = {3, 5, 6}, kRiseMax[] = {4, 6, 7};
    static constexpr int32_t kCount[] = {6, 11, 16}, kRadius[] = {5, 15, 30};
    const int32_t type = s_types[(rising ? TYPES_SMOKE_UP : TYPES_SMOKE) + s.size];
    ParticleType_SetShape(type, 10);
    ParticleType_SetSize(type, kSizeMin[s.size], kSizeMax[s.size], Scaled(-0.01, s.f), 0);
    ParticleType_SetAlpha2(type, 0.4f, 0);
    SetLife(type, kLife[s.size], kLife[s.size], s.f);
    if (rising) {
        ParticleType_SetSpeed(type, Scaled(kRiseMin[s.size], s.f), Scaled(kRiseMax[s.size], s.f), 0, 0);
        ParticleType_SetDirection(type, 90, 90, 0, 0);
    }
    const int32_t r = kRadius[s.size];
    for (int32_t i = 0; i < kCount[s.size]; ++i) {
        // dy is drawn before dx. Swapping them would change the picture that a given random seed
        // produces.
        const float dy = float(Random_IntBelow(2 * r)), dx = float(Random_IntBelow(2 * r));
        ParticleSystem_CreateParticlesColour(s.system, s.x - float(r) + dx, s.y - float(r) + dy, type, s.colour, 1);
    }
}

// Star, spark and flare: one shrinking particle in a random orientation.
void Star(const Shot& s, int32_t base, int32_t shape) {
    static constexpr float kSize[] = {0.4f, 0.75f, 1.2f};
    // Shrink times life equals the starting size, so the particle reaches nothing as it dies: 0.02
    // * 20 = 0.4, 0.03 * 25 = 0.75 and 0.04 * 30 = 1.2. Change these numbers together.
    static constexpr double kShrink[] = {-0.02, -0.03, -0.04}, kLife[] = {20, 25, 30};
    const int32_t type = s_types[base + s.size];
    ParticleType_SetShape(type, shape);
    ParticleType_SetSize(type, kSize[s.size], kSize[s.size], Scaled(kShrink[s.size], s.f), 0);
    ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
    SetLife(type, kLife[s.size], kLife[s.size], s.f);
    Emit(s, type, 1);
}

void Cloud(const Shot& s) {
    static constexpr float kSize[] = {2, 4, 8};
    const int32_t type = s_types[TYPES_CLOUD + s.size];
    ParticleType_SetShape(type, 10);
    ParticleType_SetSize(type, kSize[s.size], kSize[s.size], 0, 0);
    ParticleType_SetScale(type, 1, 0.5f);
    // Fades in from nothing to 0.3 and out again. The cloud neither moves nor grows, so its life
    // is all that the speed factor changes.
    ParticleType_SetAlpha3(type, 0, 0.3f, 0);
    SetLife(type, 100, 100, s.f);
    Emit(s, type, 1);
}

// Rain and snow fall over the whole room from just above it, whatever the point.
void Weather(const Shot& s, bool snow) {
    static constexpr int32_t kRainCount[] = {2, 5, 9}, kSnowCount[] = {1, 3, 7};
    // Without a current room there is no width or height to cover, so nothing is emitted.
    if (!Run_Room) return;
    const double width = Run_Room->width, height = Run_Room->height;
    const int32_t type = s_types[snow ? TYPES_SNOW : TYPES_RAIN];
    if (snow) {
        ParticleType_SetShape(type, 13);
        ParticleType_SetSize(type, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(type, 0.6f);
        ParticleType_SetOrientation(type, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(type, Scaled(2.5, s.f), Scaled(3, s.f), 0, 0);
        ParticleType_SetDirection(type, 240, 300, 0, 20);
    } else {
        ParticleType_SetShape(type, 3);
        ParticleType_SetSize(type, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(type, 0, 0, 0, 0, true);
        const float speed = Scaled(7, s.f);
        ParticleType_SetSpeed(type, speed, speed, 0, 0);
        ParticleType_SetDirection(type, 260, 260, 0, 0);
        ParticleType_SetAlpha1(type, 0.4f);
    }
    // The life follows the room's height so that particles get past the bottom. In a room 1000
    // high at f = 1, rain lives 200 steps at speed 7 and travels 1400.
    const double life = height * (snow ? 0.5 : 0.2);
    SetLife(type, life, life, s.f);
    const int32_t count = (snow ? kSnowCount : kRainCount)[s.size];
    for (int32_t i = 0; i < count; ++i) {
        // The range is a fifth wider than the room, which lets rain leaning left at 260 degrees
        // still reach the right edge. Snow spreads both ways and starts 60 further left.
        const double x = width * 1.2 * Random_Real(1) - (snow ? 60 : 0);
        const double y = Random_Real(20) - 30;
        ParticleSystem_CreateParticlesColour(s.system, float(x), float(y), type, s.colour, 1);
    }
}

// A persistent system at the depth, made when it does not exist.
void EnsureSystem(int32_t* system, float depth) {
    // Covers both a handle of -1 and a system that was destroyed since the last effect.
    if (ParticleSystem_Exists(*system)) return;
    *system = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(*system, depth);
}

}  // namespace

void Effect_Init() {
    const bool layered = g_GameData.version2;
    // The layered model uses a much narrower span of depths than the older one. The larger depth
    // belongs to the system below.
    EnsureSystem(&s_below, layered ? 50.0f : 100000.0f);
    EnsureSystem(&s_above, layered ? -15000.0f : -100000.0f);
    // Systems are checked on every call, but types are made once until Effect_ForgetTypes clears
    // the flag.
    if (s_typesMade) return;
    for (int32_t& type : s_types) type = ParticleType_Create();
    s_typesMade = true;
}

double Effect_GetSpeedFactor() {
    double rate = 0;
    if (g_GameData.version2) {
        rate = std::trunc(GameSpeedClock.GetFPS());
    } else if (Run_Room) {
        rate = Run_Room->speed;
    } else {
        return 1.0;
    }
    const double counted = Run_FrameClock.fps;
    // Rates of 30 or less are left at factor 1; the negated tests also send NaN here.
    if (!(rate > 30.0) || !(counted > 30.0)) return 1.0;
    // While the game keeps up, the wanted rate decides: 60 wanted and 58 counted give 30 / 60 =
    // 0.5. When it falls behind by a fifth or more, the counted rate does: 60 wanted and 40
    // counted give 30 / 40 = 0.75.
    return rate / counted < 1.2 ? 30.0 / rate : 30.0 / counted;
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour) {
    Effect_Init();
    const int32_t system = below ? s_below : s_above;
    // Creating a system can fail and leave -1, so the handle is tested again after Effect_Init.
    if (!ParticleSystem_Exists(system)) return;
    const Shot shot{system, x, y, colour, size == 0 ? 0 : size == 2 ? 2 : 1, Effect_GetSpeedFactor()};
    switch (kind) {
        case EFFECT_EXPLOSION: return Explosion(shot);
        case EFFECT_RING: return Ring(shot, false);
        case EFFECT_ELLIPSE: return Ring(shot, true);
        case EFFECT_FIREWORK: return Firework(shot);
        case EFFECT_SMOKE: return Smoke(shot, false);
        case EFFECT_SMOKE_UP: return Smoke(shot, true);
        case EFFECT_STAR: return Star(shot, TYPES_STAR, 4);
        case EFFECT_SPARK: return Star(shot, TYPES_SPARK, 9);
        case EFFECT_FLARE: return Star(shot, TYPES_FLARE, 8);
        case EFFECT_CLOUD: return Cloud(shot);
        case EFFECT_RAIN: return Weather(shot, false);
        case EFFECT_SNOW: return Weather(shot, true);
        default: return;
    }
}

void Effect_Clear() {
    ParticleSystem_ClearParticles(s_below);
    ParticleSystem_ClearParticles(s_above);
}

int32_t Effect_SystemBelow() { return s_below; }
int32_t Effect_SystemAbove() { return s_above; }

void Effect_ForgetSystem(int32_t index) {
    // The handle is dropped by index, and the next Effect_Init makes a new system in its place.
    if (s_below == index) s_below = -1;
    if (s_above == index) s_above = -1;
}

// The old indices stay in s_types and are overwritten by the next Effect_Init. Calling this while
// the types still exist would leave them behind unused.
void Effect_ForgetTypes() { s_typesMade = false; }
