#pragma once

#include <cstdint>

// The quick effects: twelve ready-made kinds drawn on two shared persistent particle systems, one
// below and one above the game's layers, with particle types of their own. Main thread only.

enum EffectKind : int32_t {
    EFFECT_EXPLOSION = 0,
    EFFECT_RING = 1,
    EFFECT_ELLIPSE = 2,
    EFFECT_FIREWORK = 3,
    EFFECT_SMOKE = 4,
    EFFECT_SMOKE_UP = 5,
    EFFECT_STAR = 6,
    EFFECT_SPARK = 7,
    EFFECT_FLARE = 8,
    EFFECT_CLOUD = 9,
    EFFECT_RAIN = 10,
    EFFECT_SNOW = 11,
};

// Makes the two systems when they do not exist and the effect types when they were not made.
void Effect_Init();
// The factor that speeds and size changes are multiplied by, and lives divided by, so that the
// effects look alike at any frame rate.
double Effect_GetSpeedFactor();
// Size 0 small, 2 large, anything else medium; kinds outside 0-11 do nothing.
void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour);
// Removes every particle of both systems, keeping them and their types.
void Effect_Clear();
// The systems (-1 when not made yet).
int32_t Effect_SystemBelow();
int32_t Effect_SystemAbove();
// A destroyed system is no effect system any more, even when its slot is taken again.
void Effect_ForgetSystem(int32_t index);
// The effect types were freed with every other type: they are made again on the next effect.
void Effect_ForgetTypes();
