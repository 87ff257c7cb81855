#include "screens/DebugWorldButtons.h"

#include "gui/GuiTree.h"
#include "gui/MenuButtons.h"

#include <string>

namespace game::screens::debug_world {

namespace {

constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kRightMiddle = 5;
// One font for every language: the shortcuts are the developers' own and are never translated.
constexpr int kLabelFont = 7;  // fnt_small

}  // namespace

void Create(const Code& code, int world) {
    code.EventInherited();
    const Value violet = code.Call<"make_colour_rgb">(193, 75, 255);
    code.Set(Var<"text">, code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", -100, -1, "WORLD " + std::to_string(world + 1),
                                                            kRightMiddle, violet, kLabelFont));
}

// The room change happens at the end of the step, after the click has started.
void Press(const Code& code, int world) {
    const Value gain = code.Get(Global<"sound_volume">);
    code.EventInherited();
    const Value room = code.CallScript<"scr_get_room_id">(world, 0);
    if (!gui::IsNoone(room)) code.Call<"room_goto">(room);
    gui::PlayMenuClick(code, gain);
}

}  // namespace game::screens::debug_world
