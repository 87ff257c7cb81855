/*
 * Keeps cameras in a growable table of pointers where a camera's id is its slot index, and handles
 * their lookup, creation, copying, destruction and saving. Lookups try the last slot found, then
 * the view slots, then scan the table. Creation and loading both go through Insert, which sets the
 * id, while Free clears the manager's own pointers to a camera before deleting it. RoomStart makes
 * the scripts' instance and fills the view slots, and RoomEnd undoes this and destroys the room's
 * cameras. Loading can fill a separate manager, whose table Adopt then moves into this one.
 */
#include "graphics/cameras/CameraManager.h"

#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/ViewHost.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Conversions.h"

#include <cstdlib>
#include <cstring>

CCameraManager g_CameraManager;
int32_t DefaultCameraId = -1;

namespace {

// A saved table larger than this is taken as damaged rather than allocated.
constexpr int32_t kMaxSavedCapacity = 1 << 20;

// Buffers take an RValue, so the integer is wrapped in a real and buffer_s32 selects how it is
// stored.
void PutS32(IBuffer* buffer, int32_t number) {
    RValue value;
    Value_InitReal(&value, number);
    buffer->Write(buffer_s32, &value);
}

void PutF32(IBuffer* buffer, float number) {
    RValue value;
    Value_InitReal(&value, number);
    buffer->Write(buffer_f32, &value);
}

// Read returns 0 on success. On failure out becomes 0 and the result is false, so callers must
// test the result: a stored 0 gives the same number. The value is freed on both paths.
bool GetNumber(IBuffer* buffer, int type, double* out) {
    RValue value;
    Value_InitUnset(&value);
    const bool read = buffer->Read(type, &value) == 0;
    *out = read ? Value_ToReal(&value) : 0;
    Value_Free(&value);
    return read;
}

bool GetS32(IBuffer* buffer, int32_t* out) {
    double number = 0;
    if (!GetNumber(buffer, buffer_s32, &number)) return false;
    *out = int32_t(number);  // an s32 read is always in range
    return true;
}

bool GetF32(IBuffer* buffer, float* out) {
    double number = 0;
    if (!GetNumber(buffer, buffer_f32, &number)) return false;
    *out = float(number);
    return true;
}

// A method held as a script is an object with no number to save, so it is written as -1 and does
// not come back on load.
int32_t ScriptForSave(const RValue& script) {
    return Value_Kind(&script) == VALUE_OBJECT ? -1 : Value_ToInt32(&script);
}

}  // namespace

// Moves the pointers into a larger zeroed array, so new slots read as free. The cameras themselves
// stay where they are, and CCamera pointers held elsewhere remain valid. The new capacity must not
// be below the old one, since the old capacity decides how much is copied.
void CCameraManager::Grow(int32_t newCapacity) {
    auto** grown = static_cast<CCamera**>(std::calloc(size_t(newCapacity), sizeof(CCamera*)));
    if (cameras) std::memcpy(grown, cameras, size_t(capacity) * sizeof(CCamera*));
    std::free(cameras);
    cameras = grown;
    capacity = newCapacity;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    // The remembered index is only a hint: range, occupancy and id are checked again, so a stale
    // one falls through to the searches below.
    if (cachedIndex >= 0 && cachedIndex < capacity && cameras[cachedIndex] && cameras[cachedIndex]->id == id) {
        return cameras[cachedIndex];
    }
    for (CCamera* camera : viewSlots) {
        if (camera && camera->id == id) return camera;
    }
    if (id == -1) return nullptr;
    const int32_t index = IndexOf(id);
    return index >= 0 ? cameras[index] : nullptr;
}

// Returns the table slot of an id, or -1. A scan that succeeds remembers its slot, which makes
// repeated lookups of one camera cheap.
int32_t CCameraManager::IndexOf(int32_t id) {
    if (cachedIndex >= 0 && cachedIndex < capacity && cameras[cachedIndex] && cameras[cachedIndex]->id == id) {
        return cachedIndex;
    }
    for (int32_t i = 0; i < capacity; ++i) {
        if (cameras[i] && cameras[i]->id == id) {
            cachedIndex = i;
            return i;
        }
    }
    return -1;
}

