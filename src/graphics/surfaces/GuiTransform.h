#pragma once

#include <cstdint>

// The GUI layer's settings (display_set_gui_size, display_set_gui_maximise) and the transform
// built from them: GUI units onto the window's pixels, and the inverse that maps window points
// back to GUI units. Main thread only.

// An offset that was never set: the maximised GUI then centres on the window.
inline constexpr float GUI_OFFSET_UNSET = 2147483648.0f;

struct GuiSettings {
    int32_t width = -1, height = -1;  // -1 follows the application surface, or the window without one
    bool maximise = false;
    float offsetX = GUI_OFFSET_UNSET, offsetY = GUI_OFFSET_UNSET;
    float scaleX = 1, scaleY = 1;
    float inverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // window pixels to GUI units
};
extern GuiSettings g_GuiSettings;

// The GUI view matrix and its inverse (also kept in the settings), with the scales and offsets
// that place GUI units on the window: GUI x lands on pixel x * sx + ox + W / 2.
void Draw_BuildGUIMatrices(float* view, float* inverse, float* sx, float* sy, float* ox, float* oy);
// The GUI view becomes the view matrix and the visible GUI area the rectangle that drawing culls
// against; for settings changed while the GUI events draw.
void Draw_RefreshGUITransform();
// Viewport, projection, view and visible bounds of the GUI over the whole window.
void GR_Reset_GUI_Projection();
// A window point (pixels from the top-left corner) in GUI units.
void Display_TransformPoint(float x, float y, float* gx, float* gy);
// The GUI size as display_get_gui_width and display_get_gui_height answer it: in GUI units, the
// settings' size or what it follows.
int32_t Draw_GetGUIWidth();
int32_t Draw_GetGUIHeight();
