// The camera. Its globals start at the room's corner, so that whoever reads them before the
// camera's first move sees the view where the room starts.
#include "common/GameCode.h"

namespace {

using namespace game;

const GlobalName* const kCameraGlobals[] = {
    &Global<"cam_x_center">,  &Global<"cam_y_center">,   &Global<"cam_x_corner">,    &Global<"cam_y_corner">,
    &Global<"cam_x_bg">,      &Global<"cam_y_bg">,       &Global<"zoom">,            &Global<"cam_x_offset">,
    &Global<"cam_y_offset">,  &Global<"campoint_width">, &Global<"campoint_height">, &Global<"campoint_x">,
    &Global<"campoint_y">,
};

void CamCreate(const Code& code) {
    for (const GlobalName* name : kCameraGlobals) code.Set(*name, 0);
}

GAME_OBJECT(obj_cam, GAME_HANDLER(Create_0, CamCreate));

}  // namespace
