#pragma once

// Whether a binding code belongs to a controller type: keyboard-type codes (0 to 255, the mouse
// buttons among them) to type 1, every other code to the pad, type 0. No code belongs to any
// other type. Clearing, naming and picturing bindings all split them by this test.
#include "common/GameCode.h"

namespace game {

inline bool BindingSuits(const Code& code, const Value& binding, double type) {
    const bool keyboard = code.CallScript<"scr_check_if_input_is_type_keyboard">(binding).Truth();
    return (Equal(type, 1) && keyboard) || (Equal(type, 0) && !keyboard);
}

}  // namespace game
