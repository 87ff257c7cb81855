#pragma once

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

// Puts the text on the clipboard; false when there is no display or the clipboard refused it.
bool Clipboard_SetText(const char* text);

}  // namespace platform
