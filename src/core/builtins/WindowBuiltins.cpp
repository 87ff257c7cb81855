/*
 * Connects script calls about the display, the window and the mouse to the functions that do the
 * work. Small templates turn plain getters and setters into handlers with the builtin signature,
 * and handwritten handlers cover strings, several arguments, arrays and settings that need a
 * check. Two tables list script name, handler and argument count, and the spans at the end export
 * them. The only state touched directly is the timing method and the sleep margin; the rest goes
 * through calls.
 */
#include "core/builtins/WindowBuiltins.h"

#include "core/frame/FrameLoop.h"
#include "core/frame/Window.h"
#include "core/startup/RunnerSettings.h"
#include "graphics/GraphicsArrays.h"
#include "graphics/device/Display.h"
#include "input/InputState.h"
#include "input/ViewPorts.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/Value.h"

#include <vector>

namespace {

// Wraps a getter without arguments. Read is a template argument, so each getter gets its own
// handler with the signature the table needs and no lookup at run time. The conversion to double
// lets one template serve bool, integer and floating getters: true becomes 1, and a uint32_t above
// the int32_t range stays positive. T comes first because the type of Read depends on it, so table
// rows spell out both.
template <class T, T (*Read)()>
void Answer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, double(Read()));
}

// Wraps a setter of one integer. The result is left untouched, as in the other setter templates.
template <void (*Set)(int32_t)>
void SetInt(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Set(Value_GetArgInt32(args, 0));
}

// Passes arguments 0 and 1 on in script order, so a setter used here must take its horizontal
// value first if the script does.
template <void (*Set)(int32_t, int32_t)>
void SetPair(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Set(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1));
}

// Separate from SetInt because the argument is read by the bool reader, which applies the script's
// rules for truth rather than those for integers.
template <void (*Set)(bool)>
void SetFlag(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Set(Value_GetArgBool(args, 0));
}

// Like Answer, but argument 0 goes to the getter, which has to cope with whatever view number the
// script passes.
template <int32_t (*Read)(int32_t)>
void AnswerOfView(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Read(Value_GetArgInt32(args, 0)));
}

// The window is always shown.
void window_get_visible(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 1); }

void window_set_caption(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Window_SetCaption(Value_GetArgString(args, 0));
}

void window_get_caption(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetString(&result, Window_GetCaption().c_str());
}

void window_set_colour(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The argument is read as signed and then reinterpreted, so -1 arrives as 0xFFFFFFFF.
    Window_SetColour(uint32_t(Value_GetArgInt32(args, 0)));
}

void window_set_rectangle(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Window_SetRectangle(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2),
                        Value_GetArgInt32(args, 3));
}

void window_center(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { Window_Center(); }

void window_get_visible_rects(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    std::vector<double> rects;
    const int32_t count = Window_GetVisibleRects(Value_GetArgReal(args, 0), Value_GetArgReal(args, 1),
                                                 Value_GetArgReal(args, 2), Value_GetArgReal(args, 3), &rects);
    // Each counted rectangle takes eight reals, so a count of 2 makes an array of 16. The vector
    // must hold at least count * 8 values, and its data is read here before it goes out of scope.
    Graphics_ArrayFromReals(result, count * 8, rects.data());
}

// Answer accepts only getters without arguments, so these two fix the argument at 0.
int32_t MouseX() { return IO_GetMouseX(0); }
int32_t MouseY() { return IO_GetMouseY(0); }

// Only the low byte is the sample count; the reset waits for the next frame, and this one is not
// presented.
void display_reset(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The mask makes 260 ask for 4 samples and -1 ask for 255.
    GR_Set_Multisample_Level(Value_GetArgInt32(args, 0) & 0xFF);
    GR_Set_VSync(Value_GetArgBool(args, 1));
    Window_RequestDisplayReset();
}

// 0 forces sleep timing, 1 lets the frame wait match vertical sync; other methods change nothing.
void display_set_timing_method(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t method = Value_GetArgInt32(args, 0);
    if (method == 0 || method == 1) TimingMethod = uint8_t(method);
}

// Gives Answer a function to call, since the timing method is a variable, and widens the value to
// int32_t.
int32_t TimingMethodValue() { return TimingMethod; }

void display_set_sleep_margin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // SleepMargin reads this same field, so a script gets back the value it set.
    g_RunnerSettings.sleepMargin = Value_GetArgInt32(args, 0);
}

int32_t SleepMargin() { return g_RunnerSettings.sleepMargin; }

