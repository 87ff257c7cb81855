#include "DisplayFixture.h"

#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/skeleton/Skeleton.h"

#include "sprites/SkeletonFixtures.h"
#include "support/ChunkWalk.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The first page: the torso red above and blue below with a white column on its left edge, so
// that a turn shows; the fist yellow; the gauntlet grey. The second: the cloth a green checker.
std::vector<uint32_t> PagePixels(int32_t page) {
    std::vector<uint32_t> pixels(64 * 64, 0);
    for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            uint32_t& p = pixels[size_t(y * 64 + x)];
            if (page == 1) {
                if (x < 32 && y >= 32) p = ((x / 8 + y / 8) & 1) ? 0xff00c000u : 0xff004000u;
            } else if (x < 16 && y < 24) {
                p = x < 3 ? 0xffffffffu : y < 12 ? 0xff0000ffu : 0xffff0000u;
            } else if (x >= 16 && x < 24 && y < 8) {
                p = 0xff00ffffu;
            } else if (x >= 24 && x < 34 && y < 10) {
                p = 0xff808080u;
            }
        }
    }
    return pixels;
}

// The tests' fixture skeleton drawn for real into the 64 x 48 back buffer, its two atlas pages
// textures of their own.
class SkeletonDisplayTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        SkeletonPageTable& table = Skeleton_PageTable;
        table.count = 2;
        table.next = 0;
        table.width = {64, 64};
        table.height = {64, 64};
        table.entry.clear();
        for (int32_t page = 0; page < 2; ++page) {
            const std::vector<uint32_t> pixels = PagePixels(page);
            const int32_t texture = GR_Texture_Create_From_Pixels(
                64, 64, reinterpret_cast<const uint8_t*>(pixels.data()), int32_t(pixels.size() * 4), SURFACE_RGBA8);
            const TexturePageEntry entry{0, 0, 64, 64, 0, 0, 64, 64, 64, 64, int16_t(texture)};
            std::memcpy(records_[page], &entry, sizeof entry);
            table.entry.push_back(records_[page]);
        }
        skeleton_ = std::make_unique<CSkeletonSprite>();
        skeleton_->BuildFromTexts(kSkeletonAtlas, std::strlen(kSkeletonAtlas), kSkeletonJson, std::strlen(kSkeletonJson),
                                  "", nullptr);
        table.count = 0;
        ASSERT_TRUE(skeleton_->IsLoaded());
        GR_Draw_Set_Alpha(1);
    }
    void TearDown() override {
        skeleton_.reset();
        g_DrawState.skeletonBlendModes = false;
        GR_Draw_Set_Colour(0xffffff);
        DisplayTest::TearDown();
    }

    // A skeleton of its own posed at frame 0 of "walk" and drawn.
    void Draw(float x, float y, float scale, float angle, const char* veil = nullptr) {
        CSkeletonInstance instance(skeleton_.get());
        instance.SetAttachment("veil", veil);
        instance.Update(0, x, y, scale, scale, angle, nullptr, nullptr);
        skeleton_->DrawSkeleton(*instance.skeleton, 0xffffff, 1, angle, x, y);
    }

    std::unique_ptr<CSkeletonSprite> skeleton_;
    uint8_t records_[2][TEXTURE_PAGE_ENTRY_BYTES] = {};
};

// Vertex colours through the matrices; the pixel stage adds nothing of the tint uniform its block
// may declare, but the uniform is there to be written.
constexpr const char* kShaderVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "in vec2 TEXCOORD0;\n"
    "out vec4 vColour;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vColour = COLOR0; }\n";
std::string PixelStage(const char* block) {
    return std::string("#version 330 core\nlayout(std140) uniform PSConstants0 { ") + block +
           " };\nin vec4 vColour;\nout vec4 outColour;\n"
           "void main() { outColour = vColour + u_other * 0.0; }\n";
}

datafile::ShaderDef ShaderOf(const char* name, const std::string& pixel) {
    datafile::ShaderStage vertex, fragment;
    std::string error;
    int line = 0;
    EXPECT_TRUE(datafile::BuildShaderStage(kShaderVertex, true, vertex, error, line)) << error;
    EXPECT_TRUE(datafile::BuildShaderStage(pixel.c_str(), false, fragment, error, line)) << error;
    datafile::ShaderDef def;
    def.name = name;
    def.type = 2;
    def.vertexBlob = vertex.blob;
    def.pixelBlob = fragment.blob;
    def.attributes = vertex.inputs;
    return def;
}

