#pragma once

#include <string>

namespace platform {

struct DialogButton {
    int id;
    const char* text;
    bool isDefault;  // taken by the Return key
};

// Shows a modal message box with the buttons in the order given and waits for one. Answers the id
// of the button pressed, or -1 when the box was closed without one or cannot be shown (no display).
// Carriage returns in the text are not shown.
int MessageDialog_Show(const char* caption, const char* text, const DialogButton* buttons, int count);

// The clipboard of the running video layer, started for it when a display is there; a video
// driver without a clipboard of its own (offscreen) keeps one for the process. Without either
// there is no clipboard: nothing is kept and nothing is read.

// Puts the text on the clipboard (the empty text empties it); false when there is no clipboard or
// it refused the text.
bool Clipboard_SetText(const char* text);
// The clipboard's text (UTF-8); empty when it holds none or there is no clipboard.
std::string Clipboard_GetText();
// Whether the clipboard holds text.
bool Clipboard_HasText();

}  // namespace platform
