// A knob dragged with the mouse along a straight track, keeping a value from 0 at the track's start
// to 1 at its end; the instance itself is the knob. While it has the focus a left press on it
// grabs it, and until the release the value follows the pointer's projection onto the track.
// What the value means, and stepping it with keys, is the children's business.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kLeftButton = 1;
constexpr int kValueChanged = 2, kDragEnded = 3;

// The knob's coordinate on an axis and the track's ends on it.
struct Axis {
    const BuiltinVariableName* position;
    const VariableName* start;
    const VariableName* end;
};
const Axis kAxes[] = {{&BuiltinVar<"x">, &Var<"start_x">, &Var<"end_x">},
                      {&BuiltinVar<"y">, &Var<"start_y">, &Var<"end_y">}};

void SliderPreCreate(const Code& code) {
    DeclareDefaults(code, {{&Var<"start_x">, 0},
                           {&Var<"start_y">, 0},
                           {&Var<"end_x">, 0},
                           {&Var<"end_y">, 0},
                           {&Var<"steps">, 1},
                           {&Var<"activate_on_mouse_hover">, true}});
}

// The track ends are given relative to where the knob is created.
void SliderCreate(const Code& code) {
    code.EventInherited();
    for (const Axis& axis : kAxes) {
        const double origin = code.Get(*axis.position).Real();
        code.Set(*axis.start, code.Get(*axis.start).Real() + origin);
        code.Set(*axis.end, code.Get(*axis.end).Real() + origin);
        code.Set(*axis.position, code.Get(*axis.start));
    }
    code.Set(Var<"value">, 0);
    code.Set(Var<"grabbed">, false);
}

// The pointer's projection onto the track as a share of its length, snapped to the steps. A track
// without length has no direction to project on: it holds the value at its start.
double ValueAtPointer(const Code& code) {
    const Value startX = code.Get(Var<"start_x">), startY = code.Get(Var<"start_y">);
    const Value endX = code.Get(Var<"end_x">), endY = code.Get(Var<"end_y">);
    const double length = code.Call<"point_distance">(startX, startY, endX, endY).Real();
    if (length == 0) return 0;
    const double mx = code.Get(Var<"gui_mouse_x">).Real() - startX.Real();
    const double my = code.Get(Var<"gui_mouse_y">).Real() - startY.Real();
    const Value direction = code.Call<"point_direction">(startX, startY, endX, endY);
    const double along = code.Call<"dcos">(direction).Real() * mx - code.Call<"dsin">(direction).Real() * my;
    double value = code.Call<"clamp">(along / length, 0, 1).Real();
    const double steps = code.Get(Var<"steps">).Real();
    if (steps > 1) value = code.Call<"round">(value * (steps - 1)).Real() / (steps - 1);
    return value;
}

// The grabbing press already moves the value. Nothing of the drag happens while keys are being
// rebound or the mouse is off, so a grabbed knob stays where it is then.
void SliderActiveStep(const Code& code) {
    code.EventInherited();
    if (code.Get(Global<"rebind_screen">).Truth() || !code.Get(Global<"mouse_controls">).Truth()) return;
    if (!code.Get(Var<"grabbed">).Truth() && code.Call<"mouse_check_button_pressed">(kLeftButton).Truth() &&
        PointerOnElement(code)) {
        code.Set(Var<"grabbed">, true);
    }
    if (!code.Get(Var<"grabbed">).Truth()) return;
    if (code.Call<"mouse_check_button_released">(kLeftButton).Truth()) {
        code.Set(Var<"grabbed">, false);
        code.Call<"event_user">(kDragEnded);
        return;
    }
    code.Set(Var<"value">, ValueAtPointer(code));
    code.Call<"event_user">(kValueChanged);
}

// User Event 2, run by whoever sets the value: the knob goes to its place on the track, at whole
// pixels.
void SliderPlaceKnob(const Code& code) {
    const Value value = code.Get(Var<"value">);
    for (const Axis& axis : kAxes) {
        const Value place = code.Call<"lerp">(code.Get(*axis.start), code.Get(*axis.end), value);
        code.Set(*axis.position, code.Call<"round">(place));
    }
}

// Losing the focus ends a drag, and tells the children so even when nothing was dragged.
void SliderFocusLost(const Code& code) {
    code.EventInherited();
    code.Set(Var<"grabbed">, false);
    code.Call<"event_user">(kDragEnded);
}

GAME_OBJECT(obj_GUI_slider, GAME_HANDLER(PreCreate_0, SliderPreCreate), GAME_HANDLER(Create_0, SliderCreate),
            GAME_HANDLER(Other_22, SliderActiveStep), GAME_HANDLER(Other_12, SliderPlaceKnob),
            GAME_HANDLER(Other_11, SliderFocusLost));

}  // namespace
