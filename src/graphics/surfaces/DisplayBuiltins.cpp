#include "graphics/surfaces/DisplayBuiltins.h"

#include "graphics/cameras/ViewHost.h"
#include "graphics/surfaces/ApplicationSurface.h"
#include "graphics/surfaces/GuiTransform.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Value.h"

namespace {

// Arguments above one half switch on.
bool On(const RValue* args) { return Value_GetArgReal(args, 0) > 0.5; }

// Settings changed while the GUI draws take effect for the rest of its drawing.
void RefreshWhileGuiDraws() {
    if (View_GuiDrawing()) Draw_RefreshGUITransform();
}

}  // namespace

// The frame makes or frees the surface; what it is asked now is answered at once.
void application_surface_enable(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ApplicationSurfaceState& app = g_ApplicationSurface;
    if (app.drawingEnabled) {
        app.savedWidth = app.width;
        app.savedHeight = app.height;
    }
    app.drawingEnabled = On(args);
}

void application_surface_is_enabled(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, g_ApplicationSurface.drawingEnabled ? 1 : 0);
}

void application_surface_draw_enable(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    g_ApplicationSurface.drawToWindow = On(args);
}

void display_get_gui_width(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Draw_GetGUIWidth());
}

void display_get_gui_height(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Draw_GetGUIHeight());
}

void display_set_gui_size(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GuiSettings& gui = g_GuiSettings;
    gui.width = Value_GetArgInt32(args, 0);
    gui.height = Value_GetArgInt32(args, 1);
    gui.maximise = false;
    gui.offsetX = gui.offsetY = GUI_OFFSET_UNSET;
    gui.scaleX = gui.scaleY = 1;
    RefreshWhileGuiDraws();
    Value_SetReal(&result, 0);
}

void display_set_gui_maximise(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    GuiSettings& gui = g_GuiSettings;
    gui.maximise = true;
    gui.offsetX = gui.offsetY = GUI_OFFSET_UNSET;
    gui.scaleX = gui.scaleY = 1;
    gui.width = gui.height = -1;
    // Two arguments of -1 ask for the plain maximised GUI.
    const bool plain = argc == 2 && Value_GetArgReal(args, 0) == -1 && Value_GetArgReal(args, 1) == -1;
    float* const fields[] = {&gui.scaleX, &gui.scaleY, &gui.offsetX, &gui.offsetY};
    for (int i = plain ? 2 : 0; i < argc && i < 4; ++i) *fields[i] = Value_GetArgFloat(args, i);
    RefreshWhileGuiDraws();
}