// Shader 0 has the two-colour tint uniform, shader 1 only another. Four skeletons drawn with
// alphas 1, 1, 0.5 and 0.5 from one page texture would share one batch: only a tint that changes
// is sent, and only then is the batch drawn early.
TEST_F(SkeletonDisplayTest, TheTintGoesOnlyToAShaderWithItsUniformAndOnlyWhenItChanges) {
    skeleton::Bone::SetYDown(true);
    Shader_Init();
    datafile::DataFileWriter writer;
    datafile::WriteShaders(writer, {ShaderOf("sh_tinted", PixelStage("vec4 u_other; vec4 ov_SpineTintBlackColour;")),
                                    ShaderOf("sh_plain", PixelStage("vec4 u_other;"))});
    std::vector<uint8_t> file = writer.Build();
    ASSERT_TRUE(ReadChunk(file, ChunkTag("SHDR"), Shader_Load));
    for (int32_t page = 0; page < 2; ++page) {
        auto* record = static_cast<SkeletonPageTexture*>(skeleton_->atlas->Pages()[size_t(page)]->rendererObject);
        record->pageEntry = records_[0];
    }
    const auto drawsWith = [&](int32_t shader) {
        uint64_t draws = 0;
        Frame([&] {
            Shader_SetCurrent(shader);
            GR_VertexBuilder_Flush();
            const uint64_t before = Draws();
            for (const float alpha : {1.0f, 1.0f, 0.5f, 0.5f})
                skeleton_->DrawFrame(nullptr, nullptr, 0, 20, 24, 1, 1, 0, 0xffffff, alpha, nullptr);
            GR_VertexBuilder_Flush();
            draws = Draws() - before;
            Shader_SetCurrent(-1);
        });
        return draws;
    };
    drawsWith(-1);  // the counts are taken in frames after a first one, whose draws also settle the device
    EXPECT_EQ(drawsWith(-1), 1u) << "no shader";
    EXPECT_EQ(drawsWith(1), 1u) << "no uniform: one batch whatever the alpha";
    EXPECT_EQ(drawsWith(0), 2u) << "the batch drawn once more where the alpha changed";
    const DeviceShader* device = GR_Shader_Get(Shader_Get(0)->backendShader);
    const int32_t uniform = GR_Shader_GetUniform(Shader_Get(0), "ov_SpineTintBlackColour");
    ASSERT_GE(uniform, 0);
    const ShaderUniform& u = device->uniforms[size_t(uniform)];
    float sent[4];
    std::memcpy(sent, device->buffers[size_t(u.buffer)].copy.data() + u.offset, sizeof sent);
    EXPECT_EQ(std::vector<float>(sent, sent + 4), (std::vector<float>{0, 0, 0, 0.5f})) << "no dark colour: black, the alpha";
    Shader_FreeAll();
}

// Left upright, right a quarter turned: the arm that reaches right points up.
TEST_F(SkeletonDisplayTest, UprightAndTurnedAQuarter) {
    skeleton::Bone::SetYDown(true);
    Frame([&] {
        GR_Draw_Clear(0xff303030u);
        Draw(9, 16, 0.75f, 0);
        Draw(46, 35, 0.75f, 90);
    });
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "skeleton_turned", {2, 6}));
}

// Over a grey backdrop, the grip additive and the cape multiplied: the same skeleton with the
// slots' blend modes off (above) and on (below).
TEST_F(SkeletonDisplayTest, BlendModesOffAndOn) {
    skeleton::Bone::SetYDown(true);
    skeleton_->data->slots[2].blendMode = skeleton::BlendMode::Additive;
    skeleton_->data->slots[3].blendMode = skeleton::BlendMode::Multiply;
    Frame([&] {
        GR_Draw_Clear(0xff808080u);
        Draw(12, 12, 0.75f, 0);
        g_DrawState.skeletonBlendModes = true;
        Draw(12, 36, 0.75f, 0);
    });
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "skeleton_blend_modes", {2, 6}));
}

// The window shown: grip and cape cut to its notched shape, the torso whole.
TEST_F(SkeletonDisplayTest, ThroughAClippingAttachment) {
    skeleton::Bone::SetYDown(true);
    Frame([&] {
        GR_Draw_Clear(0xff303030u);
        Draw(14, 24, 1.25f, 0, "window");
    });
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "skeleton_clipped", {2, 6}));
}

// The skeleton with its collision outlines in the draw colour: the box round both bounding boxes,
// and each of them.
TEST_F(SkeletonDisplayTest, CollisionOutlines) {
    skeleton::Bone::SetYDown(true);
    Frame([&] {
        GR_Draw_Clear(0xff303030u);
        Draw(26, 24, 1, 0);
        GR_Draw_Set_Colour(0x00ffff);
        skeleton_->DrawCollision(nullptr, 0, 26, 24, 1, 1, 0, nullptr);
    });
    EXPECT_TRUE(testimage::MatchesGolden(BackBuffer(), "skeleton_collision", {2, 6}));
}

}  // namespace