// Rows with Builtin_StubZero keep the script name callable with its usual argument count although
// nothing here acts on it. To give such a name an effect, replace the handler and keep the count
// equal to the arguments that handler reads.
const BuiltinFunctionRecord kDisplayBuiltins[] = {
    {"display_get_width", Answer<int32_t, GR_Display_Get_Width>, 0},
    {"display_get_height", Answer<int32_t, GR_Display_Get_Height>, 0},
    {"display_get_frequency", Answer<float, Window_GetDisplayFrequency>, 0},
    {"display_get_orientation", Builtin_StubZero, 0},
    {"display_reset", display_reset, 2},
    {"display_mouse_get_x", Answer<int32_t, Window_GetDisplayMouseX>, 0},
    {"display_mouse_get_y", Answer<int32_t, Window_GetDisplayMouseY>, 0},
    {"display_mouse_set", SetPair<Window_SetDisplayMousePosition>, 2},
    {"display_set_windows_alternate_sync", Builtin_StubZero, 1},
    {"display_set_ui_visibility", Builtin_StubZero, 1},
    {"display_set_timing_method", display_set_timing_method, 1},
    {"display_get_timing_method", Answer<int32_t, TimingMethodValue>, 0},
    {"display_set_sleep_margin", display_set_sleep_margin, 1},
    {"display_get_sleep_margin", Answer<int32_t, SleepMargin>, 0},
};

// Both spellings of colour share one handler, so a change to either must be made to both rows.
// Where a setter is Runner_DoNothing, its getter, if it has one, is a fixed answer: a script that
// sets such a property does not read its own value back. Setters built from SetPair need a count
// of 2, those from SetInt and SetFlag a count of 1.
const BuiltinFunctionRecord kWindowBuiltins[] = {
    {"window_set_visible", Runner_DoNothing, 1},
    {"window_get_visible", window_get_visible, 0},
    {"window_set_fullscreen", SetFlag<Window_SetFullscreen>, 1},
    {"window_get_fullscreen", Answer<bool, Window_GetFullscreen>, 0},
    {"window_set_showicons", Runner_DoNothing, 1},
    {"window_get_showicons", Builtin_StubZero, 0},
    {"window_set_stayontop", Runner_DoNothing, 1},
    {"window_get_stayontop", Builtin_StubZero, 0},
    {"window_set_sizeable", Runner_DoNothing, 1},
    {"window_get_sizeable", Builtin_StubZero, 0},
    {"window_set_showborder", SetFlag<Window_SetShowBorder>, 1},
    {"window_get_showborder", Answer<bool, Window_GetShowBorder>, 0},
    {"window_set_caption", window_set_caption, 1},
    {"window_get_caption", window_get_caption, 0},
    {"window_set_cursor", SetInt<Window_SetCursor>, 1},
    {"window_get_cursor", Answer<int32_t, Window_GetCursor>, 0},
    {"window_set_color", window_set_colour, 1},
    {"window_set_colour", window_set_colour, 1},
    {"window_get_color", Answer<uint32_t, Window_GetColour>, 0},
    {"window_get_colour", Answer<uint32_t, Window_GetColour>, 0},
    {"window_set_min_width", SetInt<Window_SetMinWidth>, 1},
    {"window_set_max_width", SetInt<Window_SetMaxWidth>, 1},
    {"window_set_min_height", SetInt<Window_SetMinHeight>, 1},
    {"window_set_max_height", SetInt<Window_SetMaxHeight>, 1},
    {"window_set_position", SetPair<Window_SetPosition>, 2},
    {"window_set_size", SetPair<Window_SetSize>, 2},
    {"window_set_rectangle", window_set_rectangle, 4},
    {"window_center", window_center, 0},
    {"window_default", Runner_DoNothing, 0},
    {"window_get_x", Answer<int32_t, Window_GetX>, 0},
    {"window_get_y", Answer<int32_t, Window_GetY>, 0},
    {"window_get_width", Answer<int32_t, Window_GetWidth>, 0},
    {"window_get_height", Answer<int32_t, Window_GetHeight>, 0},
    {"window_get_visible_rects", window_get_visible_rects, 4},
    {"window_mouse_get_x", Answer<double, Window_GetMouseX>, 0},
    {"window_mouse_get_y", Answer<double, Window_GetMouseY>, 0},
    {"window_mouse_set", SetPair<Window_SetMousePosition>, 2},
    {"window_view_mouse_get_x", AnswerOfView<IO_WindowViewMouseX>, 1},
    {"window_view_mouse_get_y", AnswerOfView<IO_WindowViewMouseY>, 1},
    {"window_view_mouse_set", Runner_DoNothing, 3},
    {"window_views_mouse_get_x", Answer<int32_t, MouseX>, 0},
    {"window_views_mouse_get_y", Answer<int32_t, MouseY>, 0},
    {"window_views_mouse_set", Runner_DoNothing, 2},
};

}  // namespace

// The arrays are local to this file, so other files reach them through these spans. Each span
// takes its length from its array, so a new row needs no change here. The extern declarations in
// the header give these const objects external linkage.
const std::span<const BuiltinFunctionRecord> Graphics_DisplayBuiltins = kDisplayBuiltins;
const std::span<const BuiltinFunctionRecord> Graphics_WindowBuiltins = kWindowBuiltins;
