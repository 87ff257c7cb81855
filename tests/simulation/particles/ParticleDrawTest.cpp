// Drawing particle systems: the additive blend switch, the draw order, the layer element's
// transform, and whole frames of a fixture room compared with reviewed goldens.
#include "ParticleRoomWorld.h"
#include "ParticleSprites.h"

#include "core/frame/FrameLoop.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/particles/ParticleShapes.h"
#include "graphics/state/RenderStateManager.h"
#include "layers/OpenDisplay.h"
#include "layers/rendering/LayerRendering.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"
#include "support/BatchCapture.h"

#include <optional>
#include <vector>

namespace {

struct Sent {
    int32_t state, value;
};
std::vector<Sent> s_blendSent;

void RecordRender(int32_t state, int32_t value) {
    if (state == 6 || state == 7 || state == 34 || state == 35) s_blendSent.push_back({state, value});
}
void IgnoreSampler(int32_t, int32_t, int32_t) {}

class ParticleDrawTest : public ParticleRoomWorld {
protected:
    void SetUp() override {
        ParticleRoomWorld::SetUp();
        // The shapes' textures come from the built-in image table when the display opens.
        EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
        g_VisibleBounds = {0, 0, 64, 48};
    }
    void TearDown() override {
        sprites_.reset();
        ParticleRoomWorld::TearDown();
    }

    // The fixture scene on layer "fx": a stream of red disks, a burst of sprite particles and a burst
    // of additive particles from yellow to blue, stepped 30 times.
    int32_t Scene() {
        EnterRooms({{LayerDef("fx", 7, 0, 0)}});
        const int32_t system = ParticleSystem_Create(7, false);
        const int32_t disk = ParticleType_Create();
        ParticleType_SetShape(disk, 1);
        ParticleType_SetSize(disk, 0.1f, 0.15f, 0, 0);
        ParticleType_SetColour1(disk, 0x4040FF);
        ParticleType_SetSpeed(disk, 0.5f, 1, 0, 0);
        ParticleType_SetDirection(disk, 60, 120, 0, 0);
        ParticleType_SetLife(disk, 40, 40);
        const int32_t sprite = ParticleType_Create();
        ParticleType_SetSprite(sprite, sprites_->TwoFrameSprite(), true, true, false);
        ParticleType_SetSize(sprite, 1, 2, 0, 0);
        ParticleType_SetOrientation(sprite, 0, 90, 0, 0, false);
        ParticleType_SetLife(sprite, 60, 60);
        const int32_t glow = ParticleType_Create();
        ParticleType_SetShape(glow, 7);
        ParticleType_SetSize(glow, 0.25f, 0.25f, 0, 0);
        ParticleType_SetColour2(glow, 0x00FFFF, 0xFF0000);
        ParticleType_SetBlend(glow, true);
        ParticleType_SetLife(glow, 60, 60);
        ParticleType_SetAlpha2(glow, 1, 0.3f);
        const int32_t stream = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, stream, 8, 24, 40, 44, PARTICLE_REGION_RECTANGLE, 0);
        ParticleEmitter_SetStream(system, stream, disk, -2);
        const int32_t burst = ParticleEmitter_Create(system);
        ParticleEmitter_SetRegion(system, burst, 36, 60, 4, 28, PARTICLE_REGION_ELLIPSE, 1);
        ParticleEmitter_Burst(system, burst, sprite, 12);
        ParticleEmitter_Burst(system, burst, glow, 3);
        for (int frame = 0; frame < 30; ++frame) Run_Update();
        return system;
    }

    testimage::Image DrawRoom(OpenDisplay& display) {
        display.Frame([] {
            GR_Draw_Clear(0xFF202020u);
            Draw_Layers();
        });
        return display.BackBuffer();
    }

    std::optional<ParticleSprites> sprites_{std::in_place};
};

