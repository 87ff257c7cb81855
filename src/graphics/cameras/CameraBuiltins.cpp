/*
 * Exposes cameras to scripts as numeric ids, with g_CameraManager turning an id into a CCamera.
 * The usual path is Prepare, which sets the result to -1, checks the argument count and finds the
 * camera; the builtin then reads its other arguments and overwrites the result if it has an
 * answer. Setters of the rectangle only mark the camera dirty, while the matrix builtins rebuild a
 * dirty camera before they touch its matrices. Templates indexed into small tables supply the
 * families of similar setters and getters.
 */
#include "graphics/cameras/CameraBuiltins.h"

#include "graphics/GraphicsArrays.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"

#include <cstring>

namespace {

using Builtin = void (*)(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*);

// Reports a wrong argument count in the camera builtins' words; true when the count is right.
bool CheckCount(const char* name, int argc, int expected) {
    if (argc == expected) return true;
    Error_Report("%s() - wrong number of arguments", name);
    return false;
}

// Result -1, the count checked, and the camera named by the first argument; null (silently for an
// unknown id) when the builtin should stop.
CCamera* Prepare(RValue& result, const char* name, int argc, int expected, RValue* args) {
    Value_Free(&result);
    // Written before the checks, so that each early return leaves -1 behind.
    Value_SetReal(&result, -1);
    if (!CheckCount(name, argc, expected)) return nullptr;
    // The first argument is read only once the count is known to be right.
    return g_CameraManager.GetCamera(Value_GetArgInt32(args, 0));
}

void camera_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue*) {
    Value_SetReal(&result, -1);
    if (argc != 0) {
        Error_Report("camera_create() - doesn't take any arguments");
        return;
    }
    Value_SetReal(&result, g_CameraManager.CreateCamera()->id);
}

void camera_create_view(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc < 4) {
        Error_Report("camera_create_view() - must have at least 4 arguments");
        return;
    }
    CCamera* camera = g_CameraManager.CreateCamera();
    camera->x = Value_GetArgFloat(args, 0);
    camera->y = Value_GetArgFloat(args, 1);
    camera->width = Value_GetArgFloat(args, 2);
    camera->height = Value_GetArgFloat(args, 3);
    // Arguments past the fourth are optional. A call with five sets the angle and leaves no
    // target, unlimited speed (-1) and borders of 0.
    camera->angle = argc > 4 ? Value_GetArgFloat(args, 4) : 0;
    camera->target = argc > 5 ? Value_GetArgInt32(args, 5) : -1;
    camera->speedX = argc > 6 ? Value_GetArgFloat(args, 6) : -1;
    camera->speedY = argc > 7 ? Value_GetArgFloat(args, 7) : -1;
    camera->borderX = argc > 8 ? Value_GetArgFloat(args, 8) : 0;
    camera->borderY = argc > 9 ? Value_GetArgFloat(args, 9) : 0;
    // Builds the matrices at once from the new rectangle, so the camera can be used without
    // waiting for an Update.
    camera->Rebuild();
    Value_SetReal(&result, camera->id);
}

void camera_destroy(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    CCamera* camera = Prepare(result, "camera_destroy", argc, 1, args);
    if (!camera) return;
    // The active pointer is cleared before the camera goes, or camera_get_active would read the id
    // of a destroyed camera.
    if (g_CameraManager.active == camera) g_CameraManager.active = nullptr;
    g_CameraManager.DestroyCamera(camera->id);
}

void camera_apply(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CCamera* camera = Prepare(result, "camera_apply", argc, 1, args)) camera->Apply();
}

void camera_copy_transforms(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!CheckCount("camera_copy_transforms", argc, 2)) return;
    CCamera* dest = g_CameraManager.GetCamera(Value_GetArgInt32(args, 0));
    CCamera* source = g_CameraManager.GetCamera(Value_GetArgInt32(args, 1));
    // An unknown id is reported here, unlike in Prepare. The destination is tested first, so if
    // both are missing only that message appears.
    if (!dest) {
        Error_Report("camera_copy_transforms() - camera to copy to doesn't exist");
    } else if (!source) {
        Error_Report("camera_copy_transforms() - camera to copy from doesn't exist");
    } else if (dest == source) {
        Error_Report("camera_copy_transforms() - source and destination cameras are the same");
    } else {
        dest->x = source->x;
        dest->y = source->y;
        dest->width = source->width;
        dest->height = source->height;
        dest->speedX = source->speedX;
        dest->speedY = source->speedY;
        dest->borderX = source->borderX;
        dest->borderY = source->borderY;
        dest->angle = source->angle;
        // The setters work out the inverses, products and 2D flag for the destination. Its id,
        // target and scripts stay its own.
        dest->SetViewMat(source->view);
        dest->SetProjMat(source->projection);
    }
}

void camera_get_active(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, g_CameraManager.active ? g_CameraManager.active->id : -1);
}

