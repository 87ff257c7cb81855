#pragma once

// The "Code Error" dialog: the error text in a read-only box, with Abort, Ignore (when allowed),
// Copy (the text to the clipboard) and Clear (empties the box, after which Copy copies nothing).

// The one request that the dialog reads: the laid-out text (null once cleared) and whether Ignore
// is offered.
struct ErrorDialogRequest {
    const char* text;
    bool allowIgnore;
};
extern ErrorDialogRequest ErrorDialog_Request;

// Set by debug_event "BreakOnError": each dialog first stops in a debugger that traces the
// process, where there is one. Off at start.
extern bool ErrorDialog_BreakOnError;

// Command ids of the dialog's buttons, and the results it ends with.
enum ErrorDialogId : int {
    ERROR_DIALOG_ABORT = 3,
    ERROR_DIALOG_IGNORE = 4,
    ERROR_DIALOG_COPY = 1063,
    ERROR_DIALOG_CLEAR = 1064,
    ERROR_DIALOG_RESULT_ABORT = 1,
    ERROR_DIALOG_RESULT_IGNORE = 0,
};

// Lays the text out for the dialog (lines ended by "\r\n" under a rule of underscores, tabs as
// seven spaces) and runs it, or hands it to a connected debugger, which counts as Ignore. True when
// Abort was chosen. The laid-out text stays in the request until the next dialog.
bool ErrorDialog_Show(const char* text, bool allowIgnore);
// Runs the dialog for the request until Abort or Ignore ends it; without a display it ends at
// once with Abort. Answers the result.
int ErrorDialog_Run(ErrorDialogRequest* request);
// Handles one button of the dialog: true when the button ends the dialog, with the result.
bool ErrorDialog_Proc(ErrorDialogRequest* request, int command, int* result);
