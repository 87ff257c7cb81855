/*
 * Converts points between the window and the room through a table of view ports. Room drawing
 * fills the table; each conversion takes fresh display metrics where it needs the letterbox, maps
 * a window point to the application surface, then to the port, then to the room, either through
 * the port's camera or through its view rectangle and angle. Finding the port under a point uses
 * the same conversion followed by a containment test, so the two steps must stay in agreement.
 */
#include "input/ViewPorts.h"

#include "core/datafile/GameData.h"
#include "core/frame/Window.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "graphics/cameras/Camera.h"
#include "graphics/cameras/CameraManager.h"
#include "input/InputState.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cmath>

namespace {

// inUse counts the entries whose own inUse is set; IO_ViewPortSet and IO_ViewPortClear change it
// only when an entry changes state.
struct ViewPortTable {
    ViewPortEntry entries[VIEW_PORT_COUNT];
    int32_t inUse = 0;
};
ViewPortTable s_ports;

// The angle conversions take pi in single precision.
constexpr double kPi = double(3.1415927f);

// What the conversions read of the display: the application surface (W x H), the window drawing
// size (DW x DH) and client size (CW x CH), and the letterbox offsets. The window keeps one size
// for drawing and client until the graphics device tells them apart; ports are not scaled yet.
struct DisplayMetrics {
    // The sizes have no defaults; Metrics assigns them all before it returns.
    double surfaceWidth, surfaceHeight;
    double drawWidth, drawHeight;
    double clientWidth, clientHeight;
    int32_t offsetX = 0, offsetY = 0;
    bool letterboxed = false;
    double portScaleX = 1, portScaleY = 1;
};

// Built anew for each conversion, so a resized window or surface takes effect at once.
DisplayMetrics Metrics() {
    DisplayMetrics d;
    d.drawWidth = d.clientWidth = Window_State.clientWidth;
    d.drawHeight = d.clientHeight = Window_State.clientHeight;
    // Without a surface the window size stands in for it, which makes the surface scale 1.
    const bool hasSurface = g_ApplicationSurface.width > 0 && g_ApplicationSurface.height > 0;
    d.surfaceWidth = hasSurface ? g_ApplicationSurface.width : d.drawWidth;
    d.surfaceHeight = hasSurface ? g_ApplicationSurface.height : d.drawHeight;
    // The positive sizes are part of the condition because the aspect ratios below divide by both.
    d.letterboxed = (g_GameData.infoFlags & HEADER_FLAG_KEEP_ASPECT) && g_ApplicationSurface.drawingEnabled &&
                    d.surfaceWidth > 0 && d.surfaceHeight > 0;
    if (d.letterboxed) {
        const double W = d.surfaceWidth, H = d.surfaceHeight, DW = d.drawWidth, DH = d.drawHeight;
        // A window taller than the surface's shape gets bars above and below, otherwise at the
        // sides. A 640x320 surface in a 1000x600 window needs 500 rows, so offsetY is (600 - 500)
        // / 2 = 50.
        if (DH > DW / (W / H)) {
            d.offsetY = Double_TruncToInt32((DH - (H / W) * DW) * 0.5);
        } else {
            d.offsetX = Double_TruncToInt32((DW - (W / H) * DH) * 0.5);
        }
    }
    return d;
}

// The factor from window pixels inside the letterbox to another extent; 1 when the window has
// no inner size (minimised, or not made yet), so that nothing divides by zero.
double Scale(double extent, double client, int32_t offset) {
    // The offset is one bar, so both are taken off: 600 with an offset of 50 leaves 500, and a
    // surface extent of 320 gives a factor of 0.64.
    const double inner = client - 2.0 * offset;
    return inner > 0 ? extent / inner : 1.0;
}

// In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
int32_t Round(double value) { return Double_TruncToInt32(std::nearbyint(value)); }

bool IsEntry(int32_t entry) { return entry >= 0 && entry < VIEW_PORT_COUNT; }

// A port whose room view is visible and draws to the window.
bool IsCandidate(int32_t entry) {
    // The entry is checked against ROOM_VIEW_COUNT before it indexes the room's views; ports
    // beyond that have no room view and are not candidates.
    if (!s_ports.entries[entry].inUse || entry >= ROOM_VIEW_COUNT || !Run_Room) return false;
    const RoomView& view = Run_Room->views[entry];
    return view.visible && view.surfaceId == -1;
}

// Lets IO_WindowToRoom choose between going through ports and stretching the room over the window.
bool AnyCandidate() {
    for (int32_t entry = 0; entry < VIEW_PORT_COUNT; ++entry) {
        if (IsCandidate(entry)) return true;
    }
    return false;
}

// A camera-model port's camera with its matrices up to date; null when it has none.
CCamera* PortCamera(const ViewPortEntry& p) {
    CCamera* camera = g_CameraManager.GetCamera(p.cameraId);
    if (camera && camera->dirty) camera->Rebuild();
    return camera;
}

// Writes the room point of a window point. The outputs stay as the caller left them when the port
// is unused or has no size, so callers that need a default must set it first.
void ThroughPort(const DisplayMetrics& d, int32_t entry, int32_t wx, int32_t wy, int32_t* rx, int32_t* ry) {
    const ViewPortEntry& p = s_ports.entries[entry];
    if (!p.inUse || p.portWidth == 0 || p.portHeight == 0) return;
    // The bar comes off first, then the surface scale applies, then the port's corner is
    // subtracted. With a bar of 50 and a factor of 0.64, window y 300 becomes surface y 160.
    const int32_t ax = Double_TruncToInt32(Scale(d.surfaceWidth, d.clientWidth, d.offsetX) / d.portScaleX *
                                           (wx - d.offsetX)) -
                       Double_TruncToInt32(p.portX);
    const int32_t ay = Double_TruncToInt32((wy - d.offsetY) *
                                           (Scale(d.surfaceHeight, d.clientHeight, d.offsetY) / d.portScaleY)) -
                       Double_TruncToInt32(p.portY);
    if (g_GameData.version2) {
        // Ports of the camera model convert through their camera's inverse view-projection; without
        // a camera the surface point stands.
        CCamera* camera = PortCamera(p);
        if (!camera) {
            *rx = ax;
            *ry = ay;
            return;
        }
        const float* m = camera->inverseViewProjection;
        // The port's extent maps to -1 to 1, the range the inverse matrix takes: 160 in a port 640
        // wide gives -0.5.
        const double nx = double(ax) / p.portWidth * 2 - 1, ny = double(ay) / p.portHeight * 2 - 1;
        *rx = Double_TruncToInt32(m[4] * ny + m[0] * nx + m[12] + 0.5);
        *ry = Double_TruncToInt32(m[5] * ny + m[1] * nx + m[13] + 0.5);
        return;
    }
    const double vw = p.viewWidth, vh = p.viewHeight, pw = p.portWidth, ph = p.portHeight;
    // An angle this close to zero needs no turn, so the point is only scaled from port to view
    // size and moved by the view's corner.
    if (std::fabs(p.angle) < 0.0001) {
        *rx = Round(p.viewX + ax * vw / pw);
        *ry = Round(ay * vh / ph + p.viewY);
        return;
    }
    const double e = -p.angle * kPi / 180.0;
    // Offsets from the view's centre, since the view turns about its centre. At 480 in a port 640
    // wide that shows a view 320 wide, u is 240 - 160 = 80.
    const double u = ax * vw / pw - vw / 2, v = ay * vh / ph - vh / 2;
    *rx = Round(std::cos(e) * u + p.viewX + vw / 2 + std::sin(e) * v);
    *ry = Round(p.viewY + vh / 2 - std::sin(e) * u + std::cos(e) * v);
}

// Whether the port shows the window point, whose conversion through it is (rx, ry); right and
// bottom edges are outside.
bool PortContains(const DisplayMetrics& d, int32_t entry, int32_t wx, int32_t wy, int32_t rx, int32_t ry) {
    const ViewPortEntry& p = s_ports.entries[entry];
    // Ports of the camera model compare the surface point with the port rectangle and do not use
    // rx and ry.
    if (g_GameData.version2) {
        const int32_t sx = Double_TruncToInt32(Scale(d.surfaceWidth, d.clientWidth, d.offsetX) / d.portScaleX *
                                               (wx - d.offsetX));
        const int32_t sy = Double_TruncToInt32(Scale(d.surfaceHeight, d.clientHeight, d.offsetY) / d.portScaleY *
                                               (wy - d.offsetY));
        return sx >= p.portX && sx < p.portX + p.portWidth && sy >= p.portY && sy < p.portY + p.portHeight;
    }
    // Other ports compare the converted point with the view rectangle, so rx and ry must already
    // come from ThroughPort for this entry.
    return rx >= p.viewX && rx < p.viewX + p.viewWidth && ry >= p.viewY && ry < p.viewY + p.viewHeight;
}

}  // namespace