CCamera* CCameraManager::CreateCamera() {
    auto* camera = new CCamera();
    Insert(camera, -1);
    return camera;
}

// Takes ownership of the camera and makes its slot its id. A negative slot asks for the first free
// one from searchStart on; an explicit slot, as used on loading, replaces whatever camera is
// there.
void CCameraManager::Insert(CCamera* camera, int32_t slot) {
    // Doubling cannot grow a capacity of 0, so the table starts at 1.
    if (capacity == 0) Grow(1);
    if (slot < 0) {
        for (int32_t i = searchStart < 0 ? 0 : searchStart; i < capacity; ++i) {
            if (!cameras[i]) {
                slot = i;
                break;
            }
        }
        if (slot < 0) {
            // With 4 slots and none free, the camera gets slot 4 and the table grows to 8.
            slot = capacity;
            Grow(capacity * 2);
        }
    } else {
        // Doubles when that reaches the slot, else leaves room beyond it: with capacity 4, slot 5
        // gives 8 and slot 40 gives 56.
        if (slot >= capacity) Grow(capacity * 2 > slot ? capacity * 2 : slot + 16);
        if (cameras[slot]) DestroyCamera(cameras[slot]->id);
    }
    cameras[slot] = camera;
    camera->id = slot;
    cachedIndex = slot;
}

int32_t CCameraManager::CreateFromRoomView(const CameraViewTemplate& view) {
    CCamera* camera = CreateCamera();
    camera->x = view.x;
    camera->y = view.y;
    camera->width = view.width;
    camera->height = view.height;
    camera->speedX = view.speedX;
    camera->speedY = view.speedY;
    camera->borderX = view.borderX;
    camera->borderY = view.borderY;
    camera->target = view.target;
    camera->angle = 0;
    // RebuildOrtho is given the centre, not the corner: a 640 by 480 view at (100, 50) passes
    // (420, 290).
    camera->RebuildOrtho(view.x + view.width / 2, view.y + view.height / 2);
    return camera->id;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    // This may grow the table, but source stays valid because only the array of pointers moves.
    CCamera* camera = CreateCamera();
    camera->x = source->x;
    camera->y = source->y;
    camera->width = source->width;
    camera->height = source->height;
    camera->speedX = source->speedX;
    camera->speedY = source->speedY;
    camera->borderX = source->borderX;
    camera->borderY = source->borderY;
    camera->angle = source->angle;
    camera->target = source->target;
    // Scripts go through the setters rather than plain assignment; the second argument names the
    // matching builtin.
    camera->SetBeginScript(source->beginScript, "camera_set_begin_script");
    camera->SetEndScript(source->endScript, "camera_set_end_script");
    camera->SetUpdateScript(source->updateScript, "camera_set_update_script");
    camera->SetViewMat(source->view);
    camera->SetProjMat(source->projection);
    // Marks the copy for destruction in RoomEnd.
    camera->roomCamera = true;
    return camera;
}

// Clears active, internal and the view slots where they point at this camera, then deletes it. The
// table entry is the caller's to clear first, as DestroyCamera and Clear do.
void CCameraManager::Free(CCamera* camera) {
    if (active == camera) active = nullptr;
    if (internal == camera) internal = nullptr;
    for (CCamera*& slot : viewSlots) {
        if (slot == camera) slot = nullptr;
    }
    delete camera;
}

// Does nothing for -1 or an unknown id. The slot and the remembered index are cleared before the
// delete, so that no lookup can reach the freed camera, and the view slots are rebuilt last from
// what remains.
void CCameraManager::DestroyCamera(int32_t id) {
    if (id == -1) return;
    const int32_t index = IndexOf(id);
    if (index < 0) return;
    CCamera* camera = cameras[index];
    GR_Surface_Stack_Forget_Camera(id);
    cameras[index] = nullptr;
    if (cachedIndex == index) cachedIndex = -1;
    Free(camera);
    UpdateViewSlots();
}

// An unknown id leaves no camera active.
void CCameraManager::SetActiveCamera(int32_t id) { active = GetCamera(id); }

// Made on first request and kept outside the table, so id lookups in the table do not find it;
// Clear deletes it.
CCamera* CCameraManager::GetInternalCamera() {
    if (!internal) internal = new CCamera();
    return internal;
}

