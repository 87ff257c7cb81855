#pragma once

// The switch of the options screen from one tab to another, run in the screen's context.
#include "common/GameCode.h"

namespace game::options {

// Where a scroll bar's holder stands while its page is not shown.
constexpr double kHiddenBar = -10000;

// Puts the holder of a scroll bar at x at once: its eased position and its target go with it.
void PlaceScrollBar(const Code& code, const Value& holder, double x);

// Hides the old tab's page and shows the new one, scheduled to take the focus with its first row's
// description already in place; the tab box heads for the new tab's button, and with `instant`
// stands there at once. Equal tabs change nothing.
void ChangeTab(const Code& screen, const Value& oldTab, const Value& newTab, bool instant);

}  // namespace game::options
