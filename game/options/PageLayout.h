#pragma once

// How a page of the options screen is laid out: a highlight box at the first row's place, then
// section after section, each a header line and its rows, and all rows linked into one vertical
// chain. One layout cursor runs through the whole screen's creation.
#include "common/GameCode.h"

#include <vector>

namespace game::options {

// Where the next header or row goes; each page starts it afresh at (10, 0) and leaves it where its
// last section ended.
struct LayoutCursor {
    double x = 10, y = 0;
};

struct PageRow {
    const char* name;
    int object;
    std::vector<Value> arguments;  // after the position
};

struct PageSection {
    const char* name;
    Value title;
    std::vector<PageRow> rows;
};

// Fills the calling container: its first row as start_state, the highlight box, the sections and
// the chain; a page that scrolls also gets its scroll limit and margin.
void LayOutPage(const Code& container, const std::vector<PageSection>& sections, bool scrolls, LayoutCursor& cursor);

// The localised text of the key in upper case, as headers and choices show it.
Value UpperText(const Code& code, const char* key);

}  // namespace game::options
