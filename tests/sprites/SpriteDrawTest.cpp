/*
 * Checks which frame the sprite-drawing entries choose, when they cull, and what they report when
 * they refuse. The fixture builds one sprite by hand, with page entries that point into its own
 * buffer, and an instance that acts as the caller. A test draws through a builtin, a Graphics
 * function or the sprite itself, and DrawnFrame then works back from the captured vertices to the
 * frame number. Matrices and culling state are global, so SetUp saves or marks them and TearDown
 * puts them back.
 */
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteDrawBuiltins.h"
#include "sprites/SpriteTable.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The count must be known to read the cases below: a negative frame wraps by adding 5, so -2
// becomes 3.
constexpr int32_t kFrames = 5;

// A 32 x 32 sprite of five frames with its origin at its centre, each frame a page entry on one
// texture whose x (8 apart) tells the frames apart in the drawn texture coordinates. No display is
// needed: the batch capture sees the vertices. With the identity view the visible room is the
// square from -1 to 1, so a sprite at the origin is seen and one at x = 100 is culled.
class SpriteDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        texture_ = GR_Texture_Create_Empty(256, 64, false, false, SURFACE_RGBA8);
        // The sprite keeps raw pointers into this buffer, so it gets its full size before an
        // address is taken and must not grow afterwards.
        records_.resize(size_t(kFrames) * TEXTURE_PAGE_ENTRY_BYTES);
        for (int16_t f = 0; f < kFrames; ++f) {
            const TexturePageEntry entry{int16_t(8 * f), 0, 32, 32, 0, 0, 32, 32, 32, 32, int16_t(texture_)};
            // The entry is copied byte for byte into the record, the form in which the sprite
            // reads its page entries.
            std::memcpy(&records_[size_t(f) * TEXTURE_PAGE_ENTRY_BYTES], &entry, sizeof entry);
        }
        Sprite_Init();
        index_ = Sprite_AddEmpty();
        sprite_ = Sprite_Get(index_);
        sprite_->width = sprite_->height = 32;
        sprite_->originX = sprite_->originY = 16;
        // Width, height and origin must be set first, because the radius used for culling is
        // worked out from them. Here it is 23, the half diagonal 22.6 rounded up.
        sprite_->ComputeMaxRadius();
        sprite_->frameCount = kFrames;
        for (int32_t f = 0; f < kFrames; ++f) sprite_->pageEntries.push_back(&records_[size_t(f) * TEXTURE_PAGE_ENTRY_BYTES]);
        self_ = new CInstance(0, 0, 100001, 0, false);
        self_->spriteIndex = index_;
        std::memcpy(savedMatrices_, g_Matrices, sizeof savedMatrices_);
        for (int m = MATRIX_VIEW; m <= MATRIX_WORLD_VIEW_PROJECTION; ++m) GR_Matrix_Identity(g_Matrices[m]);
        // The cull planes derive from the matrices, so after a change they must be marked for
        // rebuilding, or culling would still use the former view.
        GR_CullPlanesDirty = true;
    }
    void TearDown() override {
        // This has to come before Sprite_Free, so that the sprite no longer points at memory it
        // does not own when it is released.
        sprite_->pageEntries.clear();  // the records are the test's
        Sprite_Free();
        self_->PreFree();
        self_->Free(false);
        // One test turns culling off, and the switch is global, so it is reset here for the tests
        // that follow.
        GR_NoCull = 0;
        GR_Texture_Free_All();
        std::memcpy(g_Matrices, savedMatrices_, sizeof savedMatrices_);
        GR_CullPlanesDirty = true;
    }

    // Calls a builtin of the sprite-drawing table with real arguments, self as the caller.
    void Call(const char* name, std::vector<double> arguments) {
        std::vector<RValue> args(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i) Value_SetReal(&args[i], arguments[i]);
        // The record is looked up by name and called directly with self as both instances. An
        // unknown name fails the test instead of passing quietly as a draw that showed nothing.
        for (const BuiltinFunctionRecord& record : SpriteDraw_Builtins) {
            if (std::strcmp(record.name, name) != 0) continue;
            RValue result{};
            record.function(result, self_, self_, int(args.size()), args.data());
            return;
        }
        ADD_FAILURE() << name << " is not registered";
    }

    // The frame the last draws showed, from the first vertex's u; -1 when nothing was drawn.
    int32_t DrawnFrame() {
        const std::vector<CapturedBatch>& batches = capture_.Take();
        if (batches.empty() || batches.back().count == 0) return -1;
        const CapturedBatch& b = batches.back();
        float u = b.At<VertexTextured>(0).u;
        // The smallest u is the left edge of the frame, whichever corner was written first. Frame
        // 3 starts at x = 24, so u is 24 / 256 = 0.09375, and u * 256 / 8 gives 3; the added 0.5
        // guards against a value just below it.
        for (int32_t i = 1; i < b.count; ++i) u = std::min(u, b.At<VertexTextured>(i).u);
        const auto frame = int32_t(u * 256 / 8 + 0.5f);
        // Clearing after the frame has been worked out lets the next call see only later draws.
        capture_.Clear();
        return frame;
    }

    int32_t texture_ = -1;
    std::vector<uint8_t> records_;
    int32_t index_ = -1;
    CSprite* sprite_ = nullptr;
    CInstance* self_ = nullptr;
    BatchCapture capture_;
    float savedMatrices_[5][16];
};

