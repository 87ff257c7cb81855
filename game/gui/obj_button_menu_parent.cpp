// The parent of the menus' plain buttons: centred on the point it is created at, with a white
// label over a dark shadow read from its `text_key` in the current language, lit and clicking when
// it gains the focus. Its children set `text_key` before its Create and add their action.
#include "common/VariableDefaults.h"
#include "gui/MenuButtons.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kAnchoredText = 241;  // obj_GUI_anchored_text
constexpr int kCentred = 4;
constexpr int kLabelFont = 2;

void MenuButtonPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"text_key">, ""}}); }

void MenuButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() - code.Get(BuiltinVar<"sprite_width">).Real() / 2);
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() - code.Get(BuiltinVar<"sprite_height">).Real() / 2);
    // Only the members name a text; the parent on its own carries an empty label.
    const Value key = code.Get(Var<"text_key">);
    const Value text = Equal(key, Value("")) ? key : code.CallScript<"str">(key, Value());
    code.CallScript<"scr_GUI_create">(kAnchoredText, "Text", 0, -1 + code.CallScript<"scr_get_font_y_offset">().Real(), text, kCentred,
                                      code.Call<"make_colour_rgb">(255, 255, 255), code.CallScript<"scr_get_font">(kLabelFont),
                                      code.Call<"make_colour_rgb">(27, 27, 27));
}

void MenuButtonGained(const Code& code) {
    code.Set(BuiltinVar<"sprite_index">, kMenuButtonHighlight);
    PlayMenuClick(code);
}
void MenuButtonLost(const Code& code) { code.Set(BuiltinVar<"sprite_index">, kMenuButtonIdle); }

GAME_OBJECT(obj_button_menu_parent, GAME_HANDLER(PreCreate_0, MenuButtonPreCreate), GAME_HANDLER(Create_0, MenuButtonCreate),
            GAME_HANDLER(Other_10, MenuButtonGained), GAME_HANDLER(Other_11, MenuButtonLost));

}  // namespace
