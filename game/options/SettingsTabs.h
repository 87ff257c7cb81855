#pragma once

// The pages of the options screen: each tab's container is filled in its own context, with one
// layout cursor that runs through the whole screen's creation.
#include "options/PageLayout.h"

namespace game::options {

enum class SettingsTab { kVideo, kAudio, kGameplay };

// Fills the calling container with the tab's highlight box, headers and rows, and links the rows
// into one vertical chain.
void FillSettingsTab(const Code& container, SettingsTab tab, LayoutCursor& cursor);

// Fills the calling controls container: a key-mapping row per action and device in four sections,
// then the row that restores the default bindings.
void FillControlsTab(const Code& container, LayoutCursor& cursor);

}  // namespace game::options
