// A line of the options screen that holds no value and runs a script when confirmed or clicked
// (the controls tab's reset of the bindings). User Event 8 runs the script without a confirm.
#include "gui/GuiTree.h"
#include "options/OptionRow.h"

namespace {

using namespace game;
using namespace game::options;

void ScriptRowCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text_description_name">, gui::CreationArgument(code, 3));
    code.Set(Var<"exe_script">, gui::CreationArgument(code, 4));
    code.Set(Var<"text_description">, CreateDescription(code, code.Get(Var<"text_description_name">)));
}

void ScriptRowPressed(const Code& code) {
    code.EventInherited();
    code.Call<"event_user">(kRefresh);
}

void ScriptRowRun(const Code& code) {
    code.EventInherited();
    code.CallScriptValue(code.Get(Var<"exe_script">), {});
}

GAME_OBJECT(obj_optionmenu_button_script, GAME_HANDLER(Create_0, ScriptRowCreate), GAME_HANDLER(Other_12, ScriptRowPressed),
            GAME_HANDLER(Other_18, ScriptRowRun));

}  // namespace
