#pragma once

// The demo screens' read-outs: one line per query of the online service, its label followed by the
// answer's text, left and top aligned at x 50 from y 100, 30 pixels apart. Each query is made just
// before its line is drawn, every frame: nothing is kept.
#include "common/GameCode.h"

#include <span>

namespace game::demo {

struct ReadOutLine {
    const char* label;
    const FunctionName* query;
};

inline void DrawReadOut(const Code& code, std::span<const ReadOutLine> lines) {
    constexpr int kLeft = 50, kTop = 100, kLineHeight = 30;
    int line = 0;
    for (const ReadOutLine& row : lines) {
        const Value answer = code.CallBuiltin(*row.query, {});
        code.Call<"draw_text">(kLeft, kTop + kLineHeight * line, row.label + code.Call<"string">(answer).Text());
        ++line;
    }
}

}  // namespace game::demo
