#pragma once

#include <cstdint>

// The view ports as room drawing last set them up, and the conversions between window positions
// and room positions through them: the letterbox of the application surface inside the window,
// the surface's scale to the window and each view's rectangle (optionally rotated) drawn into its
// port. Main thread only.

inline constexpr int32_t VIEW_PORT_COUNT = 32;

struct ViewPortEntry {
    bool inUse = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;  // room coordinates
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;  // application-surface pixels
    float angle = 0;                                            // degrees
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// Entries 0-7 are one per room view; an entry outside 0-31 is ignored.
void IO_ViewPortSet(int32_t entry, float portX, float portY, float portWidth, float portHeight, float viewX,
                    float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId, int32_t cameraId);
void IO_ViewPortClear(int32_t entry);
// Every entry unused; the application surface requested and in use again.
void IO_ViewPortsReset();
const ViewPortEntry* IO_ViewPort(int32_t entry);
int32_t IO_ViewPortsInUse();

// A window point in room coordinates through the view that shows it (the highest-numbered one when
// ports overlap, the lowest-numbered candidate when none does), or scaled to the room when no view
// draws to the window.
void IO_WindowToRoom(int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);
// Through one port only; nothing is written for an entry outside 0-31, not in use or of no size.
void IO_WindowToRoomThroughPort(int32_t entry, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY);
// A room point to the window through one port; the rounded input when the port cannot convert.
void IO_RoomToWindowThroughPort(int32_t entry, float roomX, float roomY, int32_t* windowX, int32_t* windowY);
// Device 0's window position through one port; 0 for a port that cannot convert it.
int32_t IO_WindowViewMouseX(int32_t entry);
int32_t IO_WindowViewMouseY(int32_t entry);
// The port that contains the window point, or -1 (also without a room or a view on the window).
int32_t IO_FindPortAtWindowPoint(int32_t windowX, int32_t windowY);
// The window rectangle that the application surface covers.
void IO_GetAppSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// Of `count` display rectangles (8 doubles each, elements 4-7 left, top, right, bottom): the one
// that overlaps the window rectangle most (the first on ties), else with allowNearest the one
// nearest to it, else -1.
int32_t Display_FindBestRect(double x, double y, double width, double height, int32_t count, const double* rects,
                             bool allowNearest);
