/*
 * Turns the GUI settings, the window size and the application surface's size into the view matrix
 * the GUI draws with, its inverse, and the GUI size that scripts read. GR_Reset_GUI_Projection
 * sets viewport and projection, then calls Draw_RefreshGUITransform, which builds the matrices
 * with Draw_BuildGUIMatrices, installs the view and updates the culling rectangle.
 * Display_TransformPoint reads the inverse left in g_GuiSettings, so it answers by the last build,
 * not by settings changed since.
 */
#include "graphics/surfaces/GuiTransform.h"

#include "graphics/cameras/ViewHost.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/Display.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "runtime/values/Double.h"

#include <algorithm>
#include <cmath>

GuiSettings g_GuiSettings;

namespace {

// The render-target orientation sign: 1 here, so projections built for surfaces flip y.
constexpr int32_t kOrientationSign = 1;
// Places GUI depth 0 between the projection's near and far planes.
constexpr float kGuiEyeDepth = 16000.0f;

bool HasApplicationSurface() { return GR_Surface_Exists(g_ApplicationSurface.id); }

// The GUI size in GUI pixels before scaling: the setting, else what it follows.
int32_t FollowedWidth(bool windowFirst) {
    // Zero counts as a set size; only a negative one falls through to the window or the surface.
    if (g_GuiSettings.width >= 0) return g_GuiSettings.width;
    if (windowFirst || !HasApplicationSurface()) return GR_Window_Get_Width();
    return GR_Surface_Get_Width(g_ApplicationSurface.id);
}
int32_t FollowedHeight(bool windowFirst) {
    if (g_GuiSettings.height >= 0) return g_GuiSettings.height;
    if (windowFirst || !HasApplicationSurface()) return GR_Window_Get_Height();
    return GR_Surface_Get_Height(g_ApplicationSurface.id);
}

// A scale of 0 counts as 1 rather than dividing by it.
float Usable(float scale) { return scale == 0 ? 1.0f : scale; }

int32_t Scaled(int32_t size, float scale) { return Double_TruncToInt32(double(size) / double(Usable(scale))); }

// The part of the room drawing culls against while the GUI draws: the window seen through the GUI.
void SetVisibleGuiArea(float sx, float sy, float ox, float oy) {
    // Solves gui * scale + offset = -w / 2 and +w / 2 for the window's edges, rounding outward so
    // that partly visible units are kept. With w 1280, sx 2 and ox -640 the x range is 0 to 640.
    const double w = GR_Window_Get_Width(), h = GR_Window_Get_Height();
    g_VisibleBounds = {float(Double_TruncToInt32(std::floor((-w / 2 - ox) / sx))),
                       float(Double_TruncToInt32(std::floor((-h / 2 - oy) / sy))),
                       float(Double_TruncToInt32(std::ceil((w / 2 - ox) / sx))),
                       float(Double_TruncToInt32(std::ceil((h / 2 - oy) / sy)))};
}

}  // namespace

void Draw_BuildGUIMatrices(float* view, float* inverse, float* sx, float* sy, float* ox, float* oy) {
    GuiSettings& gui = g_GuiSettings;
    const float w = float(GR_Window_Get_Width()), h = float(GR_Window_Get_Height());
    const float guiWidth = float(FollowedWidth(false)), guiHeight = float(FollowedHeight(false));
    int32_t left = 0, top = 0, right = int32_t(w), bottom = int32_t(h);
    View_AppSurfaceRect(&left, &top, &right, &bottom);
    // Offsets count from the window's centre in both branches. A GUI 320 wide over a rectangle
    // 1280 wide gets sx 4 and ox -640.
    if (gui.maximise) {
        *ox = -std::floor(w * 0.5f) + (gui.offsetX != GUI_OFFSET_UNSET ? gui.offsetX : 0.0f);
        *oy = -std::floor(h * 0.5f) + (gui.offsetY != GUI_OFFSET_UNSET ? gui.offsetY : 0.0f);
        *sx = Usable(gui.scaleX);
        *sy = Usable(gui.scaleY);
    } else {
        // A GUI of no size has nothing to scale to: it stays at one unit per pixel.
        *sx = guiWidth > 0 ? float(right - left) / guiWidth : 1.0f;
        *sy = guiHeight > 0 ? float(bottom - top) / guiHeight : 1.0f;
        *ox = -float(right - left) * 0.5f;
        *oy = -float(bottom - top) * 0.5f;
    }
    GR_Matrix_Identity(view);
    view[0] = *sx;
    view[5] = *sy;
    view[12] = *ox;
    view[13] = *oy;
    view[14] = kGuiEyeDepth;
    GR_Matrix_Identity(inverse);
    inverse[0] = 1 / *sx;
    inverse[5] = 1 / *sy;
    // Undoes pixel = x * sx + ox + w / 2. With w 1280, sx 2 and ox -640 this term is 0, and pixel
    // 200 maps to GUI 100.
    inverse[12] = -(w * 0.5f + *ox) / *sx;
    inverse[13] = -(h * 0.5f + *oy) / *sy;
    inverse[14] = -1;
    // Draw_RefreshGUITransform passes the settings' own array, and std::copy must not be given a
    // destination that starts inside its source.
    if (inverse != gui.inverse) std::copy(inverse, inverse + 16, gui.inverse);
}

void Draw_RefreshGUITransform() {
    float view[16], sx, sy, ox, oy;
    Draw_BuildGUIMatrices(view, g_GuiSettings.inverse, &sx, &sy, &ox, &oy);
    GR_D3D_Set_Matrices(nullptr, view, nullptr);
    SetVisibleGuiArea(sx, sy, ox, oy);
    GR_Set_View_Dirty();
}

void GR_Reset_GUI_Projection() {
    const int32_t w = GR_Window_Get_Width(), h = GR_Window_Get_Height();
    GR_D3D_Set_Viewport(0, 0, w, h);
    float projection[16];
    GR_Matrix_Build_Ortho(projection, float(w), -float(kOrientationSign * h), 1.0f, 32000.0f);
    GR_D3D_Set_Matrices(nullptr, nullptr, projection);
    Draw_RefreshGUITransform();
}

void Display_TransformPoint(float x, float y, float* gx, float* gy) {
    const float* m = g_GuiSettings.inverse;
    *gx = x * m[0] + y * m[4] + m[12];
    *gy = x * m[1] + y * m[5] + m[13];
}

int32_t Draw_GetGUIWidth() {
    // A maximised GUI follows the window even while an application surface exists. A 1280 pixel
    // window at scale 2 answers 640.
    return Scaled(FollowedWidth(g_GuiSettings.maximise), g_GuiSettings.scaleX);
}

int32_t Draw_GetGUIHeight() {
    return Scaled(FollowedHeight(g_GuiSettings.maximise), g_GuiSettings.scaleY);
}
