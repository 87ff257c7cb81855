#include "core/builtins/DialogBuiltins.h"

#include "core/services/Dialogs.h"
#include "data/structures/DSMapServices.h"
#include "data/files/LoadSaveAllowList.h"
#include "input/InputState.h"
#include "network/AsyncRequest.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"

#include <cstdlib>
#include <string>

namespace {

// The async Dialog event.
constexpr int32_t kDialogSubtype = 63;

enum class DialogKind { Input, Question, Message, Login };

// What an asynchronous dialog answered, kept by its request until the async pass delivers it.
struct DialogAnswer {
    DialogKind kind;
    bool confirmed;
    std::string result;    // the text typed, or the user name
    std::string password;  // login only
};

// Values are shown as the builtins print them: whole reals as integers, others with two decimals.
std::string TextOf(const RValue* value) {
    OwnedTextOutput output;
    Value_AppendText(&output.text, value);
    return output.text.start ? output.text.start : "";
}

// Builds the Dialog event's map from the answer.
int32_t ProcessAnswer(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId) {
    const DialogAnswer& answer = *static_cast<const DialogAnswer*>(userData);
    const double id = record->id;
    const double status = answer.confirmed ? 1 : 0;
    switch (answer.kind) {
    case DialogKind::Message:
        *mapId = DS_CreateMapFromPairs(2, "id", id, nullptr, "status", 1.0, nullptr);
        break;
    case DialogKind::Question:
        *mapId = DS_CreateMapFromPairs(4, "id", id, nullptr, "result", 0.0, answer.confirmed ? "1" : "", "value",
                                       status, nullptr, "status", status, nullptr);
        break;
    case DialogKind::Input:
        *mapId = DS_CreateMapFromPairs(4, "id", id, nullptr, "result", 0.0, answer.result.c_str(), "value",
                                       std::atof(answer.result.c_str()), nullptr, "status", status, nullptr);
        break;
    case DialogKind::Login: {
        // The status is the user name's length plus 1, so an empty name reads as cancelled.
        const double loginStatus = answer.result.empty() ? 0 : double(answer.result.size() + 1);
        *mapId = DS_CreateMapFromPairs(4, "id", id, nullptr, "username", 0.0, answer.result.c_str(), "password", 0.0,
                                       answer.password.c_str(), "status", loginStatus, nullptr);
        break;
    }
    }
    return kDialogSubtype;
}

void ReleaseAnswer(HTTP_REQ_CONTEXT* record) { delete static_cast<DialogAnswer*>(record->userData); }

// The dialog has been answered already; its request goes behind the others so that the events
// arrive in the order the dialogs were asked for. Answers the request id.
double PostAnswer(DialogAnswer* answer) {
    HTTP_REQ_CONTEXT* record = new HTTP_REQ_CONTEXT(nullptr, 0, ProcessAnswer, ReleaseAnswer, answer, true);
    MutexLock lock(Async_HttpMutex());
    record->state = ASYNC_STATE_FINISHED;
    return record->id;
}

void ShowMessage(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Dialog_Service.message(TextOf(&args[0]).c_str());
    IO_Clear();
}

void ShowQuestion(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const bool yes = Dialog_Service.question(TextOf(&args[0]).c_str());
    IO_Clear();
    Value_SetReal(&result, yes ? 1 : 0);
}

void ShowMessageAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Dialog_Service.message(TextOf(&args[0]).c_str());
    Value_SetReal(&result, PostAnswer(new DialogAnswer{DialogKind::Message, true, {}, {}}));
    IO_Clear();
}

void ShowQuestionAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const bool yes = Dialog_Service.question(TextOf(&args[0]).c_str());
    Value_SetReal(&result, PostAnswer(new DialogAnswer{DialogKind::Question, yes, {}, {}}));
    IO_Clear();
}

// The text is reported as it is, never used as a format; the abort argument changes nothing, as
// the error report itself offers to abort.
void ShowError(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Error_ReportText(Value_GetArgString(args, 0));
}

