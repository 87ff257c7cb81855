/*
 * Steps and draws one emitter's particles. StepLife settles which ones live, StepMotion moves the
 * survivors, and StepLooks works out size and alpha from the age StepLife has just raised. Wiggles
 * are added to local values and not stored: StepMotion adds those of direction and speed, Draw
 * those of orientation and size, and the particle's own fields stay free of them. The passes and
 * the drawing look the type up by index and must cope with a null answer.
 */
#include "simulation/particles/ParticleList.h"

#include "functions/Random.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/particles/ParticleShapes.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleType.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegreesToRadians = 3.1415927f / 180.0f;
constexpr float kRadiansToDegrees = 180.0f / 3.1415927f;
// The wiggles' periods in steps: direction, speed, orientation and size.
constexpr int32_t kDirectionPeriod = 24, kSpeedPeriod = 20, kOrientationPeriod = 16, kSizePeriod = 16;
constexpr float kNoRotation = 0.0001f;

// The four render states of the blend factors (source, destination, and their alpha pair).
constexpr int32_t kBlendStates[4] = {6, 7, 34, 35};
constexpr int32_t kAdditiveBlend = 1;

// How many particles a spawn rule makes this step: n; or, for negative n, one with a chance of
// one in -n.
int32_t SpawnCount(int32_t n) {
    if (n >= 0) return n;
    // For n = -4 a draw of 0.2 gives 0.8 and makes one particle, a draw of 0.3 gives 1.2 and makes
    // none. Converting before the minus keeps the lowest int32 from overflowing.
    return Random_Real(1) * -double(n) < 1.0 ? 1 : 0;
}

// A velocity with no horizontal part points straight down or up; a zero velocity keeps the
// direction it had.
float DirectionOf(float vx, float vy, float previous) {
    if (vx == 0.0f) {
        if (vy == 0.0f) return previous;
        return vy < 0.0f ? 270.0f : 90.0f;
    }
    // Here vy points up: (1, 1) gives atan2(-1, 1) = -45 and the answer 45, while (1, -1) gives 45
    // and the answer 315.
    const float o = std::atan2(-vy, vx) * kRadiansToDegrees;
    return o <= 0.0f ? -o : 360.0f - o;
}

// Adds gravity as a vector and stores the sum, so the pull builds up from step to step. Speed 3 at
// 0 degrees with gravity 4 at 90 becomes speed 5 at about 53 degrees.
void ApplyGravity(CParticle& p, const CParticleType& type) {
    const float d = p.direction * kDegreesToRadians, g = type.gravityDirection * kDegreesToRadians;
    const float vx = p.speed * std::cos(d) + type.gravityAmount * std::cos(g);
    const float vy = p.speed * std::sin(d) + type.gravityAmount * std::sin(g);
    p.speed = std::sqrt(vx * vx + vy * vy);
    p.direction = DirectionOf(vx, vy, p.direction);
}

// Multiplies the three low bytes pairwise as fractions of 255: 128 by 128 gives 16384 / 255 = 64.
// The top byte of the result is 0.
uint32_t ScaleChannels(int32_t colour, int32_t by) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (uint32_t(colour) >> shift) & 0xFF, b = (uint32_t(by) >> shift) & 0xFF;
        result |= (a * b / 255) << shift;
    }
    return result;
}

// Remembers the blend states on creation and switches between them and the additive blend as
// particles ask; the remembered states are back once it goes.
class BlendSwitch {
public:
    BlendSwitch() {
        for (int i = 0; i < 4; ++i) saved_[i] = g_RenderStates.GetRenderState(kBlendStates[i]);
    }
    // Runs on every way out of ParticleList_Draw, its early returns included, and changes nothing
    // when the additive blend is not on.
    ~BlendSwitch() { Set(false); }
    BlendSwitch(const BlendSwitch&) = delete;
    BlendSwitch& operator=(const BlendSwitch&) = delete;

    void Set(bool additive) {
        if (additive == additive_) return;
        additive_ = additive;
        if (additive) {
            GR_Set_Blend_Mode(kAdditiveBlend);
        } else {
            for (int i = 0; i < 4; ++i) g_RenderStates.SetRenderState(kBlendStates[i], saved_[i]);
        }
    }

private:
    uint32_t saved_[4];
    bool additive_ = false;
};

// Six vertices of the shape's texture around the position truncated to whole pixels.
void DrawShapeQuad(DeviceTexture* texture, float x, float y, float halfWidth, float halfHeight, float angle,
                   int32_t colour, float alpha) {
    const float cx = std::trunc(x), cy = std::trunc(y);
    float px[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    float py[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    if (std::fabs(angle) >= kNoRotation) {
        const float a = angle * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
        for (int i = 0; i < 4; ++i) {
            // Both old coordinates go into both new ones, so they are copied before px[i] is
            // overwritten. With y growing downwards (1, 0) at 90 degrees goes to (0, -1), an
            // anticlockwise turn.
            const float dx = px[i], dy = py[i];
            px[i] = dx * c + dy * s;
            py[i] = dy * c - dx * s;
        }
    }
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t* corners = GR_Make_Vertex_Colours(colour, alpha);
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        v[i] = {kU[k], kV[k], corners[k], cx + px[k], cy + py[k], GR_Depth};
    }
}

// The sprite frame a particle shows at its age; life is above 0.
int32_t SpriteFrame(const CParticle& p, const CParticleType& type, int32_t frameCount) {
    if (!type.animate) return p.frame;
    // Spreads the frames over the whole life: with 8 frames, age 15 of 60 gives 8 * 15 / 60 = 2.
    // The 64-bit product cannot overflow.
    if (type.stretch) return p.frame + int32_t(int64_t(frameCount) * p.age / p.life);
    return p.frame + p.age;
}

}  // namespace