void IO_ViewPortSet(int32_t entry, float portX, float portY, float portWidth, float portHeight, float viewX,
                    float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId, int32_t cameraId) {
    if (!IsEntry(entry)) return;
    ViewPortEntry& p = s_ports.entries[entry];
    // Setting an entry that is already in use replaces it without counting it twice.
    if (!p.inUse) ++s_ports.inUse;
    // The values follow the field order of ViewPortEntry, view before port, while the parameters
    // give the port first.
    p = {true, viewX, viewY, viewWidth, viewHeight, portX, portY, portWidth, portHeight, angle, surfaceId, cameraId};
}

void IO_ViewPortClear(int32_t entry) {
    if (!IsEntry(entry)) return;
    if (s_ports.entries[entry].inUse) --s_ports.inUse;
    s_ports.entries[entry] = ViewPortEntry();
}

void IO_ViewPortsReset() {
    s_ports = ViewPortTable();
    // Metrics reads this flag, so letterboxing can apply again from the next conversion.
    g_ApplicationSurface.drawingEnabled = true;
}

const ViewPortEntry* IO_ViewPort(int32_t entry) { return IsEntry(entry) ? &s_ports.entries[entry] : nullptr; }
int32_t IO_ViewPortsInUse() { return s_ports.inUse; }

