#pragma once

// What the options screen's rows share: their objects and colours, the texts they make, the
// drawing of those texts, the menu keys that step a value and the looks of the two arrows.
#include "common/GameCode.h"

namespace game::options {

constexpr int kDescriptionText = 1280;  // obj_optionmenu_description_text
constexpr int kValueText = 1281;        // obj_optionmenu_text
constexpr int kArrowLeft = 128;         // obj_button_options_left
constexpr int kArrowRight = 206;        // obj_button_options_right
constexpr int kValueBar = 1113;         // obj_menu_scrollbar

// Text colours as make_colour_rgb makes them: blue in the high byte.
constexpr int Rgb(int r, int g, int b) { return r | g << 8 | b << 16; }
constexpr int kWhite = Rgb(255, 255, 255);
constexpr int kGrey = Rgb(93, 93, 93);  // a locked row's texts
constexpr int kTitleColour = Rgb(193, 75, 255);

// The row's user events beyond the framework's own.
constexpr int kRefresh = 8, kDisable = 9, kEnable = 10;

// Left-and-top and centred-and-top, the alignments of a row's description and value.
constexpr int kLeftTop = 0, kCentreTop = 1;

// Creates a row text named as given at the offset, in white and the font of the size class for the
// current language; the language's font correction is added to the height, and the top-aligned
// drawing takes it off again.
Value CreateRowText(const Code& code, int object, const char* name, double x, double y, const Value& text, int alignment,
                    int sizeClass);
// The row's description, "Text_Description", 2 pixels down.
Value CreateDescription(const Code& code, const Value& text);

// Draws the calling row text at its parent's position moved by its offset and `shift`, then its
// children, within a pushed GPU state. The font and alignment it sets stay for what comes next.
void DrawRowText(const Code& code, double shift);

// A value row's active step after the inherited one: while the row is enabled, menu_left and then
// menu_right newly pressed each step the option index by `step`, down and up.
void StepWithMenuKeys(const Code& code, double step);

// Shows an arrow's look for its limit: 0 for the left arrow (sign -1), the row's options_max for the
// right one (+1).
void ShowArrowLook(const Code& arrow, int sign, bool highlighted);
// Both arrows of the calling row, not highlighted.
void ShowArrowLooks(const Code& row);

}  // namespace game::options
