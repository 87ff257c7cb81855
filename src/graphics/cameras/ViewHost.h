#pragma once

#include <cstdint>

// What cameras and surfaces read of the running game, which the runner core owns and connects at
// start-up (the graphics area cannot link the core). Unconnected, there is no room, the game is
// of the newer format and the frame number is 0.
struct ViewHost {
    const bool* version2 = nullptr;  // the data file's newer-format flag
    // The current room's size; false without a current room.
    bool (*roomSize)(int32_t* width, int32_t* height) = nullptr;
    // The camera ids of the current room's 8 views; false without a current room.
    bool (*roomViewCameras)(int32_t* cameras) = nullptr;
    const int64_t* frameNumber = nullptr;  // counts frames; stamps the 2D camera cache
    const bool* guiDrawing = nullptr;      // true while the GUI events draw
    // The runner's own object, which no game object is: the camera scripts' instance belongs to it,
    // so that it never counts among a game object's instances.
    const int32_t* internalObject = nullptr;
    // The window rectangle (left, top, right, bottom) the application surface is drawn into.
    void (*appSurfaceRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = nullptr;
};
extern ViewHost g_ViewHost;

bool View_IsVersion2();
bool View_RoomSize(int32_t* width, int32_t* height);
bool View_RoomViewCameras(int32_t* cameras);
int32_t View_FrameNumber();
bool View_GuiDrawing();
int32_t View_InternalObject();  // -1 unconnected
// Unconnected, the rectangle is left as given.
void View_AppSurfaceRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
