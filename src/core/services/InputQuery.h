#pragma once

#include "network/AsyncRequest.h"
#include "platform/window/DialogWindow.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The dialogs that scripts open: modal input and question dialogs that block until answered, and
// asynchronous input, question, message and login dialogs. The asynchronous ones are queued and
// shown one at a time, oldest first; each answer is posted to its request, which the async pass
// delivers as a Dialog event, and only then does the next dialog open. Main thread only.

enum DialogKind : int32_t { DIALOG_STRING = 0, DIALOG_QUESTION = 1, DIALOG_MESSAGE = 2, DIALOG_LOGIN = 3 };

// An asynchronous dialog's request. Its answer lives in the base record: the status, and the result
// text in the buffer with its size and the size used.
class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    DIALOG_REQ_CONTEXT(DialogKind kind, AsyncProcessCallback process);
    // Leaves the dialog queue as well, so that a record removed undelivered is never shown.
    ~DIALOG_REQ_CONTEXT() override;

    std::string caption;
    std::string text;  // the prompt, or the login's user name
    std::string defaultText;  // or the login's password
    DialogKind kind;
    DIALOG_REQ_CONTEXT* older = nullptr;  // the next-older request in the dialog queue
};

// The size of the two dialog buffers: texts are cut at one byte less, so they stay terminated.
constexpr size_t kDialogBufferSize = 8194;
// The default text going in and the UTF-8 answer coming out; always terminated.
extern char DialogBuffer[kDialogBufferSize];

// Modal input: true when confirmed, with the answer in result; cancelled leaves result alone.
bool InputQuery_GetString(const char* caption, const char* prompt, const char* defaultText, std::string* result);
// Modal question: true for Yes.
bool InputQuery_ShowQuestion(const char* caption, const char* text);

// Queue an asynchronous dialog and answer its request id. The string form serves number input too.
int32_t InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText);
int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* text);
int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text);
int32_t InputQuery_GetLoginAsync(const char* user, const char* password);

// Opens the oldest queued dialog, if any.
void InputQuery_StartNext();

// Finishes the request with that id with the status and result text; nothing for an id no longer
// listed.
void InputQuery_PostResult(int32_t id, int32_t status, const std::string& text);
// As above for a login answer "name#password" whose name is n bytes long: an empty name reports
// status 0, as a cancel does; else the status is n + 1.
void InputQuery_PostLogin(int32_t id, int32_t n, const std::string& text);

// The lines a prompt takes in a control of that width: 1 per line feed, the text after the last
// one as many as its wrapped height holds plus 1; 0 for the empty text.
int32_t InputQuery_PromptLines(const char* text, float width, float lineHeight, platform::DialogTextHeight measure);
// Makes the prompt control as high as its lines, and the dialog and the listed controls follow.
void InputQuery_FitPrompt(platform::DialogLayout* layout, const char* text, int32_t promptControl,
                          std::span<const int32_t> moved, platform::DialogTextHeight measure);