void IO_WindowToRoom(int32_t wx, int32_t wy, int32_t* roomX, int32_t* roomY) {
    const DisplayMetrics d = Metrics();
    // Without a room there is nothing to scale to, so only the letterbox offset is removed.
    if (!Run_Room) {
        *roomX = wx - d.offsetX;
        *roomY = wy - d.offsetY;
        return;
    }
    // The whole room is taken to fill the area inside the bars: a room 1280 wide over 640 inner
    // pixels turns an inner x of 160 into 320.
    if (!AnyCandidate()) {
        *roomX = Double_TruncToInt32((wx - d.offsetX) * Scale(Run_Room->width, d.clientWidth, d.offsetX));
        *roomY = Double_TruncToInt32((wy - d.offsetY) * Scale(Run_Room->height, d.clientHeight, d.offsetY));
        return;
    }
    // Each pass overwrites the outputs, so when no port contains the point the last candidate
    // converted, the lowest-numbered, decides the result.
    for (int32_t entry = VIEW_PORT_COUNT - 1; entry >= 0; --entry) {
        if (!IsCandidate(entry)) continue;
        ThroughPort(d, entry, wx, wy, roomX, roomY);
        if (PortContains(d, entry, wx, wy, *roomX, *roomY)) return;
    }
}

void IO_WindowToRoomThroughPort(int32_t entry, int32_t windowX, int32_t windowY, int32_t* roomX, int32_t* roomY) {
    if (IsEntry(entry)) ThroughPort(Metrics(), entry, windowX, windowY, roomX, roomY);
}

void IO_RoomToWindowThroughPort(int32_t entry, float roomX, float roomY, int32_t* windowX, int32_t* windowY) {
    *windowX = Round(roomX);
    *windowY = Round(roomY);
    if (!IsEntry(entry)) return;
    const ViewPortEntry& p = s_ports.entries[entry];
    // The view's size is the divisor here, where ThroughPort divides by the port's. The rounded
    // room point written above stays as the result.
    if (!p.inUse || p.viewWidth == 0 || p.viewHeight == 0) return;
    if (g_GameData.version2) {
        // Ports of the camera model convert through their camera, which must exist.
        CCamera* camera = PortCamera(p);
        if (!camera) return;
        const float* v = camera->viewProjection;
        // The matrix result is divided by w, then taken from -1 to 1 onto the port: 0 in a port
        // 640 wide at portX 100 gives 0.5 * 640 + 100 = 420.
        const double w = v[3] * roomX + v[7] * roomY + v[15];
        *windowX = Double_TruncToInt32(((v[0] * roomX + v[4] * roomY + v[12]) / w * 0.5 + 0.5) * p.portWidth + p.portX);
        *windowY = Double_TruncToInt32(((v[1] * roomX + v[5] * roomY + v[13]) / w * 0.5 + 0.5) * p.portHeight + p.portY);
        return;
    }
    // Offsets from the port's corner: room x 50 in a view at 10 and 320 wide, shown 640 wide,
    // gives 80.
    const double fx = (roomX - p.viewX) * p.portWidth / p.viewWidth;
    const double fy = (roomY - p.viewY) * p.portHeight / p.viewHeight;
    if (std::fabs(p.angle) < 0.01) {
        *windowX = Round(p.portX + fx);
        *windowY = Round(fy + p.portY);
        return;
    }
    // The sign is opposite to the one in ThroughPort, so this turns the other way, here about the
    // port's centre and in port pixels.
    const double e = p.angle * kPi / 180.0;
    const double u = fx - p.portWidth / 2.0, v = fy - p.portHeight / 2.0;
    *windowX = Round(std::cos(e) * u + p.portX + p.portWidth / 2.0 + std::sin(e) * v);
    *windowY = Round(p.portY + p.portHeight / 2.0 - std::sin(e) * u + std::cos(e) * v);
}

