/*
 * Keeps the particle types in one table and edits them by index. A destruction empties its slot
 * without moving the others, so an index stays good until its own type is destroyed or the whole
 * table is freed. The setters find their type through ParticleType_Get and write its fields; the
 * colour setters share SetColours, and the alpha setters end in ParticleType_SetAlpha3.
 */
#include "simulation/particles/ParticleType.h"

#include "simulation/particles/ParticleEffects.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The one owner of the particle types; an empty slot is a null entry.
std::vector<std::unique_ptr<CParticleType>> s_types;

// Copies the list over the front of the colour array and leaves the entries behind it as they
// were: a one-colour call after an RGB call replaces colour[0] only. std::copy checks no bound, so
// a list may hold at most the array's six numbers.
void SetColours(int32_t index, int32_t mode, std::initializer_list<int32_t> colours) {
    CParticleType* type = ParticleType_Get(index);
    if (!type) return;
    type->colourMode = mode;
    std::copy(colours.begin(), colours.end(), type->colour);
}

}  // namespace

// With slots 0 and 2 filled and 1 empty, the scan stops at 1; the next creation then adds slot 3.
int32_t ParticleType_Create() {
    size_t slot = 0;
    while (slot < s_types.size() && s_types[slot]) ++slot;
    if (slot == s_types.size()) s_types.emplace_back();
    s_types[slot] = std::make_unique<CParticleType>();
    return int32_t(slot);
}

// The pointer is borrowed: it dies with ParticleType_Destroy or ParticleType_FreeAll, but survives
// ParticleType_Clear and a growing table.
CParticleType* ParticleType_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_types.size() ? s_types[size_t(index)].get() : nullptr;
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

// Overwrites the type in place, so unlike a destruction it keeps the slot taken and the index in
// use.
void ParticleType_Clear(int32_t index) {
    if (CParticleType* type = ParticleType_Get(index)) *type = CParticleType{};
}

void ParticleType_Destroy(int32_t index) {
    if (ParticleType_Exists(index)) s_types[size_t(index)].reset();
}

void ParticleType_FreeAll() {
    s_types.clear();
    s_types.shrink_to_fit();
    // Indices start again at 0 after this, so one remembered from before would name a missing type
    // or a different one.
    Effect_ForgetTypes();
}

// After three creations and the destruction of the middle type this gives 2, while
// ParticleType_Slots gives 3, the bound for a walk over the indices.
int32_t ParticleType_Count() {
    int32_t count = 0;
    for (const auto& type : s_types) count += type ? 1 : 0;
    return count;
}

int32_t ParticleType_Slots() { return int32_t(s_types.size()); }

void ParticleType_SetShape(int32_t index, int32_t shape) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->shape = shape;
        // Drops a sprite set earlier. ParticleType_SetSprite leaves the shape alone in return, so
        // the order of the two calls matters.
        type->sprite = -1;
    }
}

void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->sprite = sprite;
        type->animate = animate;
        type->stretch = stretch;
        type->random = random;
    }
}

void ParticleType_SetSize(int32_t index, float min, float max, float incr, float wiggle) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->sizeMin = min, type->sizeMax = max, type->sizeIncr = incr, type->sizeWiggle = wiggle;
    }
}

void ParticleType_SetScale(int32_t index, float xscale, float yscale) {
    if (CParticleType* type = ParticleType_Get(index)) type->xscale = xscale, type->yscale = yscale;
}

void ParticleType_SetLife(int32_t index, int32_t min, int32_t max) {
    if (CParticleType* type = ParticleType_Get(index)) type->lifeMin = min, type->lifeMax = max;
}

// The number comes before the type, the reverse of the field order; both are int32_t, so a swapped
// pair still compiles.
void ParticleType_SetStep(int32_t index, int32_t number, int32_t stepType) {
    if (CParticleType* type = ParticleType_Get(index)) type->stepNumber = number, type->stepType = stepType;
}

void ParticleType_SetDeath(int32_t index, int32_t number, int32_t deathType) {
    if (CParticleType* type = ParticleType_Get(index)) type->deathNumber = number, type->deathType = deathType;
}

void ParticleType_SetSpeed(int32_t index, float min, float max, float incr, float wiggle) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->speedMin = min, type->speedMax = max, type->speedIncr = incr, type->speedWiggle = wiggle;
    }
}

void ParticleType_SetDirection(int32_t index, float min, float max, float incr, float wiggle) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->directionMin = min, type->directionMax = max, type->directionIncr = incr, type->directionWiggle = wiggle;
    }
}

void ParticleType_SetOrientation(int32_t index, float min, float max, float incr, float wiggle, bool relative) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->orientationMin = min, type->orientationMax = max, type->orientationIncr = incr;
        type->orientationWiggle = wiggle, type->orientationRelative = relative;
    }
}

void ParticleType_SetGravity(int32_t index, float amount, float direction) {
    if (CParticleType* type = ParticleType_Get(index)) type->gravityAmount = amount, type->gravityDirection = direction;
}

void ParticleType_SetColour1(int32_t index, int32_t c1) { SetColours(index, PARTICLE_COLOUR_ONE, {c1}); }
void ParticleType_SetColour2(int32_t index, int32_t c1, int32_t c2) { SetColours(index, PARTICLE_COLOUR_TWO, {c1, c2}); }
void ParticleType_SetColour3(int32_t index, int32_t c1, int32_t c2, int32_t c3) {
    SetColours(index, PARTICLE_COLOUR_THREE, {c1, c2, c3});
}
// Fills the same two entries as ParticleType_SetColour2; only the mode tells them apart.
void ParticleType_SetColourMix(int32_t index, int32_t c1, int32_t c2) { SetColours(index, PARTICLE_COLOUR_MIX, {c1, c2}); }
void ParticleType_SetColourRGB(int32_t index, int32_t redMin, int32_t redMax, int32_t greenMin, int32_t greenMax,
                               int32_t blueMin, int32_t blueMax) {
    // Each minimum is followed by its maximum: red in entries 0 and 1, green in 2 and 3, blue in 4
    // and 5.
    SetColours(index, PARTICLE_COLOUR_RGB, {redMin, redMax, greenMin, greenMax, blueMin, blueMax});
}
void ParticleType_SetColourHSV(int32_t index, int32_t hueMin, int32_t hueMax, int32_t saturationMin,
                               int32_t saturationMax, int32_t valueMin, int32_t valueMax) {
    SetColours(index, PARTICLE_COLOUR_HSV, {hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax});
}

void ParticleType_SetAlpha1(int32_t index, float alpha) { ParticleType_SetAlpha3(index, alpha, alpha, alpha); }
void ParticleType_SetAlpha2(int32_t index, float start, float end) {
    // The middle is the mean: 1 to 0.2 gives 0.6.
    ParticleType_SetAlpha3(index, start, (start + end) * 0.5f, end);
}
void ParticleType_SetAlpha3(int32_t index, float start, float middle, float end) {
    if (CParticleType* type = ParticleType_Get(index)) {
        type->alphaStart = start, type->alphaMiddle = middle, type->alphaEnd = end;
    }
}

void ParticleType_SetBlend(int32_t index, bool additive) {
    if (CParticleType* type = ParticleType_Get(index)) type->additive = additive;
}
