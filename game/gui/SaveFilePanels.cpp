/*
 * Hides save-file panels at creation and takes a file menu back to the slot list, by changing
 * targets that the containers' own steps ease toward.
 */
#include "gui/SaveFilePanels.h"

#include "common/VariableDefaults.h"
#include "gui/GuiTree.h"

namespace game::gui {

void SaveFilePanelPreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"can_hover_other_containers">, false}}); }

void SaveFilePanelCreate(const Code& code) {
    code.EventInherited();
    // Set after the inherited Create, because ContainerCreate sets both to 1.
    code.Set(Var<"alpha">, 0);
    code.Set(Var<"target_alpha">, 0);
}

void SetOnFound(const Code& code, const char* path, const VariableName& variable, const Value& value) {
    const Value element = Find(code, path);
    if (!IsNoone(element)) code.SetOn(element, variable, value);
}

void FileMenuActiveStep(const Code& code) {
    code.EventInherited();
    if (!code.CallScript<"scr_action_check_pressed">(kMenuBack).Truth()) return;
    // Only the target changes, so the panel fades rather than vanishing.
    code.Set(Var<"target_alpha">, 0);
    SetOnFound(code, "|/Savefiles", Var<"target_y">, 0);
    code.CallScript<"scr_GUI_schedule">("|/Savefiles");
}

}  // namespace game::gui