// Normal, additive, normal: the additive blend is switched on around its particle only, and the
// wanted blend states end as they began.
TEST_F(ParticleDrawTest, AnAdditiveTypeBetweenNormalOnesSwitchesTheBlendAroundItself) {
    OpenDisplay display;
    EnterRooms({{}});
    const int32_t system = ParticleSystem_Create(-1, false);
    const int32_t plain = ParticleType_Create(), additive = ParticleType_Create();
    ParticleType_SetShape(plain, 1);
    ParticleType_SetShape(additive, 1);
    ParticleType_SetBlend(additive, true);
    for (int32_t type : {plain, additive, plain}) ParticleSystem_CreateParticles(system, 10, 10, type, 1);
    uint32_t before[4];
    const int32_t states[4] = {6, 7, 34, 35};
    for (int i = 0; i < 4; ++i) before[i] = g_RenderStates.GetRenderState(states[i]);
    // States changed before the draw reach the device first, so the recorder sees only the draw's.
    GR_VertexBuilder_Flush();
    const RenderStateSink savedSink = g_RenderStateSink;
    g_RenderStateSink = {RecordRender, IgnoreSampler};
    s_blendSent.clear();
    {
        BatchCapture capture;
        ParticleSystem_Draw(system, 0xFFFFFF, 1);
        EXPECT_EQ(capture.Take().size(), 3u) << "one run per blend";
    }
    g_RenderStateSink = savedSink;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_RenderStates.GetRenderState(states[i]), before[i]);
    // On: source alpha and one; then back to what was remembered. Only states that change are sent.
    const int32_t additiveValues[4] = {5, 2, 5, 2};
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int i = 0; i < 4; ++i)
        if (uint32_t(additiveValues[i]) != before[i]) expected.emplace_back(states[i], additiveValues[i]);
    for (int i = 0; i < 4; ++i)
        if (uint32_t(additiveValues[i]) != before[i]) expected.emplace_back(states[i], int32_t(before[i]));
    ASSERT_FALSE(expected.empty()) << "the usual blend is not the additive one";
    std::vector<std::pair<int32_t, int32_t>> sent;
    for (const Sent& sentState : s_blendSent) sent.emplace_back(sentState.state, sentState.value);
    EXPECT_EQ(sent, expected);
}

TEST_F(ParticleDrawTest, NewestFirstDrawsTheLastParticleMadeFirst) {
    OpenDisplay display;
    EnterRooms({{}});
    const int32_t system = ParticleSystem_Create(-1, false);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, 2);
    for (float x : {10.0f, 20.0f, 30.0f}) ParticleSystem_CreateParticles(system, x, 5, type, 1);
    for (bool oldestFirst : {true, false}) {
        SCOPED_TRACE(oldestFirst ? "oldest first" : "newest first");
        ParticleSystem_SetDrawOrder(system, oldestFirst);
        BatchCapture capture;
        ParticleSystem_Draw(system, 0xFFFFFF, 1);
        // The quads' centres in the order written; the batch may split runs at a first binding.
        std::vector<float> centres;
        for (const CapturedBatch& batch : capture.Take()) {
            EXPECT_EQ(batch.texture, ParticleShape_Texture(2));
            for (int32_t quad = 0; quad < batch.count / 6; ++quad) {
                const VertexTextured a = batch.At<VertexTextured>(quad * 6), c = batch.At<VertexTextured>(quad * 6 + 2);
                centres.push_back((a.x + c.x) / 2);
            }
        }
        EXPECT_EQ(centres, oldestFirst ? (std::vector<float>{10, 20, 30}) : (std::vector<float>{30, 20, 10}));
    }
    // A destroyed emitter's particles are still drawn while they live.
    ParticleEmitter_Destroy(system, 0);
    BatchCapture capture;
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
    int32_t vertices = 0;
    for (const CapturedBatch& batch : capture.Take()) vertices += batch.count;
    EXPECT_EQ(vertices, 18);
}

TEST_F(ParticleDrawTest, AFixtureRoomMatchesItsGolden) {
    OpenDisplay display;
    Scene();
    EXPECT_TRUE(testimage::MatchesGolden(DrawRoom(display), "particles_room", {2, 8}));
}

TEST_F(ParticleDrawTest, TheElementScalesTurnsAndFadesTheSystem) {
    OpenDisplay display;
    const int32_t system = Scene();
    CLayerParticleElement* element = ElementOf(system);
    ASSERT_NE(element, nullptr);
    element->xscale = 0.75f;
    element->yscale = 0.5f;
    element->angle = 20;
    element->alpha = 0.5f;
    element->x = 8;
    element->y = 12;
    element->blend = 0x80FFFF;
    EXPECT_TRUE(testimage::MatchesGolden(DrawRoom(display), "particles_element", {2, 8}));
    ParticleSystem_SetAutoDraw(system, false);
    BatchCapture capture;
    Draw_Layers();
    EXPECT_TRUE(capture.Take().empty()) << "a system that does not draw automatically is left out";
}

}  // namespace
