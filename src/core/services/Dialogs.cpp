/*
 * Puts questions to the player through a replaceable table of four functions. The default dialog
 * and picker entries open platform windows when Dialog_CanShow allows it. Otherwise, texts go to
 * the release console and a dialog's own procedure gets the decline command, so its caller
 * receives an end value either way.
 */
#include "core/services/Dialogs.h"

#include "core/frame/Window.h"
#include "core/services/FileDialogs.h"
#include "core/startup/RunnerSettings.h"
#include "platform/window/Display.h"
#include "platform/window/GameWindow.h"
#include "platform/window/MessageDialog.h"
#include "runtime/diagnostics/Console.h"

namespace {

using platform::DialogContent;
using platform::DialogControlKind;
using platform::DialogProcedure;

void ShowMessage(const char* text) { Win32_MessageBoxTopmost(text); }

// The dialog's texts on the console, a password never among them.
void PrintTexts(const DialogContent& content) {
    const platform::DialogTemplate& dialog = platform::Dialog_Template(content.templateId);
    for (const auto& [id, text] : content.texts) {
        bool secret = false;
        for (const platform::DialogControl& control : dialog.controls) {
            if (control.id == id) secret = control.kind == DialogControlKind::PasswordEdit;
        }
        if (!secret) g_ReleaseConsole->Output("%s\n", text.c_str());
    }
}

// Nobody can answer: the dialog is declined as soon as it is shown.
int32_t Decline(const DialogContent& content, const DialogProcedure& procedure) {
    PrintTexts(content);
    // Stays 0 when the procedure sets no end value of its own.
    int32_t endValue = 0;
    procedure.command(platform::kDialogDeclineCommand, {}, &endValue);
    return endValue;
}

int32_t RunModal(const DialogContent& content, const DialogProcedure& procedure) {
    if (Dialog_CanShow()) {
        const int32_t endValue = platform::DialogWindow_RunModal(content, procedure);
        // A negative value means the window gave no answer, so the dialog falls through to being
        // declined.
        if (endValue >= 0) return endValue;
    }
    return Decline(content, procedure);
}

void OpenModeless(const DialogContent& content, const DialogProcedure& procedure) {
    if (Dialog_CanShow() && platform::DialogWindow_OpenModeless(content, procedure)) return;
    Decline(content, procedure);
}

bool PickFile(const platform::FilePickerRequest& request, std::string* path) {
    // Without a screen the path is left untouched and the answer is the same as for a cancelled
    // picker.
    if (Dialog_CanShow()) return platform::DialogWindow_PickFile(request, path);
    g_ReleaseConsole->Output("%s%s%s\n", request.title.c_str(), request.title.empty() ? "" : " ", request.name.c_str());
    return false;
}

}  // namespace

const DialogService Dialog_DefaultService = {ShowMessage, RunModal, OpenModeless, PickFile};
// Copies the table above, so it must stay below it: objects in one source file are initialised in
// order of definition.
DialogService Dialog_Service = Dialog_DefaultService;

bool Dialog_CanShow() {
    // The settings are tested first, so a headless run never queries the display.
    return !g_RunnerSettings.headless && g_RunnerSettings.showErrors && platform::Display_IsInteractive() &&
           platform::GameWindow_HasScreen();
}

std::optional<std::string> Dialog_ChooseGameFile() {
    return Dialog_GetOpenFileName("All Files (*.*)|*.*", "", "", "");
}
