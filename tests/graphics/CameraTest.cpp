/*
 * Drives the global camera table and the view rectangle cache and reads the resulting numbers
 * back. A camera's rectangle goes into its fields, Rebuild turns the fields into matrices, and
 * Apply recovers the current view from those matrices. The table, the cache and the view host are
 * globals, so the fixture resets them around each test. It also lends the host its own frame
 * counter, which lets a test choose how old a cache entry is.
 */
#include "data/buffers/Buffer_Standard.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/TransformMatrices.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ViewHost = ViewHost();
        g_ViewHost.frameNumber = &frame_;
        Camera_ResetForGameData();
        Camera_ClearViewCache();
    }
    void TearDown() override {
        g_CameraManager.Clear();
        // The table has just been emptied, so the old id would name a camera that is gone.
        DefaultCameraId = -1;
        // The host points at this fixture's frame counter; replacing it here keeps that pointer
        // from outliving the fixture.
        g_ViewHost = ViewHost();
    }
    int64_t frame_ = 0;
};

void ExpectMatrixNear(const float* a, const float* b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], 1e-4) << "element " << i;
}

TEST_F(CameraTest, ANewCameraIsAnIdentityOrthographicCamera) {
    CCamera* camera = g_CameraManager.CreateCamera();
    float identity[16], m[16];
    GR_Matrix_Identity(identity);
    camera->GetProjMat(m);
    ExpectMatrixNear(m, identity);
    EXPECT_TRUE(camera->is2D);
    EXPECT_EQ(camera->id, 1) << "slot 0 holds the default camera";
    // A camera without a begin script holds the number -1 in its place.
    EXPECT_EQ(Value_Kind(&camera->beginScript), VALUE_REAL);
    EXPECT_EQ(camera->beginScript.real, -1);
}

// The rectangle a camera was built from comes back out of its matrices, angle included.
TEST_F(CameraTest, VisibleBoundsFromMatricesRecoverTheRectangle) {
    struct Case {
        float x, y, w, h, angle;
    };
    for (const Case c : {Case{10, 20, 300, 200, 0}, Case{-50, 40, 320, 180, 30}, Case{0, 0, 64, 48, 270}}) {
        CCamera* camera = g_CameraManager.CreateCamera();
        // Setting the fields leaves the matrices as they were; Rebuild must run before Apply, or
        // Apply would see the old rectangle.
        camera->x = c.x, camera->y = c.y, camera->width = c.w, camera->height = c.h, camera->angle = c.angle;
        camera->Rebuild();
        camera->Apply();
        EXPECT_NEAR(g_CurrentViewRect.x, c.x, 0.01);
        EXPECT_NEAR(g_CurrentViewRect.y, c.y, 0.01);
        EXPECT_NEAR(g_CurrentViewRect.width, c.w, 0.01);
        EXPECT_NEAR(g_CurrentViewRect.height, c.h, 0.01);
        // The angle may come back negative: -90 + 360 = 270, the value the camera was given.
        EXPECT_NEAR(std::fmod(g_CurrentViewRect.angle + 360.0f, 360.0f), c.angle, 0.01) << c.angle;
    }
}

TEST_F(CameraTest, VisibleBoundsKeepAMarginOnlyWhenUnturned) {
    // An angle of 0.0005 still counts as unturned, so each side moves outwards by 0.999.
    GR_Set_Visible_Bounds(10, 20, 300, 200, 0.0005f);
    EXPECT_FLOAT_EQ(g_VisibleBounds.left, 10 - 0.999f);
    EXPECT_FLOAT_EQ(g_VisibleBounds.top, 20 - 0.999f);
    EXPECT_FLOAT_EQ(g_VisibleBounds.right, 310.999f);
    EXPECT_FLOAT_EQ(g_VisibleBounds.bottom, 220.999f);
    // A quarter turn swaps width and height about the centre (160, 120).
    GR_Set_Visible_Bounds(10, 20, 300, 200, 90);
    EXPECT_NEAR(g_VisibleBounds.left, 60, 1e-3);
    EXPECT_NEAR(g_VisibleBounds.right, 260, 1e-3);
    EXPECT_NEAR(g_VisibleBounds.top, -30, 1e-3);
    EXPECT_NEAR(g_VisibleBounds.bottom, 270, 1e-3);
}

