#pragma once

// The pages of the options screen: each tab's container is filled in its own context, with one
// layout cursor that runs through the whole screen's creation.
#include "common/GameCode.h"

namespace game::options {

// Where the next header or row goes; each page starts it afresh at (10, 0) and leaves it where its
// last section ended.
struct LayoutCursor {
    double x = 10, y = 0;
};

enum class SettingsTab { kVideo, kAudio, kGameplay };

// Fills the calling container with the tab's highlight box, headers and rows, and links the rows
// into one vertical chain.
void FillSettingsTab(const Code& container, SettingsTab tab, LayoutCursor& cursor);

// Gives the calling controls container what its rows will need of the screen: its highlight box,
// no first row yet, and the cursor where the full page leaves it.
void FillControlsTab(const Code& container, LayoutCursor& cursor);

}  // namespace game::options
