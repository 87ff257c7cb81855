#include "gui/GuiTree.h"

namespace game::gui {

void FireUserEvent(const Code& code, const Value& instance, int event) {
    code.With(instance, [event](const Code& receiver) { receiver.Call<"event_user">(event); });
}

Value ChildNamed(const Code& code, const Value& element, const Value& name) {
    const Value map = code.GetOn(element, Var<"child_map">);
    if (!code.Call<"ds_map_exists">(map, name).Truth()) return kNoone;
    return code.Call<"ds_map_find_value">(map, name);
}

}  // namespace game::gui
