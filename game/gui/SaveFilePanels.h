#pragma once

// What the save-file selection's panels share: they start hidden and keep the mouse out of their
// children until they have the focus, and a file menu goes back to the slot list the same way
// from either kind.
#include "common/GameCode.h"

namespace game::gui {

constexpr int kMenuBack = 8;

void SaveFilePanelPreCreate(const Code& code);
// The container's Create, then hidden.
void SaveFilePanelCreate(const Code& code);
// The active step, then on "menu_back" the file menu fades out, the slots slide back down and the
// list takes the focus again on the slot last pressed.
void FileMenuActiveStep(const Code& code);

// Sets a variable of the element at the path; a path that names none is told on the console and
// skipped, so that a screen lacking one of the panels still goes back.
void SetOnFound(const Code& code, const char* path, const VariableName& variable, const Value& value);

}  // namespace game::gui