void CCameraManager::UpdateViewSlots() {
    int32_t viewCameras[CAMERA_VIEW_SLOTS - 1];
    // Without a room the slots stay as they are, which is why Free has to clear a deleted camera
    // from them itself.
    if (!View_RoomViewCameras(viewCameras)) return;
    // GetCamera looks in these slots too, so they are emptied before being refilled from the
    // table.
    for (CCamera*& slot : viewSlots) slot = nullptr;
    viewSlots[0] = DefaultCameraId >= 0 ? GetCamera(DefaultCameraId) : nullptr;
    for (int32_t i = 0; i + 1 < CAMERA_VIEW_SLOTS; ++i) {
        viewSlots[i + 1] = viewCameras[i] == -1 ? nullptr : GetCamera(viewCameras[i]);
    }
}

// Adding the instance to the global container keeps the collector from freeing it. RoomEnd
// releases it, so the next room start makes a new one.
void CCameraManager::RoomStart() {
    if (!instance) {
        instance = new CInstance(0, 0, 0, View_InternalObject(), false);
        GC_AddToGlobalContainer(instance);
    }
    UpdateViewSlots();
}

// The scripts' instance leaves its object before it is given to the collector, which may free it
// after that object is gone.
void CCameraManager::ReleaseInstance() {
    if (!instance) return;
    instance->Unlink();
    GC_RemoveFromGlobalContainer(instance);
    instance = nullptr;
}

void CCameraManager::RoomEnd() {
    ReleaseInstance();
    // Starts at searchStart, where the slots for cameras made after the templates begin.
    for (int32_t i = searchStart < 0 ? 0 : searchStart; i < capacity; ++i) {
        if (cameras[i] && cameras[i]->roomCamera) DestroyCamera(cameras[i]->id);
    }
    active = nullptr;
    // Must follow the loop, because each DestroyCamera may fill the view slots again from the
    // room.
    for (CCamera*& slot : viewSlots) slot = nullptr;
}

// Deletes the cameras, the internal one included, but keeps the array and its capacity for reuse.
// It frees directly instead of calling DestroyCamera, so the view slots are not rebuilt after each
// camera. searchStart returns to 0, so callers that need it must save it first.
void CCameraManager::Clear() {
    for (int32_t i = 0; i < capacity; ++i) {
        if (!cameras[i]) continue;
        CCamera* camera = cameras[i];
        cameras[i] = nullptr;
        GR_Surface_Stack_Forget_Camera(camera->id);
        Free(camera);
    }
    active = nullptr;
    ReleaseInstance();
    cachedIndex = -1;
    searchStart = 0;
    delete internal;
    internal = nullptr;
    for (CCamera*& slot : viewSlots) slot = nullptr;
}

// Sets searchStart to the last occupied slot. With templates in slots 0 to 3 it becomes 3, and
// since that slot is taken the next camera gets slot 4. An empty table leaves it unchanged.
void CCameraManager::ProtectTemplates() {
    for (int32_t i = capacity - 1; i >= 0; --i) {
        if (cameras[i]) {
            searchStart = i;
            return;
        }
    }
}

// Writes the capacity, then for each slot a presence flag followed, if occupied, by the camera:
// its id, 96 matrix numbers, 9 floats and 6 integers. ReadCamera must read the same fields in the
// same order, so a change here needs the same change there.
void CCameraManager::Serialise(IBuffer* buffer) {
    PutS32(buffer, capacity);
    for (int32_t i = 0; i < capacity; ++i) {
        const CCamera* camera = cameras[i];
        PutS32(buffer, camera ? 1 : 0);
        if (!camera) continue;
        PutS32(buffer, camera->id);
        for (const float* m : {camera->projection, camera->view, camera->viewProjection, camera->inverseProjection,
                               camera->inverseView, camera->inverseViewProjection}) {
            for (int e = 0; e < 16; ++e) PutF32(buffer, m[e]);
        }
        for (float field : {camera->x, camera->y, camera->width, camera->height, camera->speedX, camera->speedY,
                            camera->borderX, camera->borderY, camera->angle}) {
            PutF32(buffer, field);
        }
        PutS32(buffer, camera->target);
        PutS32(buffer, ScriptForSave(camera->beginScript));
        PutS32(buffer, ScriptForSave(camera->endScript));
        PutS32(buffer, ScriptForSave(camera->updateScript));
        PutS32(buffer, camera->is2D ? 1 : 0);
        PutS32(buffer, camera->dirty ? 1 : 0);
    }
}

