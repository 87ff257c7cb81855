#pragma once

#include <cstdint>

class CRoom;

// The room side of cameras and views: the template cameras of the rooms' views, the per-room
// clones, and the per-frame update of the running room's 8 views.

// Lets cameras and surfaces read the running room, the game's format and the frame count.
void RoomViews_ConnectHost();
// Newer-format games: one template camera for every view of every table room, each view naming it.
void Room_CreateViewCameras();
// Newer-format games: each view of the room names a fresh clone of its camera. With keep, the
// clones outlive room end (a duplicated table room). A view whose camera is gone takes a clone of
// the fallback room's view camera (a stored room entered again).
void Room_CloneViewCameras(CRoom* room, const CRoom* fallback, bool keep);
// Once a frame before drawing: the visible views follow their targets and the view-port table and
// port scale are set from them.
void View_UpdateAll();
