#pragma once

// The demo screens' read-outs: one line per query of the online service, its label followed by the
// answer's text, left and top aligned at x 50 from y 100, 30 pixels apart unless a screen needs its
// lines closer. Each query is made just before its line is drawn, every frame: nothing is kept.
#include "common/GameCode.h"

#include <span>
#include <string>

namespace game::demo {

struct ReadOutLine {
    const char* label;
    const FunctionName* query;
    const char* argument = nullptr;  // the query's one argument, when it takes one
};

// The lines of one read-out, counted from the top.
class ReadOut {
public:
    explicit ReadOut(const Code& code, int lineHeight = 30) : code_(code), lineHeight_(lineHeight) {}

    void Line(const std::string& text) {
        constexpr int kLeft = 50, kTop = 100;
        code_.Call<"draw_text">(kLeft, kTop + lineHeight_ * line_, text);
        ++line_;
    }
    // The label and the text of the query's answer.
    void Query(const ReadOutLine& row) {
        const Value argument = row.argument ? Value(row.argument) : Value();
        const Value answer = code_.CallBuiltin(*row.query, std::span<const Value>(&argument, row.argument ? 1 : 0));
        Line(row.label + code_.Call<"string">(answer).Text());
    }
    void Skip(int lines) { line_ += lines; }

private:
    const Code& code_;
    int lineHeight_;
    int line_ = 0;
};

inline void DrawReadOut(const Code& code, std::span<const ReadOutLine> lines) {
    ReadOut readOut(code);
    for (const ReadOutLine& row : lines) readOut.Query(row);
}

}  // namespace game::demo
