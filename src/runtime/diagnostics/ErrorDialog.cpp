/*
 * Turns an error text into a modal box, and the answer into whether the game must abort.
 * ErrorDialog_Show lays the text out in a static string, points the shared request at it and,
 * unless a connected debugger takes the text, has ErrorDialog_Run show the box until an answer
 * ends it. ErrorDialog_Proc interprets each button and may change the request between rounds. The
 * request only borrows its text, which the next layout overwrites.
 */
#include "runtime/diagnostics/ErrorDialog.h"

#include "platform/ProcessStatus.h"
#include "platform/window/Display.h"
#include "platform/window/MessageDialog.h"
#include "platform/threads/Sleep.h"
#include "runtime/diagnostics/ErrorServices.h"

#include <cstdint>
#include <string>

ErrorDialogRequest ErrorDialog_Request = {nullptr, false};
bool ErrorDialog_BreakOnError = false;

namespace {

constexpr int kTabWidth = 7;
constexpr int kRuleWidth = 43;
// Lets the game window settle before the dialog takes over the message loop.
constexpr int64_t kSettleMicroseconds = 100000;

// The text as the dialog shows it; the request points into it.
std::string s_laidOut;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

void LayOut(std::string* out, const char* text) {
    out->assign("\r\n");
    out->append(kRuleWidth, '_');
    out->append("\r\n");
    for (const char* c = text; *c; ++c) {
        // Pairs are taken from the left: "a\r\n\r\nb" keeps its blank line, while "a\n\nb" becomes
        // "a\r\nb". At the end of the text c[1] is the terminating zero, which is no line end.
        if (IsLineEnd(*c)) {
            // CR LF, LF CR and two LFs alike make one line end.
            if (IsLineEnd(c[1])) ++c;
            out->append("\r\n");
        } else if (*c == '\t') {
            out->append(kTabWidth, ' ');
        } else {
            out->push_back(*c);
        }
    }
}

void Settle() {
    for (int i = 0; i < 2; ++i) {
        platform::Sleep_Microseconds(kSettleMicroseconds);
        if (g_ErrorServices.pumpMessages) g_ErrorServices.pumpMessages();
    }
}

}  // namespace

bool ErrorDialog_Show(const char* text, bool allowIgnore) {
    LayOut(&s_laidOut, text);
    ErrorDialog_Request = {s_laidOut.c_str(), allowIgnore};
    if (ErrorDialog_BreakOnError) platform::ProcessStatus_BreakIntoDebugger();
    // This path opens no box and answers false even when allowIgnore is false.
    if (g_ErrorServices.debuggerConnected && g_ErrorServices.debuggerConnected()) {
        if (g_ErrorServices.debuggerHoldOnError) g_ErrorServices.debuggerHoldOnError(s_laidOut.c_str());
        return false;
    }
    return ErrorDialog_Run(&ErrorDialog_Request) == ERROR_DIALOG_RESULT_ABORT;
}

int ErrorDialog_Run(ErrorDialogRequest* request) {
    // Tested before settling, so a run without a display does not wait the 200 ms.
    if (!platform::Display_IsInteractive()) return ERROR_DIALOG_RESULT_ABORT;
    Settle();
    const platform::DialogButton withIgnore[] = {{ERROR_DIALOG_ABORT, "Abort", true},
                                                 {ERROR_DIALOG_IGNORE, "Ignore", false},
                                                 {ERROR_DIALOG_COPY, "Copy", false},
                                                 {ERROR_DIALOG_CLEAR, "Clear", false}};
    const platform::DialogButton withoutIgnore[] = {withIgnore[0], withIgnore[2], withIgnore[3]};
    for (;;) {
        // Clear leaves the text null, so the box comes back with a single space.
        const char* shown = request->text ? request->text : " ";
        const int pressed = request->allowIgnore ? platform::MessageDialog_Show("Code Error", shown, withIgnore, 4)
                                                 : platform::MessageDialog_Show("Code Error", shown, withoutIgnore, 3);
        // A box closed without an answer cannot be asked again forever: it aborts.
        int result = ERROR_DIALOG_RESULT_ABORT;
        if (pressed < 0 || ErrorDialog_Proc(request, pressed, &result)) return result;
    }
}

bool ErrorDialog_Proc(ErrorDialogRequest* request, int command, int* result) {
    switch (command) {
    case ERROR_DIALOG_COPY:
        if (request->text) platform::Clipboard_SetText(request->text);
        return false;
    case ERROR_DIALOG_CLEAR:
        request->text = nullptr;
        return false;
    case ERROR_DIALOG_ABORT:
        *result = ERROR_DIALOG_RESULT_ABORT;
        return true;
    case ERROR_DIALOG_IGNORE:
        *result = ERROR_DIALOG_RESULT_IGNORE;
        return true;
    // An unknown command leaves the result untouched, and the box is shown again.
    default:
        return false;
    }
}
