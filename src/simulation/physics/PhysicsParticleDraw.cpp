/*
 * Draws the world's particles as textured quads, one sprite frame centred by its origin on each
 * particle. Both public entry points hand over to DrawParticleQuads, which resolves the frame's
 * texture, counts the particles that pass the filter, builds one set of corners shared by them
 * all, then writes six vertices per particle into the vertex builder. The count comes first
 * because it sizes the blocks asked for. A missing sprite, frame record or texture, or an empty
 * selection, ends the draw before any vertices are allocated.
 */
#include "simulation/physics/PhysicsWorld.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kQuadVertices = 6;
// Below this a turn is not worth the sine and cosine.
constexpr float kLeastTurn = 0.001f;

// The vertex colour (0xAABBGGRR) of a particle's bytes.
uint32_t ParticleVertexColour(const PhysicsParticleColour& c) {
    return uint32_t(c.a) << 24 | uint32_t(c.b) << 16 | uint32_t(c.g) << 8 | c.r;
}

// A particle with no flags passes any typeMask, and category 0 accepts every category. With flags
// 6, a mask of 2 passes (6 & 2 = 2) but a mask of 1 does not.
bool Selected(uint32_t flags, int32_t particleCategory, uint32_t typeMask, int32_t category) {
    return (flags == 0 || (flags & typeMask) != 0) && (category == 0 || particleCategory == category);
}

}  // namespace

void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame) {
    // The null colour makes each particle use its own, alpha included.
    DrawParticleQuads(typeMask, category, sprite, frame, 1, 1, 0, nullptr);
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, int32_t sprite, int32_t frame,
                                     float xScale, float yScale, float angle, int32_t colour, float alpha) {
    const float byte = alpha * 255.0f;
    // Clamped before the cast, since converting a negative or too large float to an unsigned
    // integer is undefined. Fractions are cut off: alpha 0.5 gives 127.5, so 127.
    const uint32_t alphaByte = byte >= 255.0f ? 255u : byte >= 1.0f ? uint32_t(byte) : 0u;
    const auto word = uint32_t(colour);
    // 0xBBGGRR is already the vertex word's order below its alpha.
    const uint32_t vertexColour = alphaByte << 24 | (word & 0xFFFFFF);
    DrawParticleQuads(typeMask, category, sprite, frame, xScale, yScale, angle, &vertexColour);
}

// The selected particles as quads of the sprite frame about each particle, in runs the vertex
// batch can take; in each particle's own colour unless one colour is given.
void CPhysicsWorld::DrawParticleQuads(uint32_t typeMask, int32_t category, int32_t spriteIndex, int32_t frame,
                                      float xScale, float yScale, float angle, const uint32_t* colour) {
    const CSprite* sprite = Sprite_Get(spriteIndex);
    if (!sprite || sprite->frameCount <= 0) return;
    const uint8_t* record = sprite->FrameEntry(Sprite_WrapFrame(frame, sprite->frameCount));
    if (!record) return;
    const TexturePageEntry entry = TexturePageEntry_Read(record);
    Texture* texture = GR_Texture_Get(entry.texturePage, false, false, false, true);
    if (!texture) return;

    const int32_t count = particles_.Count();
    const uint32_t* flags = particles_.Flags();
    const int32_t* categories = particles_.Categories();
    int32_t selected = 0;
    // This must use the same test as the drawing loop below: the total decides how many vertices
    // are reserved, and each one reserved has to be filled.
    for (int32_t i = 0; i < count; i++) selected += Selected(flags[i], categories[i], typeMask, category);
    if (selected == 0) return;

    const float uLeft = float(entry.x) * texture->texelWidth, vTop = float(entry.y) * texture->texelHeight;
    const float uRight = float(entry.x + entry.width) * texture->texelWidth;
    const float vBottom = float(entry.y + entry.height) * texture->texelHeight;
    const float width = float(entry.cropWidth ? entry.cropWidth : 1);
    const float height = float(entry.cropHeight ? entry.cropHeight : 1);
    // The corners about the particle: left-top, right-top, right-bottom, left-bottom.
    const float left = (float(entry.xOffset) - float(sprite->originX)) * xScale;
    const float top = (float(entry.yOffset) - float(sprite->originY)) * yScale;
    b2Vec2 corners[4] = {{left, top}, {left + width * xScale, top}, {left + width * xScale, top + height * yScale},
                         {left, top + height * yScale}};
    // The angle is in radians. With y running down the screen, a positive one turns anticlockwise:
    // at a quarter turn the corner (1, 0) becomes (0, -1), above the particle.
    if (std::fabs(angle) >= kLeastTurn) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (b2Vec2& corner : corners) corner.Set(corner.x * c + corner.y * s, -corner.x * s + corner.y * c);
    }
    const float u[4] = {uLeft, uRight, uRight, uLeft}, v[4] = {vTop, vTop, vBottom, vBottom};
    // Two triangles that share the diagonal from left-top to right-bottom.
    static constexpr int kOrder[kQuadVertices] = {0, 1, 2, 2, 3, 0};

    const int32_t mostPerRun = GR_VertexBuilder_Max_Bytes() / int32_t(sizeof(VertexTextured)) / kQuadVertices;
    const float toPixels = 1.0f / scale_, z = GR_Depth;
    const b2Vec2* positions = particles_.Positions();
    const PhysicsParticleColour* colours = particles_.Colours();
    VertexTextured* out = nullptr;
    int32_t room = 0;
    for (int32_t i = 0; i < count; i++) {
        if (!Selected(flags[i], categories[i], typeMask, category)) continue;
        if (room == 0) {
            // With 25 selected and 10 to a run, the blocks hold 10, 10 and 5 quads, so the last
            // has no unwritten vertices.
            room = std::min(selected, mostPerRun);
            selected -= room;
            out = reinterpret_cast<VertexTextured*>(GR_VertexBuilder_Alloc(
                PRIMITIVE_TRIANGLE_LIST, texture->device, VERTEX_FORMAT_TEXTURED, room * kQuadVertices));
        }
        // Only the position is converted from physics units; the corners are already in pixels.
        const b2Vec2 at = toPixels * positions[i];
        const uint32_t word = colour ? *colour : ParticleVertexColour(colours[i]);
        for (int k : kOrder) *out++ = {u[k], v[k], word, at.x + corners[k].x, at.y + corners[k].y, z};
        room--;
    }
}
