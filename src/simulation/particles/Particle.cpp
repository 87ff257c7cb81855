/*
 * Gives a new particle its starting values from its type and works out its colour as it ages.
 * Particle_Init takes its draws from one random sequence in a fixed order and calls
 * Particle_ComputeColour midway, so any draws for the birth colour fall between those for life and
 * size. Moving a draw would change the numbers that every later one gets. Once the age is
 * positive, only the two- and three-colour modes still change the colour.
 */
#include "simulation/particles/Particle.h"

#include "functions/Random.h"
#include "graphics/drawing/Colour.h"
#include "simulation/particles/ParticleType.h"

#include <algorithm>
#include <cmath>

namespace {

// min plus a draw times the span; min itself, without a draw, when the range is empty.
double RandomRange(double min, double max) { return max > min ? min + Random_Real(1) * (max - min) : min; }

// A channel drawn from a colour range: truncated toward zero and kept within a byte.
float RandomChannel(int32_t min, int32_t max) {
    // A range of 250 to 300 with a draw of 0.5 gives 275, which is held to 255.
    return float(std::trunc(std::clamp(RandomRange(min, max), 0.0, 255.0)));
}

int32_t BirthColour(const CParticleType& type, int32_t current) {
    // The entries mean different things by mode: whole colours for the one, two, three and mix
    // modes, but a minimum and maximum for each channel in the RGB and HSV modes.
    const int32_t* c = type.colour;
    switch (type.colourMode) {
        case PARTICLE_COLOUR_ONE:
        case PARTICLE_COLOUR_TWO:
        case PARTICLE_COLOUR_THREE:
            return c[0];
        case PARTICLE_COLOUR_RGB: {
            // Each channel is drawn in its own statement because C++ leaves the order of
            // evaluating call arguments open, and the order of the draws must stay fixed.
            const float red = RandomChannel(c[0], c[1]);
            const float green = RandomChannel(c[2], c[3]);
            const float blue = RandomChannel(c[4], c[5]);
            return GR_Make_Colour_RGB(int32_t(red), int32_t(green), int32_t(blue));
        }
        case PARTICLE_COLOUR_HSV: {
            const float hue = RandomChannel(c[0], c[1]);
            const float saturation = RandomChannel(c[2], c[3]);
            const float value = RandomChannel(c[4], c[5]);
            return Colour_HSVToRGB(Colour_ClampHSV(hue, saturation, value));
        }
        case PARTICLE_COLOUR_MIX:
            return Colour_Merge(c[0], c[1], float(Random_Real(1)));
        default:
            return current;
    }
}

}  // namespace

void Particle_ComputeColour(CParticle* particle) {
    const CParticleType* type = ParticleType_Get(particle->type);
    if (!type) return;
    // A life of 0 or less also ends here, which keeps the divisions below from dividing by zero.
    if (particle->age <= 0 || particle->life <= 0) {
        particle->colour = BirthColour(*type, particle->colour);
        return;
    }
    const float age = float(particle->age), life = float(particle->life);
    const int32_t* c = type->colour;
    if (type->colourMode == PARTICLE_COLOUR_TWO) {
        particle->colour = Colour_Merge(c[0], c[1], std::min(1.0f, age / life));
    } else if (type->colourMode == PARTICLE_COLOUR_THREE) {
        // Runs from 0 to 2, one unit for each pair of colours: age 15 of life 20 gives 1.5, an
        // amount of 0.5 between the second and third.
        const float t = std::min(2.0f, age * 2.0f / life);
        particle->colour = t < 1.0f ? Colour_Merge(c[0], c[1], t) : Colour_Merge(c[1], c[2], t - 1.0f);
    }
}

void Particle_Init(CParticle* particle, float x, float y, int32_t typeIndex) {
    *particle = CParticle{};
    const CParticleType* type = ParticleType_Get(typeIndex);
    if (!type) return;
    particle->type = typeIndex;
    particle->speed = float(RandomRange(type->speedMin, type->speedMax));
    particle->direction = float(RandomRange(type->directionMin, type->directionMax));
    particle->angle = float(RandomRange(type->orientationMin, type->orientationMax));
    // Within the range of two int32 values, so the truncation is defined.
    particle->life = int32_t(RandomRange(type->lifeMin, type->lifeMax));
    particle->age = 0;
    // Needs the type, life and an age of 0 already set, since it reads all three to choose the
    // birth colour.
    Particle_ComputeColour(particle);
    particle->alpha = type->alphaStart;
    particle->size = float(RandomRange(type->sizeMin, type->sizeMax));
    particle->frame = type->random ? int32_t(Random_IntBelow(10000)) : type->frame;
    particle->seed = int32_t(Random_IntBelow(100000));
    particle->x = particle->xprevious = x;
    particle->y = particle->yprevious = y;
    particle->alive = true;
}