namespace {

// One saved camera, after its presence flag; null when the buffer ran out.
CCamera* ReadCamera(IBuffer* buffer) {
    auto* camera = new CCamera();
    // Once a read fails, ok stays false and the remaining reads are skipped, so a short buffer is
    // handled in one place below.
    bool ok = GetS32(buffer, &camera->id);
    for (float* m : {camera->projection, camera->view, camera->viewProjection, camera->inverseProjection,
                     camera->inverseView, camera->inverseViewProjection}) {
        for (int e = 0; e < 16 && ok; ++e) ok = GetF32(buffer, &m[e]);
    }
    for (float* field : {&camera->x, &camera->y, &camera->width, &camera->height, &camera->speedX, &camera->speedY,
                         &camera->borderX, &camera->borderY, &camera->angle}) {
        if (ok) ok = GetF32(buffer, field);
    }
    // Target, begin, end and update script, 2D flag and dirty flag, in the order Serialise writes
    // them.
    int32_t numbers[6] = {};
    for (int32_t& number : numbers) {
        if (ok) ok = GetS32(buffer, &number);
    }
    // The id becomes a slot in Insert, so the bound also limits how far a damaged id could make
    // the table grow.
    if (!ok || camera->id < 0 || camera->id >= kMaxSavedCapacity) {
        delete camera;
        return nullptr;
    }
    camera->target = numbers[0];
    Value_SetReal(&camera->beginScript, numbers[1]);
    Value_SetReal(&camera->endScript, numbers[2]);
    Value_SetReal(&camera->updateScript, numbers[3]);
    camera->is2D = numbers[4] != 0;
    camera->dirty = numbers[5] != 0;
    return camera;
}

}  // namespace

bool CCameraManager::Deserialise(IBuffer* buffer) {
    // Clear resets searchStart, so it is carried over to keep the template slots protected.
    const int32_t keptStart = searchStart;
    Clear();
    searchStart = keptStart;
    int32_t count = 0;
    if (!GetS32(buffer, &count) || count < 0 || count > kMaxSavedCapacity) return false;
    for (int32_t i = 0; i < count; ++i) {
        int32_t present = 0;
        if (!GetS32(buffer, &present)) return false;
        if (!present) continue;
        CCamera* camera = ReadCamera(buffer);
        if (!camera) {
            Clear();
            return false;
        }
        // The saved id picks the slot, so scripts' stored ids still match. If two saved cameras
        // share an id, the later replaces the earlier.
        Insert(camera, camera->id);
    }
    return true;
}

// Takes only the array and its capacity, after discarding the cameras held here. This manager
// keeps its own searchStart, and its view slots are empty until the next UpdateViewSlots.
void CCameraManager::Adopt(CCameraManager& staged) {
    const int32_t keptStart = searchStart;
    Discard();
    cameras = staged.cameras;
    capacity = staged.capacity;
    // Emptied so that clearing or discarding the staged manager later cannot free the cameras that
    // now belong here.
    staged.cameras = nullptr;
    staged.capacity = 0;
    searchStart = keptStart;
}

// Unlike Clear, this also gives up the array itself; Insert allocates a new one when next needed.
void CCameraManager::Discard() {
    Clear();
    std::free(cameras);
    cameras = nullptr;
    capacity = 0;
}

void Camera_ResetForGameData() {
    g_CameraManager.Clear();
    // The table is empty and searchStart is 0 at this point, so the default camera gets id 0.
    DefaultCameraId = g_CameraManager.CreateCamera()->id;
}

void Camera_Shutdown() {
    g_CameraManager.Clear();
    DefaultCameraId = -1;
}

CCamera* Camera_DefaultOrInternal() {
    // The id can outlive its camera, since DestroyCamera does not reset it, so the lookup may
    // still give null.
    CCamera* camera = DefaultCameraId >= 0 ? g_CameraManager.GetCamera(DefaultCameraId) : nullptr;
    return camera ? camera : g_CameraManager.GetInternalCamera();
}
