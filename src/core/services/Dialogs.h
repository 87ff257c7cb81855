#pragma once

#include "platform/window/DialogWindow.h"

#include <optional>
#include <string>

// The dialogs that ask the player something. A message uses the system message box; the input,
// question and login dialogs and the file pickers are dialog windows. When nobody can answer, the
// texts go to the release console and every dialog answers as declined, so that no run waits for an
// answer nobody can give.

struct DialogService {
    // Shows the text until it is closed.
    void (*message)(const char* text);
    // Runs a dialog until its procedure closes it; answers the end value.
    int32_t (*runModal)(const platform::DialogContent& content, const platform::DialogProcedure& procedure);
    // Opens a dialog beside the game, which its procedure closes when answered.
    void (*openModeless)(const platform::DialogContent& content, const platform::DialogProcedure& procedure);
    // The open-file or save-file picker; false when cancelled, else the chosen path.
    bool (*pickFile)(const platform::FilePickerRequest& request, std::string* path);
};

// The service the dialog code calls; tests put a scripted one in its place.
extern DialogService Dialog_Service;
// The service above, for putting it back.
extern const DialogService Dialog_DefaultService;

// Whether a dialog may be shown and waited for: a display someone can answer on, a video driver
// with a screen, and neither -headless nor -noerrors.
bool Dialog_CanShow();

// The open-file dialog in which the player picks the game file when none was found; nothing when
// cancelled.
std::optional<std::string> Dialog_ChooseGameFile();
