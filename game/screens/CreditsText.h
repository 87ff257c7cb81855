#pragma once

// The texts of the credits column: centred lines, white titles in the title font above grey
// upper-case lines in the body font.
#include "common/GameCode.h"

namespace game::credits {

constexpr int kTitleFont = 18;  // fnt_credits_title
constexpr int kBodyFont = 19;   // fnt_credits_body
constexpr int kWhite = 16777215;
constexpr int kGrey = 133 + 133 * 256 + 133 * 65536;

// Creates one centred line inside the calling element.
void Line(const Code& code, double x, double y, const Value& text, int colour, int font);

}  // namespace game::credits
