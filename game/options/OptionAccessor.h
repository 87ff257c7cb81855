#pragma once

// The setter and getter through which an options row changes and reads one setting. A row speaks
// in its own terms: the stored value less the offset, so that a row counting from 0 serves a
// setting counting from 1. Every change goes through the change pipeline and is saved at once.
#include "common/GameCode.h"

namespace game {

template <int Setting, int Offset = 0>
Value SetOption(const Script& s) {
    const Value value = Offset == 0 ? s.Arg(0) : Value(s.Real(0) + Offset);
    s.CallScript<"scr_change_setting">(Setting, value);
    s.CallScript<"scr_save_settings">();
    return Value();
}

template <int Setting, int Offset = 0>
Value GetOption(const Script& s) {
    const Value stored = s.CallScript<"scr_get_setting">(Setting);
    return Offset == 0 ? stored : Value(stored.Real() - Offset);
}

}  // namespace game