TEST_F(SpriteDrawTest, EachEntryChoosesItsFrameByItsOwnRule) {
    const int32_t s = 0;  // the sprite's index, set in SetUp
    struct Case {
        const char* name;
        float imageIndex;
        std::function<void()> draw;
        int32_t frame;
    };
    // The rules differ in three ways: whether -1 or any negative stands for image_index, whether
    // the fraction is floored or truncated, and whether the result wraps. draw_sprite truncates
    // -1.5 to -1, which wraps to 4, but an exact -1 takes image_index 2.6 and shows 2.
    // CSprite::Draw floors -0.5 to -1 and shows 4. For -0.25, Graphics_DrawSprite takes
    // image_index and shows 3, where draw_sprite truncates to 0.
    const Case cases[] = {
        {"draw_sprite_ext 2.7 floors", 3, [&] { Call("draw_sprite_ext", {s, 2.7, 0, 0, 1, 1, 0, 0xffffff, 1}); }, 2},
        {"draw_sprite_ext -1 is image_index", 3, [&] { Call("draw_sprite_ext", {s, -1, 0, 0, 1, 1, 0, 0xffffff, 1}); }, 3},
        {"draw_sprite_ext -2 floors and wraps", 3, [&] { Call("draw_sprite_ext", {s, -2, 0, 0, 1, 1, 0, 0xffffff, 1}); }, 3},
        {"draw_sprite -0.5 truncates", 3, [&] { Call("draw_sprite", {s, -0.5, 0, 0}); }, 0},
        {"draw_sprite -1.5 truncates and wraps", 3, [&] { Call("draw_sprite", {s, -1.5, 0, 0}); }, 4},
        {"draw_sprite -1 is image_index", 2.6f, [&] { Call("draw_sprite", {s, -1, 0, 0}); }, 2},
        {"DrawInstance -0.5 truncates", -0.5f, [&] { sprite_->DrawInstance(self_); }, 0},
        {"Draw -0.5 floors to the last frame", 0, [&] { sprite_->Draw(-0.5f, 0, 0, 1, 1, 0, 0xffffff, 1); }, 4},
        {"draw_sprite_pos -1 is the last frame", 2, [&] { Call("draw_sprite_pos", {s, -1, 0, 0, 1, 0, 1, 1, 0, 1, 1}); }, 4},
        {"draw_sprite_part -1 is floor(image_index)", 1.9f,
         [&] { Call("draw_sprite_part", {s, -1, 0, 0, 32, 32, 0, 0}); }, 1},
        {"Graphics_DrawSprite takes image_index for any negative", 3.7f,
         [&] { Graphics_DrawSprite(self_, s, -0.25f, 0, 0); }, 3},
        {"draw_sprite -0.25 keeps its value", 3.7f, [&] { Call("draw_sprite", {s, -0.25, 0, 0}); }, 0},
    };
    for (const Case& c : cases) {
        self_->imageIndex = c.imageIndex;
        capture_.Clear();
        c.draw();
        EXPECT_EQ(DrawnFrame(), c.frame) << c.name;
    }
}