void camera_get_default(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The default id is only a number and can outlast its camera, so it is looked up on each call
    // and answers -1 once the camera is gone.
    const bool exists = DefaultCameraId >= 0 && g_CameraManager.GetCamera(DefaultCameraId);
    Value_SetReal(&result, exists ? DefaultCameraId : -1);
}

void camera_set_default(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    // A negative or unknown id leaves the previous default in place.
    if (id >= 0 && g_CameraManager.GetCamera(id)) DefaultCameraId = id;
}

// The 16 numbers of a matrix argument; false (reported) when it is no array of 16.
bool ReadMatrix(const char* name, const RValue* value, float* out) {
    if (Value_Kind(value) != VALUE_ARRAY || !value->array) {
        Error_Report("%s() - array invalid (has it been created properly?)", name);
        return false;
    }
    if (value->array->length != 16) {
        Error_Report("%s() - must be 16 entries in array", name);
        return false;
    }
    // The array is flat and row by row: entry 7 is row 1, column 3. Each number is narrowed to
    // float.
    for (int i = 0; i < 16; ++i) out[i] = float(Value_ToReal(&value->array->items[i]));
    return true;
}

template <bool kView>
void SetMatrix(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const char* name = kView ? "camera_set_view_mat" : "camera_set_proj_mat";
    CCamera* camera = Prepare(result, name, argc, 2, args);
    float m[16];
    // The array is read before the camera is touched, so a bad one changes nothing.
    if (!camera || !ReadMatrix(name, &args[1], m)) return;
    // Rebuild replaces both matrices. Without this step a camera still dirty would be rebuilt at
    // its next Apply and lose the matrix set here. For the same reason a later change of position,
    // size or angle replaces the matrix again.
    if (camera->dirty) camera->Rebuild();
    if (kView) {
        camera->SetViewMat(m);
    } else {
        camera->SetProjMat(m);
    }
}

template <bool kView>
void GetMatrix(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    CCamera* camera = Prepare(result, kView ? "camera_get_view_mat" : "camera_get_proj_mat", argc, 1, args);
    if (!camera) return;
    // A position set just before this call is still waiting in the fields, so the matrices are
    // brought up to date before they are read.
    if (camera->dirty) camera->Rebuild();
    float m[16];
    if (kView) {
        camera->GetViewMat(m);
    } else {
        // The script receives the device form, with the second column negated, rather than the
        // stored projection.
        camera->GetDeviceProjMat(m);
    }
    double reals[16];
    for (int i = 0; i < 16; ++i) reals[i] = m[i];
    Graphics_ArrayFromReals(result, 16, reals);
}

// The setters of one or two float fields, marking the camera dirty when the
// rectangle changes.
struct FieldPair {
    const char* name;
    float CCamera::*first;
    float CCamera::*second;  // unused when count is 1
    int count;
    bool dirties;
};
// SetFields takes its row by number, so moving a row means changing the numbers in kCameraBuiltins
// too. Speed and border are used only while following and do not enter the matrices, so they do
// not mark the camera dirty. The angle row repeats its field because the second pointer needs a
// value, though a count of 1 keeps it from being written.
constexpr FieldPair kSetters[] = {
    {"camera_set_view_pos", &CCamera::x, &CCamera::y, 2, true},
    {"camera_set_view_size", &CCamera::width, &CCamera::height, 2, true},
    {"camera_set_view_angle", &CCamera::angle, &CCamera::angle, 1, true},
    {"camera_set_view_speed", &CCamera::speedX, &CCamera::speedY, 2, false},
    {"camera_set_view_border", &CCamera::borderX, &CCamera::borderY, 2, false},
};

template <int kIndex>
void SetFields(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const FieldPair& f = kSetters[kIndex];
    // One argument more than the fields, for the camera id: a position needs 3 and the angle 2.
    CCamera* camera = Prepare(result, f.name, argc, f.count + 1, args);
    if (!camera) return;
    camera->*f.first = Value_GetArgFloat(args, 1);
    if (f.count == 2) camera->*f.second = Value_GetArgFloat(args, 2);
    // The rebuild is put off, so setting position, size and angle in a row costs one rebuild
    // instead of three. Apply, Update or a matrix builtin does it later.
    if (f.dirties) camera->dirty = true;
}

struct FieldGetter {
    const char* name;
    float CCamera::*field;
};
// GetField takes its row by number, so the order here has to match the numbers in kCameraBuiltins.
constexpr FieldGetter kGetters[] = {
    {"camera_get_view_x", &CCamera::x},           {"camera_get_view_y", &CCamera::y},
    {"camera_get_view_width", &CCamera::width},   {"camera_get_view_height", &CCamera::height},
    {"camera_get_view_speed_x", &CCamera::speedX}, {"camera_get_view_speed_y", &CCamera::speedY},
    {"camera_get_view_border_x", &CCamera::borderX}, {"camera_get_view_border_y", &CCamera::borderY},
    {"camera_get_view_angle", &CCamera::angle},
};

