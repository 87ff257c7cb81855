/*
 * Exercises the camera script functions on hand-made cameras and on those of a running room. The
 * fixture loads a small game in which each room view owns a template camera, and starting the room
 * clones the templates for its lifetime. Tests reach a camera by id through script calls, or
 * directly through the camera manager when they need fields or one update step. The manager, the
 * default camera id and the game version flag are global, so teardown resets them.
 */
#include "core/BuiltinWorld.h"

#include "core/datafile/GameData.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/rooms/RoomViews.h"
#include "functions/BuiltinResults.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/CameraProxy.h"
#include "graphics/cameras/ViewSetup.h"
#include "runtime/ReportCapture.h"
#include "runtime/gc/GCCollect.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/WeakRef.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <string>

namespace {

using world::BuiltinWorld;

// A newer-format game whose one room has view 0 on a 300 x 200 camera following object 0.
class CameraBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        g_GameData.version2 = true;
        RoomViews_ConnectHost();
    }
    void TearDown() override {
        // The room goes before the camera table is cleared, because ending it destroys its camera
        // clones by way of that table.
        Run_RoomEnd(true);
        Run_FreeRunningRooms();
        g_CameraManager.Clear();
        DefaultCameraId = -1;
        g_GameData.version2 = false;
        BuiltinWorld::TearDown();
    }

    // Loads as the data-file load does: the camera table cleared, then one template per room view.
    void Enter(int32_t instanceX, int32_t instanceY, int32_t roomWidth = 1000) {
        datafile::RoomDef room = world::RoomAt({{0, instanceX, instanceY}});
        room.width = roomWidth;
        room.flags = 1;  // views enabled
        datafile::RoomViewDef view;
        view.visible = true;
        view.viewW = 300, view.viewH = 200;
        view.followObject = 0;
        room.views = {view};
        // The same definition is loaded twice so that a test can switch to room 1 and find equal
        // views there.
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {room, room}));
        Camera_ResetForGameData();
        Room_CreateViewCameras();
        // Starting clones the view cameras, so the templates must exist before this call.
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
    }

    // The running room holds the id of the clone. The template's id is in the stored room, as
    // Room_Get returns it.
    CCamera* ViewCamera() { return g_CameraManager.GetCamera(Run_Room->views[0].camera); }

    // Result_NewArray gives the first item of an array sized in advance, which is then filled in
    // place. The caller takes over the returned value.
    static RValue ArrayOf(std::initializer_list<double> reals) {
        RValue value;
        Value_InitUnset(&value);
        RValue* items = Result_NewArray(value, int32_t(reals.size()));
        for (double real : reals) Value_SetReal(items++, real);
        return value;
    }
};

TEST_F(CameraBuiltinsTest, ArgumentCountsAndUnknownIdsAnswerMinusOne) {
    ReportCapture capture;
    EXPECT_EQ(Real("camera_create", {1}), -1);
    EXPECT_EQ(Real("camera_apply", {}), -1);
    EXPECT_EQ(Real("camera_get_view_x", {99}), -1) << "unknown ids are silent";
    EXPECT_EQ(Real("camera_create_view", {0, 0, 10}), -1);
    // Four calls but three lines: the unknown id 99 also answers -1, yet leaves no report.
    const std::vector<std::string> expected = {
        "ERROR!!! :: camera_create() - doesn't take any arguments\n",
        "ERROR!!! :: camera_apply() - wrong number of arguments\n",
        "ERROR!!! :: camera_create_view() - must have at least 4 arguments\n",
    };
    EXPECT_EQ(capture.Lines(), expected);
}

TEST_F(CameraBuiltinsTest, MatricesRebuildAfterAMoveAndTheProjectionComesBackFlipped) {
    Camera_ResetForGameData();
    const double id = Real("camera_create_view", {0, 0, 320, 180});
    // Moving by script has to outdate the matrix made at creation. Without a rebuild the next read
    // would still give the centre of the rectangle at (0, 0), which is (160, 90).
    Call("camera_set_view_pos", {id, 100, 50});
    const RValue& view = Call("camera_get_view_mat", {id});
    ASSERT_EQ(Value_Kind(&view), VALUE_ARRAY);
    ASSERT_EQ(view.array->length, 16);
    // Items 12 and 13 hold the translation, the negated centre of the view: -(100 + 320 / 2) =
    // -260 and -(50 + 180 / 2) = -140.
    EXPECT_NEAR(view.array->items[12].real, -(100 + 160), 1e-3) << "x moves to the centre of the new rectangle";
    EXPECT_NEAR(view.array->items[13].real, -(50 + 90), 1e-3);
    const RValue& projection = Call("camera_get_proj_mat", {id});
    ASSERT_EQ(Value_Kind(&projection), VALUE_ARRAY);
    // The scales map the view's size onto a range of length 2, so a width of 320 gives 2 / 320 =
    // 0.00625.
    EXPECT_NEAR(projection.array->items[0].real, 2.0 / 320, 1e-6);
    EXPECT_NEAR(projection.array->items[5].real, -2.0 / 180, 1e-6) << "second column negated";
    // A matrix set by a script must be an array of 16.
    ReportCapture capture;
    // An array cannot be passed in the list of plain numbers used above, so the arguments are
    // built by hand and moved into the call.
    std::vector<RValue> args(2);
    Value_InitReal(&args[0], id);
    args[1] = ArrayOf({1, 2, 3});
    Call("camera_set_view_mat", nullptr, std::move(args));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0], "ERROR!!! :: camera_set_view_mat() - must be 16 entries in array\n");
}

