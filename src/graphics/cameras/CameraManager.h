#pragma once

#include <cstdint>

struct CCamera;
class CInstance;
class IBuffer;

inline constexpr int32_t CAMERA_VIEW_SLOTS = 9;  // the default camera, then the room's 8 views

// The template of a room view that a camera is made from when the game data is read.
struct CameraViewTemplate {
    float x, y, width, height;
    float speedX, speedY, borderX, borderY;
    int32_t target;
};

// Owns every camera, addressed by id (its slot in the table). Main thread only.
struct CCameraManager {
    CCamera* active = nullptr;
    CInstance* instance = nullptr;  // self and other of camera scripts; made at first room start
    CCamera** cameras = nullptr;
    int32_t capacity = 0;
    CCamera* viewSlots[CAMERA_VIEW_SLOTS] = {};
    int32_t searchStart = 0;  // new cameras look for a free slot from here
    int32_t cachedIndex = -1;
    CCamera* internal = nullptr;

    CCamera* GetCamera(int32_t id);
    int32_t IndexOf(int32_t id);
    CCamera* CreateCamera();
    int32_t CreateFromRoomView(const CameraViewTemplate& view);
    CCamera* CloneCamera(int32_t id);
    void Insert(CCamera* camera, int32_t slot);
    void DestroyCamera(int32_t id);
    void SetActiveCamera(int32_t id);
    CCamera* GetInternalCamera();
    // Slot 0 the default camera, slots 1-8 the current room's view cameras; nothing without a room.
    void UpdateViewSlots();
    void RoomStart();
    void RoomEnd();
    void Clear();
    // Templates made so far keep their slots: later cameras search past them.
    void ProtectTemplates();
    void Serialise(IBuffer* buffer);
    // False when the buffer ran out or held an impossible count; the table is then empty.
    bool Deserialise(IBuffer* buffer);
    // A saved table is read into a manager of its own, so that nothing live changes until the whole
    // save has been read: Adopt takes its cameras over (it is left empty), Discard drops them.
    void Adopt(CCameraManager& staged);
    void Discard();

private:
    void Grow(int32_t newCapacity);
    void Free(CCamera* camera);
    void ReleaseInstance();
};

extern CCameraManager g_CameraManager;
// The camera drawn through when a room view names none; -1 for none.
extern int32_t DefaultCameraId;

// Start of a data-file load: the table cleared and a fresh default camera made.
void Camera_ResetForGameData();
// Drops every camera and the camera scripts' instance before the runner frees the game's objects,
// so that nothing here points at what the last collection frees.
void Camera_Shutdown();
// The default camera when it exists, else the internal one.
CCamera* Camera_DefaultOrInternal();
