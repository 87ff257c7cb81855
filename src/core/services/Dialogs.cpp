#include "core/services/Dialogs.h"

#include "core/frame/Window.h"
#include "core/startup/RunnerSettings.h"
#include "platform/window/Display.h"
#include "platform/window/MessageDialog.h"
#include "runtime/diagnostics/Console.h"

namespace {

enum QuestionButton : int { QUESTION_YES = 1, QUESTION_NO = 0 };

void ShowMessage(const char* text) { Win32_MessageBoxTopmost(text); }

bool AskQuestion(const char* text) {
    static constexpr platform::DialogButton kYesNo[] = {{QUESTION_YES, "Yes", true}, {QUESTION_NO, "No", false}};
    if (Dialog_CanShow()) return platform::MessageDialog_Show(Window_State.caption.c_str(), text, kYesNo, 2) == QUESTION_YES;
    g_ReleaseConsole->Output("%s\n", text);
    return false;
}

// No input dialog exists yet: the prompt and its default are shown on the console.
bool GetString(const char* prompt, const char* defaultText, std::string*) {
    g_ReleaseConsole->Output("%s\n%s\n", prompt, defaultText);
    return false;
}

bool Login(const char* user, const char*, std::string*, std::string*) {
    g_ReleaseConsole->Output("Login: %s\n", user);
    return false;
}

bool PickFile(bool, const char*, const char* name, const char*, const char* title, std::string*) {
    g_ReleaseConsole->Output("%s%s%s\n", title, *title ? " " : "", name);
    return false;
}

}  // namespace

const DialogService Dialog_DefaultService = {ShowMessage, AskQuestion, GetString, Login, PickFile};
DialogService Dialog_Service = Dialog_DefaultService;

bool Dialog_CanShow() {
    return !g_RunnerSettings.headless && g_RunnerSettings.showErrors && platform::Display_IsInteractive();
}

std::optional<std::string> Dialog_ChooseGameFile() {
    std::string path;
    if (!Dialog_Service.pickFile(false, "All Files (*.*)|*.*", "", "", "", &path)) return std::nullopt;
    return path;
}