// The instance that camera scripts run as belongs to the runner's own object: as an instance of
// object 0 it took part in that object's collision events.
TEST_F(CameraBuiltinsTest, TheCameraScriptInstanceBelongsToNoObjectOfTheGame) {
    // Puts a real instance of object 0 into the room, the object that the camera's own instance
    // must not be mistaken for.
    Enter(10, 10);
    ASSERT_NE(g_CameraManager.instance, nullptr);
    EXPECT_EQ(g_CameraManager.instance->objectIndex, InternalObjectIndex);
    EXPECT_NE(InternalObjectIndex, 0);
}

// Follows object 0's instance through the room's view camera; each case one update.
TEST_F(CameraBuiltinsTest, AFollowingCameraKeepsItsTargetInsideTheBorder) {
    struct Case {
        const char* what;
        int32_t instanceX;
        float startX, borderX, speedX;
        float expectedX;
    };
    // The target has to stay between x + border and x + width - border. For 500 with border 32 the
    // view moves to 500 + 32 - 300 = 232, and for 990 it would be 722 but is held at 700. Two
    // borders of 200 do not fit into 300, so the target is centred at 350. A target at 150 lies
    // between 32 and 268 and moves nothing.
    const Case cases[] = {
        {"border 200 of width 300 centres", 500, 0, 200, -1, 500 - 150},
        {"the room's right edge stops the view", 990, 0, 32, -1, 1000 - 300},
        {"speed 0 keeps the view still", 500, 0, 32, 0, 0},
        {"speed -1 moves it at once", 500, 0, 32, -1, 500 + 32 - 300},
        {"speed 10 moves it ten pixels", 500, 0, 32, 10, 10},
        {"inside the border it stays", 150, 0, 32, -1, 0},
    };
    for (const Case& c : cases) {
        Enter(c.instanceX, 100);
        CCamera* camera = ViewCamera();
        ASSERT_NE(camera, nullptr);
        // Sets the clone's fields directly, so neither the template nor the script functions play
        // a part in the result.
        camera->x = c.startX;
        camera->borderX = c.borderX;
        camera->speedX = c.speedX;
        // One update is one step: with speed 10 the view gets from 0 to 10 on its way to 232.
        camera->Update();
        EXPECT_FLOAT_EQ(camera->x, c.expectedX) << c.what;
        EXPECT_FALSE(camera->dirty);
        // The next case loads a whole new game, so the room of this one has to be ended and freed
        // first.
        Run_RoomEnd(true);
        Run_FreeRunningRooms();
    }
}

TEST_F(CameraBuiltinsTest, RoomCamerasAreClonedOnEntryAndDestroyedAtRoomEnd) {
    Enter(0, 0);
    const int32_t template0 = Room_Get(0)->views[0].camera;
    const int32_t clone = Run_Room->views[0].camera;
    EXPECT_NE(clone, template0);
    EXPECT_TRUE(ViewCamera()->roomCamera);
    // Duplicated while the room runs, to show that the copy gets template cameras of its own
    // instead of sharing ids with room 0.
    const int32_t duplicate = Room_Duplicate(0);
    const int32_t duplicateCamera = Room_Get(duplicate)->views[0].camera;
    EXPECT_NE(duplicateCamera, template0);
    // Marked rather than remembered by address or id: the second room's clones may reuse both.
    constexpr float kMarkedX = -12345;
    ViewCamera()->x = kMarkedX;
    Run_SwitchRoom(1);
    int32_t roomCameras = 0;
    // Walks the whole table, in which templates, the duplicate's cameras and clones lie side by
    // side and unused slots are null.
    for (int32_t i = 0; i < g_CameraManager.capacity; ++i) {
        const CCamera* camera = g_CameraManager.cameras[i];
        roomCameras += camera && camera->roomCamera;
        EXPECT_TRUE(!camera || camera->x != kMarkedX) << "the first room's clone is gone";
    }
    // One clone for each view slot of the room, although just one view was defined and made
    // visible.
    EXPECT_EQ(roomCameras, ROOM_VIEW_COUNT) << "only the second room's clones";
    EXPECT_NE(g_CameraManager.GetCamera(template0), nullptr);
    EXPECT_NE(g_CameraManager.GetCamera(duplicateCamera), nullptr) << "a duplicated room keeps its cameras";
}