// The conversion yields both coordinates and this keeps one; the zeros are the answer when nothing
// gets written.
int32_t IO_WindowViewMouseX(int32_t entry) {
    int32_t x = 0, y = 0;
    IO_WindowToRoomThroughPort(entry, IO_GetWindowMouseX(0), IO_GetWindowMouseY(0), &x, &y);
    return x;
}

int32_t IO_WindowViewMouseY(int32_t entry) {
    int32_t x = 0, y = 0;
    IO_WindowToRoomThroughPort(entry, IO_GetWindowMouseX(0), IO_GetWindowMouseY(0), &x, &y);
    return y;
}

int32_t IO_FindPortAtWindowPoint(int32_t windowX, int32_t windowY) {
    if (!Run_Room) return -1;
    const DisplayMetrics d = Metrics();
    // The same descending scan as IO_WindowToRoom, so the highest-numbered port wins an overlap in
    // both.
    for (int32_t entry = VIEW_PORT_COUNT - 1; entry >= 0; --entry) {
        if (!IsCandidate(entry)) continue;
        int32_t rx = 0, ry = 0;
        ThroughPort(d, entry, windowX, windowY, &rx, &ry);
        if (PortContains(d, entry, windowX, windowY, rx, ry)) return entry;
    }
    return -1;
}

void IO_GetAppSurfaceRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const DisplayMetrics d = Metrics();
    *x1 = *y1 = 0;
    *x2 = Double_TruncToInt32(d.drawWidth);
    *y2 = Double_TruncToInt32(d.drawHeight);
    if (!d.letterboxed) return;
    const double a = d.surfaceWidth / d.surfaceHeight, DW = d.drawWidth, DH = d.drawHeight;
    // The same choice of bars as in Metrics. For a 640x320 surface in a 1000x600 window the result
    // runs from y 50 to y 550 at full width.
    if (DH > DW / a) {
        const int32_t g = Double_TruncToInt32((DH - DW / a) * 0.5);
        *y1 = g;
        *y2 = Double_TruncToInt32(DW / a + g);
    } else {
        const int32_t g = Double_TruncToInt32((DW - a * DH) * 0.5);
        *x1 = g;
        *x2 = Double_TruncToInt32(a * DH + g);
    }
}

int32_t Display_FindBestRect(double x, double y, double width, double height, int32_t count, const double* rects,
                             bool allowNearest) {
    int32_t best = -1;
    double bestArea = -1;
    for (int32_t i = 0; i < count; ++i) {
        const double* r = rects + size_t(i) * 8;
        const double left = r[4], top = r[5], right = r[6], bottom = r[7];
        // Rectangles that only touch pass this test with an area of 0, which still beats the
        // starting bestArea of -1.
        if (left > x + width || x > right || top > y + height || y > bottom) continue;
        const double area = (std::min(right, x + width) - std::max(left, x)) * (std::min(bottom, y + height) - std::max(top, y));
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    // Beyond this point best is -1, which the second search uses to accept its first rectangle.
    if (best >= 0 || !allowNearest) return best;
    double bestDistance = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double* r = rects + size_t(i) * 8;
        // The gap on each axis is 0 where the ranges overlap. A window from 500 to 600 and a
        // display starting at 700 are 100 apart.
        const double dx = std::max({r[4] - (x + width), x - r[6], 0.0});
        const double dy = std::max({r[5] - (y + height), y - r[7], 0.0});
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (best < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