size_t ParticleList_StepLife(int32_t system, ParticleList& list) {
    // Goes by index and reads the size anew each time, since a spawn may append to this list and
    // move its storage, which iterators would not survive.
    for (size_t i = 0; i < list.size(); ++i) {
        CParticle& p = list[i];
        p.age += 1;
        const CParticleType* type = ParticleType_Get(p.type);
        if (p.age >= p.life) {
            p.alive = false;
            if (!type) continue;
            const int32_t count = SpawnCount(type->deathNumber);
            // The spawn may grow this very list: nothing of `p` is used after it.
            if (count > 0) ParticleSystem_CreateParticles(system, p.x, p.y, type->deathType, count);
            continue;
        }
        if (!p.alive || !type || type->stepNumber == 0) continue;
        // A new particle of the same type could land in this list, be reached later in this same
        // pass and spawn again, so the list would grow ahead of the loop.
        if (type->stepType == p.type) {
            Error_Report("Error: a particle cannot spawn another of the same type");
            continue;
        }
        const int32_t count = SpawnCount(type->stepNumber);
        if (count > 0) ParticleSystem_CreateParticles(system, p.x, p.y, type->stepType, count);
    }
    // Removal waits until here so that indices stay put during the walk. ParticleSystem_Update
    // takes the returned number off the system's count.
    return std::erase_if(list, [](const CParticle& p) { return !p.alive; });
}

void ParticleList_StepMotion(ParticleList& list) {
    for (CParticle& p : list) {
        const CParticleType* type = ParticleType_Get(p.type);
        if (!type) continue;
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed = std::max(p.speed + type->speedIncr, 0.0f);
        p.direction += type->directionIncr;
        p.angle += type->orientationIncr;
        if (type->gravityAmount != 0.0f) ApplyGravity(p, *type);
        // The seed shifts the phase, by a different multiple for each wiggle, so particles of
        // equal age need not sway together.
        const float d = (p.direction + Particle_Wave(p.age + 3 * p.seed, kDirectionPeriod) * type->directionWiggle) *
                        kDegreesToRadians;
        const float s = p.speed + Particle_Wave(p.age + 4 * p.seed, kSpeedPeriod) * type->speedWiggle;
        p.x += std::cos(d) * s;
        // Direction 90 is up while y grows downwards, hence the minus.
        p.y -= std::sin(d) * s;
    }
}

void ParticleList_StepLooks(ParticleList& list) {
    for (CParticle& p : list) {
        const CParticleType* type = ParticleType_Get(p.type);
        if (!type) continue;
        p.size = std::max(p.size + type->sizeIncr, 0.0f);
        Particle_ComputeColour(&p);
        // Runs from 0 at birth through 1 at half the life towards 2 at its end. With a life of 60,
        // age 15 gives 0.5, halfway from start to middle alpha, and age 45 gives 1.5, halfway from
        // middle to end.
        const float t = p.life > 0 ? float(p.age) * 2.0f / float(p.life) : 1.0f;
        p.alpha = t < 1.0f ? (1.0f - t) * type->alphaStart + t * type->alphaMiddle
                           : (t - 1.0f) * type->alphaEnd + (2.0f - t) * type->alphaMiddle;
    }
}

void ParticleList_Draw(const ParticleList& list, int32_t first, int32_t last, int32_t step, float x, float y,
                       int32_t colour, float alpha) {
    BlendSwitch blend;
    // The test is for inequality, so that one loop serves both directions: last must be hit
    // exactly by counting from first in steps.
    for (int32_t i = first; i != last; i += step) {
        const CParticle& p = list[size_t(i)];
        const CParticleType* type = ParticleType_Get(p.type);
        // SpriteFrame divides by life and relies on this test. The return ends the drawing of the
        // whole list, not just of this particle.
        if (p.life <= 0) return;
        if (!type) continue;
        const CSprite* sprite = Sprite_Get(type->sprite);
        if (sprite ? sprite->frameCount <= 0 : type->shape < 0 || type->shape >= kParticleShapeCount) return;
        blend.Set(type->additive);
        float angle = p.angle + Particle_Wave(p.age + 2 * p.seed, kOrientationPeriod) * type->orientationWiggle;
        if (type->orientationRelative) angle += p.direction;
        const float size = p.size + Particle_Wave(p.seed + p.age, kSizePeriod) * type->sizeWiggle;
        const int32_t tint = int32_t(ScaleChannels(p.colour, colour));
        const float shade = alpha * p.alpha;
        const float px = x + p.x, py = y + p.y;
        const float xscale = size * type->xscale, yscale = size * type->yscale;
        if (sprite) {
            sprite->Draw(float(SpriteFrame(p, *type, sprite->frameCount)), px, py, xscale, yscale, angle, tint, shade);
        } else if (const uint8_t* image = ParticleShape_Image(type->shape)) {
            const TexturePageEntry entry = TexturePageEntry_Read(image);
            const float half = float(kParticleShapeSize) * 0.5f;
            // This call takes the angle in radians, while the sprite's Draw and DrawShapeQuad are
            // given degrees.
            GR_PageEntry_Draw_Ext(&entry, half, half, px, py, xscale, yscale, angle * 0.017453292f, tint, shade);
        } else if (DeviceTexture* texture = ParticleShape_Texture(type->shape)) {
            const float half = float(kParticleShapeSize) * 0.5f;
            DrawShapeQuad(texture, px, py, half * xscale, half * yscale, angle, tint, shade);
        }
    }
}