TEST_F(CameraBuiltinsTest, DestroyingTheActiveCameraLeavesNoneActive) {
    Camera_ResetForGameData();
    const double id = Real("camera_create", {});
    // The camera is made active through the manager, outside any drawing, so the destroy call
    // alone has to clear it.
    g_CameraManager.SetActiveCamera(int32_t(id));
    EXPECT_EQ(Real("camera_get_active", {}), id);
    Call("camera_destroy", {id});
    EXPECT_EQ(Real("camera_get_active", {}), -1);
    // Once destroyed, the id answers like one that was never given out.
    EXPECT_EQ(Real("camera_get_view_width", {id}), -1);
}

// The proxy that holds a camera's scripts is freed by its own free, never returned to the pool of
// plain structs (which would write into the deleted proxy).
TEST_F(CameraBuiltinsTest, AMethodHeldAsAScriptSurvivesACollectionAndItsProxyIsFreedWithTheCamera) {
    GameData_CreateGlobalObject();  // the roots of a loaded game
    Camera_ResetForGameData();
    const double id = Real("camera_create", {});
    auto* method = new CScriptRef(0, VALUE_UNSET);
    // A weak reference does not keep the method alive, so its target tells after a collection
    // whether something else did.
    CWeakRef* watch = new CWeakRef();
    watch->SetTarget(method);
    method->AddWeakReferrer(watch);
    // The watcher is itself subject to collection and nothing else refers to it, so it is
    // registered as a root until the end of the test.
    GC_AddToGlobalContainer(watch);
    std::vector<RValue> args(2);
    Value_InitReal(&args[0], id);
    Value_InitObject(&args[1], method);
    // The arguments are moved away here, which leaves the camera to keep the method reachable.
    Call("camera_set_begin_script", nullptr, std::move(args));
    GC_CollectAll();
    EXPECT_EQ(watch->target, method);
    const CCamera* camera = g_CameraManager.GetCamera(int32_t(id));
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(camera->proxy, nullptr);
    EXPECT_EQ(camera->proxy->objectKind, OBJECT_KIND_CONTAINER);
    Call("camera_destroy", {id});
    // Collects again after the camera and its proxy are gone, which would touch the proxy if the
    // collector still had it on record.
    GC_CollectAll();
    // The watcher leaves the roots before the collector's global state is reset, so that no entry
    // remains for later tests.
    GC_RemoveFromGlobalContainer(watch);
    GC_ResetGlobals();
    GC_ResetGenerations();
}

TEST_F(CameraBuiltinsTest, EveryCameraViewAndSurfaceBuiltinIsRegistered) {
    const char* names[] = {
        "camera_create", "camera_create_view", "camera_destroy", "camera_apply", "camera_copy_transforms",
        "camera_get_active", "camera_get_default", "camera_set_default", "camera_set_view_mat",
        "camera_set_proj_mat", "camera_get_view_mat", "camera_get_proj_mat", "camera_set_view_pos",
        "camera_set_view_size", "camera_set_view_angle", "camera_set_view_speed", "camera_set_view_border",
        "camera_set_view_target", "camera_set_begin_script", "camera_set_end_script", "camera_set_update_script",
        "camera_get_view_x", "camera_get_view_y", "camera_get_view_width", "camera_get_view_height",
        "camera_get_view_speed_x", "camera_get_view_speed_y", "camera_get_view_border_x",
        "camera_get_view_border_y", "camera_get_view_angle", "camera_get_view_target", "camera_get_begin_script",
        "camera_get_end_script", "camera_get_update_script", "view_get_camera", "view_get_visible",
        "view_get_xport", "view_get_yport", "view_get_wport", "view_get_hport", "view_get_surface_id",
        "view_set_camera", "view_set_visible", "view_set_xport", "view_set_yport", "view_set_wport",
        "view_set_hport", "view_set_surface_id", "surface_create", "surface_create_ext", "surface_exists",
        "surface_free", "surface_resize", "surface_get_width", "surface_get_height", "surface_get_format",
        "surface_format_is_supported", "surface_get_texture", "surface_depth_disable", "surface_get_depth_disable",
        "surface_set_target", "surface_set_target_ext", "surface_reset_target", "surface_get_target",
        "surface_get_target_ext", "surface_getpixel", "surface_getpixel_ext", "surface_save", "surface_save_part",
        "surface_copy", "surface_copy_part", "draw_surface", "draw_surface_ext", "draw_surface_stretched",
        "draw_surface_stretched_ext", "draw_surface_part", "draw_surface_part_ext", "draw_surface_general",
        "draw_surface_tiled", "draw_surface_tiled_ext",
    };
    // Checks that each name can be found, not its argument count or what it does.
    for (const char* name : names) {
        int32_t id = -1;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
    }
}

}  // namespace
