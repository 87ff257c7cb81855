/*
 * Shows the text, question, message and login dialogs, either modally or as queued asynchronous
 * requests. A modal call builds its content, runs the dialog and reads the end value, and for text
 * the shared DialogBuffer. An asynchronous call queues a record; InputQuery_StartNext opens the
 * oldest one, the command handler posts the answer to the record by id, and DeliverAnswer turns it
 * into an event map and opens the next. The buffer, prompt and current id are shared by all
 * dialogs, which is why queued ones are opened one after another.
 */
#include "core/services/InputQuery.h"

#include "core/frame/Window.h"
#include "core/services/Dialogs.h"
#include "data/structures/DSMapServices.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

char DialogBuffer[kDialogBufferSize] = {};

namespace {

using platform::DialogContent;
using platform::DialogLayout;
using platform::DialogProcedure;
using platform::DialogTemplateId;
using platform::DialogTexts;

// The async Dialog event.
constexpr int32_t kDialogSubtype = 63;

enum DialogMode : int32_t { DIALOG_MODE_NONE = 0, DIALOG_MODE_LOGIN_CLOSED = 2, DIALOG_MODE_ASYNC = 3 };

// The control ids of the templates.
enum Control : int32_t {
    ID_OK = 1,
    ID_CANCEL = 2,
    ID_PROMPT = 1055,
    ID_FIELD = 1061,
    ID_PASSWORD = 1062,
    ID_YES = 1066,
    ID_NO = 1067,
    ID_QUESTION_TEXT = 1068,
    ID_USER = 1070,
    ID_MESSAGE_TEXT = 1084,
};

struct InputQueryState {
    char password[kDialogBufferSize] = {};
    std::string prompt;  // of the dialog being opened
    int32_t mode = DIALOG_MODE_NONE;
    int32_t currentId = -1;  // the request the open asynchronous dialog answers
    DIALOG_REQ_CONTEXT* queue = nullptr;  // newest first; the oldest is shown
};
InputQueryState s_query;

// The text cut to fit a dialog buffer with its terminator, never inside a character.
void Store(char* buffer, std::string_view text) {
    size_t length = std::min(text.size(), kDialogBufferSize - 1);
    // When the cut would fall between the two bytes of "é" (C3 A9), text[length] is A9; length
    // steps back to C3, and as the copy stops before that index the whole character is left out.
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

std::string_view FieldText(const DialogTexts& fields, int32_t id) {
    return platform::DialogField_Limit(platform::DialogTexts_Get(fields, id));
}

bool Async() { return s_query.mode == DIALOG_MODE_ASYNC; }

// Measures the prompt held in s_query, so the prompt must be set before the dialog is opened.
void FitOn(DialogLayout* layout, int32_t control, std::span<const int32_t> moved, platform::DialogTextHeight measure) {
    InputQuery_FitPrompt(layout, s_query.prompt.c_str(), control, moved, measure);
}

// The controls that shift by as much as the prompt's height changes, one list for each template
// with a prompt.
constexpr int32_t kStringMoved[] = {ID_OK, ID_CANCEL, ID_FIELD};
constexpr int32_t kQuestionMoved[] = {ID_YES, ID_NO};
constexpr int32_t kMessageMoved[] = {ID_OK};

// Like the other command handlers, answers true with an end value when the command finishes the
// dialog, and false for a command it does not handle. The answer goes into DialogBuffer first,
// because both the asynchronous post and InputQuery_GetString take it from there.
bool StringCommand(int32_t command, const DialogTexts& fields, int32_t* endValue) {
    if (command == ID_OK) {
        Store(DialogBuffer, FieldText(fields, ID_FIELD));
        if (Async()) InputQuery_PostResult(s_query.currentId, 1, DialogBuffer);
        *endValue = 1;
        return true;
    }
    // Cancelling and declining end alike: empty text, status 0 and end value 0.
    if (command != ID_CANCEL && command != platform::kDialogDeclineCommand) return false;
    DialogBuffer[0] = '\0';
    if (Async()) InputQuery_PostResult(s_query.currentId, 0, "");
    *endValue = 0;
    return true;
}

// Cancel is not handled: the question stays open until Yes or No.
bool QuestionCommand(int32_t command, const DialogTexts&, int32_t* endValue) {
    const bool yes = command == ID_YES;
    if (!yes && command != ID_NO && command != platform::kDialogDeclineCommand) return false;
    // The text doubles as the number in the event map: DeliverAnswer reads "1" as 1 and the empty
    // text as 0.
    Store(DialogBuffer, yes ? "1" : "");
    if (Async()) InputQuery_PostResult(s_query.currentId, yes ? 1 : 0, DialogBuffer);
    *endValue = yes ? 1 : 0;
    g_DebugConsole->Output(yes ? "Finished dialog - IDOK\n" : "Finished dialog - IDCANCEL\n");
    return true;
}

// Only OK closes the message; a message nobody can see reports that it was not acknowledged.
bool MessageCommand(int32_t command, const DialogTexts&, int32_t* endValue) {
    const bool ok = command == ID_OK;
    if (!ok && command != platform::kDialogDeclineCommand) return false;
    Store(DialogBuffer, ok ? "OK" : "");
    if (Async()) InputQuery_PostResult(s_query.currentId, ok ? 1 : 0, DialogBuffer);
    *endValue = ok ? 1 : 0;
    return true;
}

// Packs both fields into one text and passes the name's length along, so that the name may itself
// contain "#". User "ann" with password "xyz" gives "ann#xyz" and length 3.
bool LoginCommand(int32_t command, const DialogTexts& fields, int32_t* endValue) {
    const bool ok = command == ID_OK;
    if (!ok && command != ID_CANCEL && command != platform::kDialogDeclineCommand) return false;
    s_query.password[0] = '\0';
    int32_t nameLength = 0;
    if (ok) {
        // "name#password", cut so that the whole fits the buffer.
        Store(DialogBuffer, FieldText(fields, ID_USER));
        // Measured after Store, so it counts the name as cut to the buffer and not as typed; the
        // "#" is put at this index.
        nameLength = int32_t(std::strlen(DialogBuffer));
        // Joined in a separate string because Store copies with memcpy, whose source must not
        // overlap DialogBuffer.
        std::string joined = DialogBuffer;
        joined += '#';
        joined += FieldText(fields, ID_PASSWORD);
        Store(DialogBuffer, joined);
    } else {
        DialogBuffer[0] = '\0';
    }
    if (Async()) {
        InputQuery_PostLogin(s_query.currentId, nameLength, DialogBuffer);
    } else {
        s_query.mode = DIALOG_MODE_LOGIN_CLOSED;
    }
    *endValue = ok ? 1 : 0;
    return true;
}

const DialogProcedure kStringProc = {
    [](DialogLayout* layout, platform::DialogTextHeight measure) { FitOn(layout, ID_PROMPT, kStringMoved, measure); },
    StringCommand};
const DialogProcedure kQuestionProc = {
    [](DialogLayout* layout, platform::DialogTextHeight measure) {
        FitOn(layout, ID_QUESTION_TEXT, kQuestionMoved, measure);
    },
    QuestionCommand};
const DialogProcedure kMessageProc = {
    [](DialogLayout* layout, platform::DialogTextHeight measure) {
        // The message shares DialogBuffer with the other dialogs, so text left by an earlier one
        // is cleared as this one is laid out.
        DialogBuffer[0] = '\0';
        FitOn(layout, ID_MESSAGE_TEXT, kMessageMoved, measure);
    },
    MessageCommand};
// No layout step: the login has no prompt of variable length to fit.
const DialogProcedure kLoginProc = {nullptr, LoginCommand};

DialogContent StringContent(const char* caption, const char* prompt, const char* defaultText) {
    s_query.prompt = prompt ? prompt : "";
    Store(DialogBuffer, defaultText ? defaultText : "");
    // The field starts from DialogBuffer and not from defaultText, so an overlong default appears
    // already cut to the size an answer can have.
    return {DialogTemplateId::InputQuery, caption, {{ID_PROMPT, s_query.prompt}, {ID_FIELD, DialogBuffer}}};
}

DialogContent QuestionContent(const char* caption, const char* text) {
    s_query.prompt = text ? text : "";
    return {DialogTemplateId::Question, caption, {{ID_QUESTION_TEXT, s_query.prompt}}};
}

// The text as the request's result, with the terminator; the base record frees it.
void SetResult(HTTP_REQ_CONTEXT* record, const std::string& text, int32_t used) {
    // The old buffer goes first, so a second post to the same record replaces the result.
    // bufferSize covers the whole text and its terminator, while used may be smaller: a login
    // passes the name's length alone.
    MemoryManager_Free(record->buffer);
    record->buffer = static_cast<uint8_t*>(MemoryManager_Alloc(text.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(record->buffer, text.c_str(), text.size() + 1);
    record->bufferSize = int32_t(text.size() + 1);
    record->bytesReceived = used;
}

// Walks the shared request list, so the caller holds Async_HttpMutex. Null means that the request
// is gone, and both post functions then drop the answer.
HTTP_REQ_CONTEXT* FindRequest(int32_t id) {
    for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next) {
        if (record->id == id) return record;
    }
    return nullptr;
}

// The first used bytes of the result, up to a terminator.
std::string UsedText(const HTTP_REQ_CONTEXT* record) {
    if (!record->buffer) return {};
    const auto* text = reinterpret_cast<const char*>(record->buffer);
    // The clamp keeps the scan inside the buffer whatever the count says. For "OK" posted with its
    // terminator the count is 3 and the text 2 characters.
    return std::string(text, strnlen(text, size_t(std::clamp(record->bytesReceived, 0, record->bufferSize))));
}

// Following the address of each link lets the head and a middle record be removed the same way. A
// record that is not queued changes nothing, so the destructor may run after DeliverAnswer has
// already taken it out.
void Unqueue(const DIALOG_REQ_CONTEXT* record) {
    for (DIALOG_REQ_CONTEXT** link = &s_query.queue; *link; link = &(*link)->older) {
        if (*link != record) continue;
        *link = record->older;
        return;
    }
}

// The answer as the Dialog event's map; the next dialog opens.
int32_t DeliverAnswer(HTTP_REQ_CONTEXT* base, void*, int32_t* mapId) {
    auto* record = static_cast<DIALOG_REQ_CONTEXT*>(base);
    const double id = record->id;
    const double status = record->httpStatus;
    const std::string result = UsedText(record);
    switch (record->kind) {
    // The value is the text read as a number: "12.5" gives 12.5, while "abc" or a cancelled dialog
    // gives 0.
    case DIALOG_STRING:
    case DIALOG_QUESTION:
        *mapId = DS_CreateMapFromPairs(4, "id", id, nullptr, "result", 0.0, result.c_str(), "value",
                                       std::atof(result.c_str()), nullptr, "status", status, nullptr);
        break;
    case DIALOG_MESSAGE:
        *mapId = DS_CreateMapFromPairs(2, "id", id, nullptr, "status", status, nullptr);
        break;
    case DIALOG_LOGIN: {
        // Skips the name and the separator after it: for "ann#xyz" bytesReceived is 3 and the
        // password starts at 4.
        const int32_t passwordAt = record->bytesReceived + 1;
        std::string password;
        // False when no password follows, as after a cancel, where passwordAt and bufferSize are
        // both 1, or when the name filled the buffer and left no room for the "#".
        if (passwordAt < record->bufferSize) {
            const auto* text = reinterpret_cast<const char*>(record->buffer) + passwordAt;
            password.assign(text, strnlen(text, size_t(record->bufferSize - passwordAt)));
        }
        *mapId = DS_CreateMapFromPairs(4, "id", id, nullptr, "username", 0.0, result.c_str(), "password", 0.0,
                                       password.c_str(), "status", status, nullptr);
        break;
    }
    }
    // Must come before InputQuery_StartNext, which would otherwise find this record as the oldest
    // again and reopen its dialog.
    Unqueue(record);
    InputQuery_StartNext();
    return kDialogSubtype;
}

int32_t Queue(DialogKind kind, const char* caption, const char* text, const char* defaultText) {
    auto* record = new DIALOG_REQ_CONTEXT(kind, DeliverAnswer);
    record->caption = caption ? caption : "";
    record->text = text ? text : "";
    record->defaultText = defaultText ? defaultText : "";
    const bool wasEmpty = s_query.queue == nullptr;
    // Newest at the head: after requests 1, 2 and 3 the chain runs 3, 2, 1, and
    // InputQuery_StartNext walks to its end.
    record->older = s_query.queue;
    s_query.queue = record;
    const int32_t id = record->id;
    // With others waiting, the new dialog is not opened here; DeliverAnswer gets to it once the
    // earlier ones are answered.
    if (wasEmpty) InputQuery_StartNext();
    return id;
}

}  // namespace

DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(DialogKind dialogKind, AsyncProcessCallback processStep)
    : HTTP_REQ_CONTEXT(nullptr, 0, processStep, nullptr, nullptr, false), kind(dialogKind) {}

// A request discarded before its answer is delivered must leave the queue too, or the queue would
// point at freed memory.
DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() { Unqueue(this); }

bool InputQuery_GetString(const char* caption, const char* prompt, const char* defaultText, std::string* result) {
    const DialogContent content = StringContent(caption, prompt, defaultText);
    // On cancel or decline the caller's string is left as it was.
    if (Dialog_Service.runModal(content, kStringProc) == 0) return false;
    *result = DialogBuffer;
    return true;
}

bool InputQuery_ShowQuestion(const char* caption, const char* text) {
    return Dialog_Service.runModal(QuestionContent(caption, text), kQuestionProc) != 0;
}

int32_t InputQuery_GetStringAsync(const char* caption, const char* prompt, const char* defaultText) {
    return Queue(DIALOG_STRING, caption, prompt, defaultText);
}

int32_t InputQuery_ShowQuestionAsync(const char* caption, const char* text) {
    return Queue(DIALOG_QUESTION, caption, text, nullptr);
}

int32_t InputQuery_ShowMessageAsync(const char* caption, const char* text) {
    return Queue(DIALOG_MESSAGE, caption, text, nullptr);
}

int32_t InputQuery_GetLoginAsync(const char* user, const char* password) {
    // The record has no fields of its own for a login: text carries the user name and defaultText
    // the password.
    return Queue(DIALOG_LOGIN, nullptr, user, password);
}

void InputQuery_StartNext() {
    DIALOG_REQ_CONTEXT* oldest = s_query.queue;
    if (!oldest) return;
    while (oldest->older) oldest = oldest->older;
    // The id and mode are set before the dialog opens because its command handler uses them to
    // decide whether to post and to which request.
    s_query.currentId = oldest->id;
    s_query.mode = DIALOG_MODE_ASYNC;
    const char* caption = oldest->caption.c_str();
    switch (oldest->kind) {
    case DIALOG_STRING:
        Dialog_Service.openModeless(StringContent(caption, oldest->text.c_str(), oldest->defaultText.c_str()),
                                    kStringProc);
        break;
    case DIALOG_QUESTION:
        Run_PumpMessages();
        Dialog_Service.openModeless(QuestionContent(caption, oldest->text.c_str()), kQuestionProc);
        break;
    case DIALOG_MESSAGE:
        // The layout step measures s_query.prompt, so it is set before opening, as the content
        // builders do for the other kinds.
        s_query.prompt = oldest->text;
        Dialog_Service.openModeless({DialogTemplateId::MessageAsync, caption, {{ID_MESSAGE_TEXT, s_query.prompt}}},
                                    kMessageProc);
        break;
    case DIALOG_LOGIN: {
        // The login dialog keeps its own caption.
        Store(DialogBuffer, oldest->text);
        Store(s_query.password, oldest->defaultText);
        Dialog_Service.openModeless(
            {DialogTemplateId::LoginAsync, nullptr, {{ID_USER, DialogBuffer}, {ID_PASSWORD, s_query.password}}},
            kLoginProc);
        break;
    }
    }
}

void InputQuery_PostResult(int32_t id, int32_t status, const std::string& text) {
    // State, status and buffer change under one lock, so code that takes the same mutex sees the
    // whole answer or none of it.
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = FindRequest(id);
    if (!record) return;
    record->state = ASYNC_STATE_FINISHED;
    record->httpStatus = status;
    SetResult(record, text, int32_t(text.size() + 1));
}

void InputQuery_PostLogin(int32_t id, int32_t n, const std::string& text) {
    MutexLock lock(Async_HttpMutex());
    HTTP_REQ_CONTEXT* record = FindRequest(id);
    if (!record) return;
    record->state = ASYNC_STATE_FINISHED;
    // Keeps the write at buffer[n] below inside the text and its terminator.
    n = std::clamp(n, 0, int32_t(text.size()));
    SetResult(record, text, n);
    record->httpStatus = n;
    // Ends the name by overwriting the "#": "ann#xyz" with n 3 becomes "ann" and "xyz", each
    // terminated, with status 4. A cancelled login or an empty name keeps status 0.
    if (n > 0) {
        record->buffer[n] = '\0';
        record->httpStatus = n + 1;
    }
}

// Counts the line feeds, then adds the wrapped lines of the text after the last one, plus one.
// "Name?\nFull name" with a line height of 20 and a last part measured at 20 gives 1 + 1 + 1 = 3.
// Empty text takes no lines.
int32_t InputQuery_PromptLines(const char* text, float width, float lineHeight, platform::DialogTextHeight measure) {
    const std::string_view prompt = text ? text : "";
    if (prompt.empty()) return 0;
    const size_t lastFeed = prompt.rfind('\n');
    const int32_t feeds = int32_t(std::count(prompt.begin(), prompt.end(), '\n'));
    const std::string last(lastFeed == std::string_view::npos ? prompt : prompt.substr(lastFeed + 1));
    const float height = measure(last.c_str(), width);
    const float wrapped = lineHeight > 0 ? std::floor(height / lineHeight) : 0.0f;
    // The clamp comes before the conversion, since turning a float outside the range of int32_t
    // into one is undefined.
    return feeds + int32_t(std::clamp(wrapped, 0.0f, 1.0e6f)) + 1;
}

// Sets the prompt's height from its line count and passes the difference on to the dialog and the
// moved controls. A prompt going from 40 to 60 makes the dialog 20 taller and moves the listed
// controls down 20; a shorter prompt gives a negative delta and pulls them up.
void InputQuery_FitPrompt(DialogLayout* layout, const char* text, int32_t promptControl, std::span<const int32_t> moved,
                          platform::DialogTextHeight measure) {
    platform::DialogRect* prompt = nullptr;
    for (auto& [id, rect] : layout->controls) {
        if (id == promptControl) prompt = &rect;
    }
    // A layout without the prompt control is left unchanged.
    if (!prompt) return;
    const int32_t lineHeight = int32_t(std::clamp(std::ceil(measure("W", 0)), 0.0f, 1.0e4f));
    const int32_t lines = InputQuery_PromptLines(text, float(prompt->width), float(lineHeight), measure);
    // Multiplied in 64 bits because a million lines of height 10000 would overflow int32_t; the
    // result is capped at 1048576.
    const int32_t height = int32_t(std::min<int64_t>(int64_t(lines) * lineHeight, 1 << 20));
    // Taken before prompt->height is overwritten, as it needs the old height.
    const int32_t delta = height - prompt->height;
    layout->height += delta;
    prompt->height = height;
    for (auto& [id, rect] : layout->controls) {
        if (std::find(moved.begin(), moved.end(), id) != moved.end()) rect.y += delta;
    }
}