void ShowInfo(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    g_ReleaseConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}

void LoadInfo(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    g_ReleaseConsole->Output("load_info(str) not supported\n");
    Value_SetReal(&result, 0);
}

// The prompt's answer, or false when cancelled.
bool Prompt(RValue* args, std::string* typed) {
    const bool confirmed = Dialog_Service.getString(Value_GetArgString(args, 0), TextOf(&args[1]).c_str(), typed);
    IO_Clear();
    return confirmed;
}

// The number at the start of the text (after blanks), 0 without one; undefined when cancelled.
void GetInteger(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    std::string typed;
    if (Prompt(args, &typed)) Value_SetReal(&result, std::strtod(typed.c_str(), nullptr));
}

void GetString(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    std::string typed;
    Value_SetString(&result, Prompt(args, &typed) ? typed.c_str() : "");
}

// get_integer_async and get_string_async make the same request.
void GetInputAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    auto* answer = new DialogAnswer{DialogKind::Input, false, {}, {}};
    answer->confirmed = Dialog_Service.getString(Value_GetArgString(args, 0), TextOf(&args[1]).c_str(), &answer->result);
    if (!answer->confirmed) answer->result.clear();
    Value_SetReal(&result, PostAnswer(answer));
}

void GetLoginAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    auto* answer = new DialogAnswer{DialogKind::Login, false, {}, {}};
    const std::string user = Value_GetArgString(args, 0);
    answer->confirmed = Dialog_Service.login(user.c_str(), Value_GetArgString(args, 1), &answer->result, &answer->password);
    if (!answer->confirmed) {
        answer->result.clear();
        answer->password.clear();
    }
    Value_SetReal(&result, PostAnswer(answer));
}

// A chosen path joins the sandbox's read list (open) or write list (save), so that the game may
// then use it wherever it lies.
void PickFile(RValue& result, RValue* args, bool save, bool extended) {
    const std::string filter = Value_GetArgString(args, 0);
    const std::string name = Value_GetArgString(args, 1);
    const std::string folder = extended ? Value_GetArgString(args, 2) : "";
    const std::string title = extended ? Value_GetArgString(args, 3) : "";
    std::string path;
    const bool chosen = Dialog_Service.pickFile(save, filter.c_str(), name.c_str(), folder.c_str(), title.c_str(), &path);
    if (chosen) LoadSave_AddAllowEntry(save ? LoadSave_WriteAllowList() : LoadSave_ReadAllowList(), path.c_str(), false);
    Value_SetString(&result, chosen ? path.c_str() : "");
    IO_Clear();
}

template <bool save, bool extended>
void PickFileOf(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    PickFile(result, args, save, extended);
}

constexpr BuiltinFunctionRecord kMessages[] = {
    {"show_message", ShowMessage, 1},
    {"show_question", ShowQuestion, 1},
    {"show_message_async", ShowMessageAsync, 1},
    {"show_question_async", ShowQuestionAsync, 1},
    {"show_error", ShowError, 2},
    {"show_info", ShowInfo, 0},
    {"load_info", LoadInfo, 1},
};

constexpr BuiltinFunctionRecord kPrompts[] = {
    {"get_integer", GetInteger, 2},
    {"get_integer_async", GetInputAsync, 2},
    {"get_string", GetString, 2},
    {"get_string_async", GetInputAsync, 2},
    {"get_login_async", GetLoginAsync, 2},
    {"get_open_filename", PickFileOf<false, false>, 2},
    {"get_save_filename", PickFileOf<true, false>, 2},
    {"get_open_filename_ext", PickFileOf<false, true>, 4},
    {"get_save_filename_ext", PickFileOf<true, true>, 4},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Interaction_MessageBuiltins{kMessages};
const std::span<const BuiltinFunctionRecord> Interaction_PromptBuiltins{kPrompts};
