#pragma once

#include <cstdint>

// Particle types: how a particle looks and behaves over its life. Types live in one process-wide
// slot table; a destroyed type leaves its slot empty for the next creation (lowest first), so
// scripts that made their types in a fixed order see fixed indices. Main thread only.

// How a particle's colour is chosen.
enum ParticleColourMode : int32_t {
    PARTICLE_COLOUR_ONE = 0,    // c1, fixed
    PARTICLE_COLOUR_TWO = 1,    // c1 to c2 over the life
    PARTICLE_COLOUR_THREE = 2,  // c1 to c2 over the first half, c2 to c3 over the second
    PARTICLE_COLOUR_RGB = 3,    // red, green, blue each drawn in its range at birth
    PARTICLE_COLOUR_HSV = 4,    // hue, saturation, value each drawn in its range at birth
    PARTICLE_COLOUR_MIX = 5,    // a random mix of c1 and c2 at birth
};

struct CParticleType {
    int32_t sprite = -1;
    int32_t frame = 0;
    bool animate = true;
    bool stretch = false;
    bool random = false;
    int32_t shape = 0;
    float sizeMin = 1, sizeMax = 1, sizeIncr = 0, sizeWiggle = 0;
    float xscale = 1, yscale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float directionMin = 0, directionMax = 0, directionIncr = 0, directionWiggle = 0;
    float gravityAmount = 0, gravityDirection = 270;
    float orientationMin = 0, orientationMax = 0, orientationIncr = 0, orientationWiggle = 0;
    bool orientationRelative = false;
    int32_t colourMode = PARTICLE_COLOUR_ONE;
    int32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alphaStart = 1, alphaMiddle = 1, alphaEnd = 1;
    bool additive = false;
};

// The lowest empty slot (or a new one) holding a cleared type.
int32_t ParticleType_Create();
void ParticleType_Clear(int32_t index);
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
// Null for an index out of range or an empty slot.
CParticleType* ParticleType_Get(int32_t index);
// Frees every type and the table; the quick effects make their types again on their next use.
void ParticleType_FreeAll();
// Types that exist, and the slots of the table.
int32_t ParticleType_Count();
int32_t ParticleType_Slots();

// One setter per script function; each does nothing for a missing type and validates nothing.
void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetScale(int32_t index, float xscale, float yscale);
void ParticleType_SetLife(int32_t index, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle);
void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColour1(int32_t index, int32_t c1);
void ParticleType_SetColour2(int32_t index, int32_t c1, int32_t c2);
void ParticleType_SetColour3(int32_t index, int32_t c1, int32_t c2, int32_t c3);
void ParticleType_SetColourMix(int32_t index, int32_t c1, int32_t c2);
void ParticleType_SetColourRGB(int32_t index, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax);
void ParticleType_SetColourHSV(int32_t index, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax);
void ParticleType_SetAlpha1(int32_t index, float alpha);
void ParticleType_SetAlpha2(int32_t index, float start, float end);
void ParticleType_SetAlpha3(int32_t index, float start, float middle, float end);
void ParticleType_SetBlend(int32_t index, bool additive);
