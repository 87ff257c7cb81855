/*
 * Shows messages, questions, prompts and file pickers for scripts and turns the outcome into
 * script values. The blocking question and text prompts keep a DebugModalScope alive while they
 * wait, and end it before they go on. The async builtins store the number returned by their
 * request as the result, not the user's answer. A file picker also enters the chosen path in one
 * of the sandbox's lists, which is what lets later file calls reach it.
 */
#include "core/builtins/DialogBuiltins.h"

#include "core/frame/Window.h"
#include "core/services/Dialogs.h"
#include "core/services/FileDialogs.h"
#include "core/services/InputQuery.h"
#include "debug/link/DebugLink.h"
#include "data/files/LoadSaveAllowList.h"
#include "input/InputState.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Values are shown as the builtins print them: whole reals as integers, others with two decimals.
std::string TextOf(const RValue* value) {
    OwnedTextOutput output;
    Value_AppendText(&output.text, value);
    // The start is null when no text was produced, and a std::string must not be built from a null
    // pointer.
    return output.text.start ? output.text.start : "";
}

const char* Caption() { return Window_State.caption.c_str(); }

void ShowMessage(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The argument goes through TextOf, so a script may show any kind of value, not just strings.
    // The temporary text lives until the call returns.
    Dialog_Service.message(TextOf(&args[0]).c_str());
    IO_Clear();
}

void ShowQuestion(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    bool yes;
    {
        // The inner braces end this scope as soon as the answer is in, before the input is cleared
        // and the result set.
        DebugModalScope debugger;
        yes = InputQuery_ShowQuestion(Caption(), TextOf(&args[0]).c_str());
    }
    IO_Clear();
    Value_SetReal(&result, yes ? 1 : 0);
}

void ShowMessageAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, InputQuery_ShowMessageAsync(Caption(), TextOf(&args[0]).c_str()));
    IO_Clear();
}

void ShowQuestionAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, InputQuery_ShowQuestionAsync(Caption(), TextOf(&args[0]).c_str()));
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
    bool confirmed;
    {
        DebugModalScope debugger;
        // The prompt's first argument is read as a string, but the second, the initial text, may
        // be any value: 5 appears as "5" and 2.5 as "2.50".
        confirmed = InputQuery_GetString(Caption(), Value_GetArgString(args, 0), TextOf(&args[1]).c_str(), typed);
    }
    IO_Clear();
    return confirmed;
}

// The number at the start of the text (after blanks), 0 without one; undefined when cancelled.
void GetInteger(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    std::string typed;
    // Despite the builtin's name a fraction is kept: " 12.7abc" gives 12.7. On cancel the result
    // is not written here at all.
    if (Prompt(args, &typed)) Value_SetReal(&result, std::strtod(typed.c_str(), nullptr));
}

void GetString(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    std::string typed;
    // A cancelled prompt and a confirmed empty text both give "", so a script cannot tell them
    // apart.
    Value_SetString(&result, Prompt(args, &typed) ? typed.c_str() : "");
}

// get_integer_async and get_string_async make the same request.
void GetInputAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, InputQuery_GetStringAsync(Caption(), Value_GetArgString(args, 0), TextOf(&args[1]).c_str()));
}

void GetLoginAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The user name is copied before the next argument is read, so it does not depend on the first
    // pointer staying valid.
    const std::string user = Value_GetArgString(args, 0);
    Value_SetReal(&result, InputQuery_GetLoginAsync(user.c_str(), Value_GetArgString(args, 1)));
}

// A chosen path joins the sandbox's read list (open) or write list (save), so that the game may
// then use it wherever it lies.
void PickFile(RValue& result, RValue* args, bool save, bool extended) {
    const std::string filter = Value_GetArgString(args, 0);
    const std::string name = Value_GetArgString(args, 1);
    // The short forms are registered with two arguments, so arguments 2 and 3 may be read only for
    // the extended ones; otherwise folder and title are empty.
    const std::string folder = extended ? Value_GetArgString(args, 2) : "";
    const std::string title = extended ? Value_GetArgString(args, 3) : "";
    const auto pick = save ? Dialog_GetSaveFileName : Dialog_GetOpenFileName;
    const std::optional<std::string> path = pick(filter.c_str(), name.c_str(), folder.c_str(), title.c_str());
    // A cancelled dialog adds nothing to either list, and the script receives an empty string.
    // Opening grants reading only, and saving grants writing only.
    if (path) LoadSave_AddAllowEntry(save ? LoadSave_WriteAllowList() : LoadSave_ReadAllowList(), path->c_str(), false);
    Value_SetString(&result, path ? path->c_str() : "");
    IO_Clear();
}

// The two flags are fixed at compile time, which gives each of the four file builtins its own
// function with the signature that the table needs.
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