TEST_F(SpriteDrawTest, ASequencedSpriteDrawsNoNegativeSubImage) {
    // Any object stands for the sequence here; the sprite only asks whether it has one.
    TVObjectBase sequence(0, VALUE_UNSET);
    // The sprite now points at a local object, so the pointer must be null again before the test
    // ends and TearDown frees the sprites.
    sprite_->sequence = &sequence;
    self_->imageIndex = 2;
    // Without a sequence this -1 would wrap to the last frame; with one, nothing may be drawn.
    sprite_->Draw(-1, 0, 0, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(DrawnFrame(), -1) << "CSprite::Draw with -1";
    Graphics_DrawSpriteExt(self_, index_, -1, 0, 0, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(DrawnFrame(), 2) << "the entry stands -1 for image_index";
    sprite_->sequence = nullptr;
}

TEST_F(SpriteDrawTest, DrawsOutsideTheViewWriteNoVertexUnlessCullingIsOff) {
    sprite_->Draw(0, 100, 0, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(DrawnFrame(), -1) << "culled";
    sprite_->Draw(0, 0, 0, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(DrawnFrame(), 0) << "seen";
    // The radius 23 doubles to 46, so the sprite at x = 30 reaches back to -16 and overlaps the
    // view, although its centre lies outside. Unscaled at x = 100 it ends at 77.
    sprite_->Draw(0, 30, 0, 2, 2, 0, 0xffffff, 1);
    EXPECT_EQ(DrawnFrame(), 0) << "the scaled radius reaches the view";
    GR_NoCull = 1;
    sprite_->Draw(0, 100, 0, 1, 1, 0, 0xffffff, 1);
    EXPECT_EQ(DrawnFrame(), 0) << "no culling";
    sprite_->DrawSimple(1, 100, 0);
    EXPECT_EQ(DrawnFrame(), 1) << "no culling";
}

TEST_F(SpriteDrawTest, RefusalsAreReportedAndDrawNothing) {
    ReportCapture reports;
    auto* slices = new CNineSliceData();
    sprite_->SetNineSliceData(slices);
    // The slices are enabled for the first refusal alone; left on, they could affect the later
    // calls, which are meant to fail for other reasons.
    slices->enabled = true;
    Call("draw_sprite_part", {0, 0, 0, 0, 8, 8, 0, 0});
    slices->enabled = false;
    Call("draw_sprite", {7, 0, 0, 0});
    // The type is changed in place to reach each refusal with the same sprite. No skeleton or
    // vector data exists, so the entries have to refuse before they look for any.
    sprite_->type = SPRITE_TYPE_SKELETON;
    Call("draw_sprite_stretched", {0, 0, 0, 0, 8, 8});
    sprite_->type = SPRITE_TYPE_VECTOR;
    Call("draw_sprite_general", {0, 0, 0, 0, 8, 8, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1});
    Graphics_DrawSpriteExt(self_, 9, 0, 0, 0, 1, 1, 0, 0, 1);
    EXPECT_EQ(DrawnFrame(), -1);
    const std::vector<std::string> expected = {
        "ERROR!!! :: This function can't be used to draw sprites that have nine-slice drawing enabled\n",
        "ERROR!!! :: Trying to draw non-existing sprite.\n",
        "ERROR!!! :: draw_sprite_stretched: not supported for skeleton based sprites\n",
        "ERROR!!! :: draw_sprite_general: not supported for vector sprites\n",
        "ERROR!!! :: Unable to render sprite 9\n\n",
    };
    std::vector<std::string> errors;
    // Only lines that begin with the error prefix are compared, in call order, so other output in
    // the capture does not disturb the list.
    for (const std::string& line : reports.Lines())
        if (line.rfind("ERROR!!! :: ", 0) == 0) errors.push_back(line);
    EXPECT_EQ(errors, expected);
}

TEST_F(SpriteDrawTest, AMissingPageEntryPrintsTheEntrysLine) {
    ReportCapture reports;
    // The frame stays in range and only its entry is null, so the draw gets as far as looking up
    // the entry.
    sprite_->pageEntries[1] = nullptr;
    sprite_->Draw(1, 0, 0, 1, 1, 0, 0xffffff, 1);
    sprite_->DrawSimple(1, 0, 0);
    std::string text;
    for (const std::string& line : reports.Lines()) text += line;
    // The two calls print different lines, with and without the number, which shows which path
    // gave up. The name comes from Sprite_AddEmpty, for slot 0.
    EXPECT_NE(text.find("Error attempting to draw sprite __newsprite0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Error attempting to draw sprite (7) __newsprite0\n"), std::string::npos) << text;
}

}  // namespace
