// A window onto its children: they live in content coordinates, the scroll offset picks the part
// of the content that shows, and whatever falls outside the window is cut off by drawing the
// children into a surface the size of the window. The pointer reaches the children translated the
// same way, and not at all from outside the window.
#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

// Far enough off that no child lies under it.
constexpr double kNowhere = -1000000;

void ScrollablePreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"size_x">, 0}, {&Var<"size_y">, 0}}); }

void ScrollableCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"pos_x">, 0);
    code.Set(Var<"pos_y">, 0);
    code.Set(Var<"alpha">, 1);
    code.Set(Var<"surf">, -1);
}

bool Within(double value, double start, double size) { return !Less(value, start) && Less(value, start + size); }

void ScrollablePass14(const Code& code) {
    const double mouseX = code.Get(Var<"gui_mouse_x">).Real(), mouseY = code.Get(Var<"gui_mouse_y">).Real();
    const bool inside = Within(mouseX, code.Get(BuiltinVar<"x">).Real(), code.Get(Var<"size_x">).Real()) &&
                        Within(mouseY, code.Get(BuiltinVar<"y">).Real(), code.Get(Var<"size_y">).Real());
    code.Set(Var<"gui_mouse_x">, inside ? mouseX + code.Get(Var<"pos_x">).Real() : kNowhere);
    code.Set(Var<"gui_mouse_y">, inside ? mouseY + code.Get(Var<"pos_y">).Real() : kNowhere);
    code.EventInherited();
}

// The children are drawn at the negative scroll offset into the window's surface, which then lands
// at the area's own place. A surface that was lost is made again at the window's present size.
void ScrollableDrawChildren(const Code& code) {
    code.Set(BuiltinVar<"image_alpha">, code.Get(Var<"alpha">));
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">);
    code.Set(BuiltinVar<"x">, -code.Get(Var<"pos_x">).Real());
    code.Set(BuiltinVar<"y">, -code.Get(Var<"pos_y">).Real());
    if (!code.Call<"surface_exists">(code.Get(Var<"surf">)).Truth()) {
        code.Set(Var<"surf">, code.Call<"surface_create">(code.Get(Var<"size_x">), code.Get(Var<"size_y">)));
    }
    const Value surface = code.Get(Var<"surf">);
    code.Call<"surface_set_target">(surface);
    code.Call<"draw_clear_alpha">(0, 0);
    code.EventInherited();
    code.Call<"surface_reset_target">();
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
    code.Call<"draw_surface">(surface, x, y);
}

void ScrollableCleanUp(const Code& code) {
    const Value surface = code.Get(Var<"surf">);
    if (code.Call<"surface_exists">(surface).Truth()) code.Call<"surface_free">(surface);
    code.EventInherited();
}

GAME_OBJECT(obj_GUI_scrollable, GAME_HANDLER(PreCreate_0, ScrollablePreCreate), GAME_HANDLER(Create_0, ScrollableCreate),
            GAME_HANDLER(Other_24, ScrollablePass14), GAME_HANDLER(Other_16, ScrollableDrawChildren),
            GAME_HANDLER(CleanUp_0, ScrollableCleanUp));

}  // namespace
