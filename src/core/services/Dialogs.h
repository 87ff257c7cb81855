#pragma once

#include <optional>
#include <string>

// The dialogs that ask the player something, until the dialog layer exists. A message or a
// question uses the system message box when someone can answer it; otherwise, and for every input,
// login and file dialog, the texts go to the release console and the dialog answers as cancelled,
// so that no run waits for an answer nobody can give.

struct DialogService {
    // Shows the text until it is closed.
    void (*message)(const char* text);
    // True when the player answered yes.
    bool (*question)(const char* text);
    // False when cancelled; else typed holds the text entered, which starts as the default.
    bool (*getString)(const char* prompt, const char* defaultText, std::string* typed);
    // As getString, with the user name and the password.
    bool (*login)(const char* user, const char* password, std::string* typedUser, std::string* typedPassword);
    // The open-file (save false) or save-file dialog; false when cancelled, else the chosen path.
    bool (*pickFile)(bool save, const char* filter, const char* name, const char* folder, const char* title,
                     std::string* path);
};

// The service the dialog builtins call; tests put a scripted one in its place.
extern DialogService Dialog_Service;
// The service above, for putting it back.
extern const DialogService Dialog_DefaultService;

// Whether a dialog may be shown and waited for: a display someone can answer on, and neither
// -headless nor -noerrors.
bool Dialog_CanShow();

// The open-file dialog, through the dialog service, in which the player picks the game file when
// none was found; nothing when cancelled.
std::optional<std::string> Dialog_ChooseGameFile();
