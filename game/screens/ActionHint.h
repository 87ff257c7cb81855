#pragma once

// A control hint of the menus: the label in upper case, then the name of the action's first
// binding for the controller in use, as in "BACK: ESCAPE".
#include "common/GameCode.h"

#include <string>

namespace game {

inline Value ActionHint(const Code& code, const char* key, int action) {
    const std::string label = code.Call<"string_upper">(code.CallScript<"str">(key)).Text();
    return Value(label + ": " + code.CallScript<"scr_get_action_to_string">(action, true).Text());
}

}  // namespace game