TEST_F(CameraTest, TheSeventeenthRectangleReplacesTheLeastRecentlyUsed) {
    CCamera* camera = g_CameraManager.CreateCamera();
    // Widths 100 to 115, used at frames 0 to 15, fill all sixteen entries.
    for (int i = 0; i < 16; ++i) {
        frame_ = i;
        Camera_SetViewRect(0, 0, float(100 + i), 100, 0, camera);
    }
    frame_ = 16;
    Camera_SetViewRect(0, 0, 100, 100, 0, camera);  // a hit refreshes the oldest entry
    EXPECT_NE(Camera_ViewCacheFind(0, 0, 100, 100, 0), -1);
    frame_ = 17;
    // Width 100 was last used at frame 16, so width 101, used at frame 1, is now the oldest and
    // makes room.
    Camera_SetViewRect(0, 0, 500, 100, 0, camera);
    EXPECT_NE(Camera_ViewCacheFind(0, 0, 500, 100, 0), -1);
    EXPECT_NE(Camera_ViewCacheFind(0, 0, 100, 100, 0), -1) << "used again at frame 16";
    EXPECT_EQ(Camera_ViewCacheFind(0, 0, 101, 100, 0), -1) << "the least recently used";
    // As a float this is the next value above 100, so an exact comparison would miss the entry.
    EXPECT_NE(Camera_ViewCacheFind(0, 0, 100.000005f, 100, 0), -1) << "within the tolerance";
    // A hit gives the camera the cached matrices of that rectangle.
    Camera_SetViewRect(0, 0, 102, 100, 0, camera);
    // This camera builds its matrices without the cache and shows what the cached ones have to be.
    CCamera fresh;
    fresh.width = 102, fresh.height = 100;
    fresh.Rebuild();
    ExpectMatrixNear(camera->projection, fresh.projection);
    ExpectMatrixNear(camera->view, fresh.view);
}

TEST_F(CameraTest, SerialisedTableLoadsIntoAFreshTableUnchanged) {
    CCamera* a = g_CameraManager.CreateCamera();
    a->x = 5, a->y = 6, a->width = 320, a->height = 180, a->angle = 12, a->speedX = -1, a->borderY = 40;
    a->target = 100004;
    a->Rebuild();
    a->dirty = true;
    CCamera* b = g_CameraManager.CreateCamera();
    CCamera* c = g_CameraManager.CreateCamera();
    RValue script;
    Value_InitReal(&script, 7);
    c->SetUpdateScript(script, "camera_set_update_script");
    g_CameraManager.DestroyCamera(b->id);  // an empty slot between a and c

    Buffer_Standard buffer(64, buffer_grow, 1);
    g_CameraManager.Serialise(&buffer);
    const int32_t capacity = g_CameraManager.capacity;
    std::vector<std::vector<float>> saved;
    for (int32_t i = 0; i < capacity; ++i) {
        c = g_CameraManager.cameras[i];
        if (!c) {
            saved.push_back({});
            continue;
        }
        // These floats begin with the projection matrix and are compared exactly later on, so
        // saving may not round them.
        std::vector<float> fields(c->projection, c->projection + 96);
        for (float f : {c->x, c->y, c->width, c->height, c->speedX, c->speedY, c->borderX, c->borderY, c->angle})
            fields.push_back(f);
        // Whole numbers below 2^24 fit a float exactly, so a target of 100004 loses nothing here.
        for (int32_t n : {c->id, c->target, int32_t(c->is2D), int32_t(c->dirty)}) fields.push_back(float(n));
        saved.push_back(fields);
    }
    g_CameraManager.Clear();
    // Writing left the position at the end; reading has to begin at the start.
    buffer.Seek(0, 0);
    ASSERT_TRUE(g_CameraManager.Deserialise(&buffer));
    ASSERT_EQ(g_CameraManager.capacity, capacity);
    for (int32_t i = 0; i < capacity; ++i) {
        c = g_CameraManager.cameras[i];
        // An empty list stands for an empty slot. Gaps must come back at the same index, since a
        // camera's id is its slot.
        ASSERT_EQ(c == nullptr, saved[size_t(i)].empty()) << "slot " << i;
        if (!c) continue;
        std::vector<float> fields(c->projection, c->projection + 96);
        for (float f : {c->x, c->y, c->width, c->height, c->speedX, c->speedY, c->borderX, c->borderY, c->angle})
            fields.push_back(f);
        for (int32_t n : {c->id, c->target, int32_t(c->is2D), int32_t(c->dirty)}) fields.push_back(float(n));
        EXPECT_EQ(fields, saved[size_t(i)]) << "slot " << i;
    }
    // Slot 0 is the default camera, a and b took 1 and 2, so c with its script sits in slot 3.
    EXPECT_EQ(g_CameraManager.cameras[3]->updateScript.real, 7) << "scripts come back as numbers";
}

TEST_F(CameraTest, DamagedSavesLeaveAnEmptyTable) {
    Buffer_Standard truncated(8, buffer_grow, 1);
    RValue n;
    Value_InitReal(&n, 3);
    truncated.Write(buffer_s32, &n);  // three slots, then nothing
    truncated.Seek(0, 0);
    EXPECT_FALSE(g_CameraManager.Deserialise(&truncated));
    Buffer_Standard huge(8, buffer_grow, 1);
    // A slot count no buffer of this size could fill must be refused, not used as an allocation
    // size.
    Value_InitReal(&n, 1e9);
    huge.Write(buffer_s32, &n);
    huge.Seek(0, 0);
    EXPECT_FALSE(g_CameraManager.Deserialise(&huge));
    for (int32_t i = 0; i < g_CameraManager.capacity; ++i) EXPECT_EQ(g_CameraManager.cameras[i], nullptr);
}

}  // namespace