template <int kIndex>
void GetField(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CCamera* camera = Prepare(result, kGetters[kIndex].name, argc, 1, args)) {
        // The fields hold the latest values even while the camera is dirty, so no rebuild is
        // needed.
        Value_SetReal(&result, camera->*kGetters[kIndex].field);
    }
}

void camera_set_view_target(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (CCamera* camera = Prepare(result, "camera_set_view_target", argc, 2, args)) {
        // The matrices do not depend on the target, so dirty stays as it is; the camera starts to
        // follow at its next Update.
        camera->target = Value_GetArgInt32(args, 1);
    }
}

void camera_get_view_target(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    CCamera* camera = Prepare(result, "camera_get_view_target", argc, 1, args);
    if (!camera) return;
    // A negative target, such as -1 for none, goes back as a plain number, and only the others
    // become references.
    if (camera->target < 0) {
        Value_SetReal(&result, camera->target);
    } else {
        Value_SetInstanceRef(&result, camera->target);
    }
}

// Reading goes straight to the slot, but writing goes through the camera's own setter, because
// that checks the value and makes the proxy a method needs.
struct ScriptAccess {
    const char* setter;
    const char* getter;
    RValue CCamera::*slot;
    void (CCamera::*set)(const RValue&, const char*);
};
// SetScript and GetScript share the row number, so each row must keep the setter, getter, slot and
// method of one script together.
constexpr ScriptAccess kScripts[] = {
    {"camera_set_begin_script", "camera_get_begin_script", &CCamera::beginScript, &CCamera::SetBeginScript},
    {"camera_set_end_script", "camera_get_end_script", &CCamera::endScript, &CCamera::SetEndScript},
    {"camera_set_update_script", "camera_get_update_script", &CCamera::updateScript, &CCamera::SetUpdateScript},
};

template <int kIndex>
void SetScript(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const ScriptAccess& s = kScripts[kIndex];
    // The builtin's name is passed on for the message, which then reads "camera_set_begin_script
    // :: invalid script reference".
    if (CCamera* camera = Prepare(result, s.setter, argc, 2, args)) (camera->*s.set)(args[1], s.setter);
}

template <int kIndex>
void GetScript(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const ScriptAccess& s = kScripts[kIndex];
    // A camera without a script answers -1, the same as an unknown camera.
    if (CCamera* camera = Prepare(result, s.getter, argc, 1, args)) Value_Assign(&result, &(camera->*s.slot));
}

// The last number is the argument count, the camera id included, and -1 marks a builtin that takes
// a varying number. The counts for the table-driven setters must agree with what Prepare is told
// to expect: SetFields<0> has two fields and so 3 arguments.
const BuiltinFunctionRecord kCameraBuiltins[] = {
    {"camera_create", camera_create, 0},
    {"camera_create_view", camera_create_view, -1},
    {"camera_destroy", camera_destroy, 1},
    {"camera_apply", camera_apply, 1},
    {"camera_copy_transforms", camera_copy_transforms, 2},
    {"camera_get_active", camera_get_active, 0},
    {"camera_get_default", camera_get_default, 0},
    {"camera_set_default", camera_set_default, 1},
    {"camera_set_view_mat", SetMatrix<true>, 2},
    {"camera_set_proj_mat", SetMatrix<false>, 2},
    {"camera_get_view_mat", GetMatrix<true>, 1},
    {"camera_get_proj_mat", GetMatrix<false>, 1},
    {"camera_set_view_pos", SetFields<0>, 3},
    {"camera_set_view_size", SetFields<1>, 3},
    {"camera_set_view_angle", SetFields<2>, 2},
    {"camera_set_view_speed", SetFields<3>, 3},
    {"camera_set_view_border", SetFields<4>, 3},
    {"camera_set_view_target", camera_set_view_target, 2},
    {"camera_set_begin_script", SetScript<0>, 2},
    {"camera_set_end_script", SetScript<1>, 2},
    {"camera_set_update_script", SetScript<2>, 2},
    {"camera_get_view_x", GetField<0>, 1},
    {"camera_get_view_y", GetField<1>, 1},
    {"camera_get_view_width", GetField<2>, 1},
    {"camera_get_view_height", GetField<3>, 1},
    {"camera_get_view_speed_x", GetField<4>, 1},
    {"camera_get_view_speed_y", GetField<5>, 1},
    {"camera_get_view_border_x", GetField<6>, 1},
    {"camera_get_view_border_y", GetField<7>, 1},
    {"camera_get_view_angle", GetField<8>, 1},
    {"camera_get_view_target", camera_get_view_target, 1},
    {"camera_get_begin_script", GetScript<0>, 1},
    {"camera_get_end_script", GetScript<1>, 1},
    {"camera_get_update_script", GetScript<2>, 1},
};

}  // namespace

// The span refers to the array rather than copying it, which works because the array has static
// storage.
const std::span<const BuiltinFunctionRecord> Camera_Builtins = kCameraBuiltins;
