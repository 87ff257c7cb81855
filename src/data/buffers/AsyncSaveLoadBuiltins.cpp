#include "data/buffers/AsyncSaveLoadBuiltins.h"

#include "data/buffers/AsyncSaveLoad.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"

#include <cstring>
#include <map>
#include <string>

namespace {

// How buffer_async_group_option takes an option's value. No option changes how files are saved or
// loaded: the values are only kept, for the platforms that show save dialogs.
enum class OptionKind {
    Text,             // kept as text
    TextUnlessEmpty,  // the old text dropped, the new one kept when not empty
    Flag,
    Number,
    Ignored,  // "temprloc" would open any folder to writing: a sandbox escape open to every script
};

struct GroupOption {
    const char* name;
    OptionKind kind;
    double result;
};

constexpr GroupOption kGroupOptions[] = {
    {"subtitle", OptionKind::Text, 1},
    {"slottitle", OptionKind::Text, 1},
    {"ps4_titleid", OptionKind::TextUnlessEmpty, 1},
    {"ps4_fingerprint", OptionKind::TextUnlessEmpty, 1},
    {"ps5_titleid", OptionKind::TextUnlessEmpty, 1},
    {"ps5_fingerprint", OptionKind::TextUnlessEmpty, 1},
    {"showdialog", OptionKind::Flag, 1},
    {"temprloc", OptionKind::Ignored, 0},
    {"savepadindex", OptionKind::Number, 0},
    {"saveslotsize", OptionKind::Number, 0},
    {"vita_outofspace_msg", OptionKind::Number, 0},
    {"accountindex", OptionKind::Number, 0},
    {"ps_create_backup", OptionKind::Number, 0},
    {"ps5_nospace_dialog", OptionKind::Flag, 0},
    {"ps5_retrysavewhennospace", OptionKind::Flag, 0},
};

// The options' values, kept until replaced. Main thread.
std::map<std::string, std::string> s_optionTexts;
std::map<std::string, int32_t> s_optionNumbers;

// buffer_save_async and buffer_load_async (buffer, file name, offset, size): they join an open group.
template <auto Start>
void StartAsync(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Start(Value_GetArgInt32(args, 0), Value_GetArgString(args, 1), Value_GetArgInt32(args, 2),
                                 Value_GetArgInt32(args, 3), nullptr, nullptr, true, nullptr));
}

void buffer_async_group_begin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Buffer_GroupBegin(Value_GetArgString(args, 0));
}

void buffer_async_group_end(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    const bool wasOpen = Buffer_IsGroupOpen();
    const int32_t id = Buffer_GroupEnd();
    if (wasOpen && !Buffer_IsGroupOpen()) s_optionNumbers["accountindex"] = -1;
    Value_SetReal(&result, id);
}

void buffer_async_group_option(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    if (Value_Kind(&args[0]) != VALUE_STRING || !args[0].str->text) return;
    const char* name = args[0].str->text;
    for (const GroupOption& option : kGroupOptions) {
        if (std::strcmp(option.name, name) != 0) continue;
        switch (option.kind) {
        case OptionKind::Text:
            s_optionTexts[name] = Value_GetArgString(args, 1);
            break;
        case OptionKind::TextUnlessEmpty:
            s_optionTexts.erase(name);
            if (*Value_GetArgString(args, 1)) s_optionTexts[name] = Value_GetArgString(args, 1);
            break;
        case OptionKind::Flag:
            s_optionNumbers[name] = Value_GetArgBool(args, 1) ? 1 : 0;
            break;
        case OptionKind::Number:
            s_optionNumbers[name] = Value_GetArgInt32(args, 1);
            break;
        case OptionKind::Ignored:
            break;
        }
        Value_SetReal(&result, option.result);
        return;
    }
    g_DebugConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name);
}

constexpr BuiltinFunctionRecord kAsyncSaveLoadBuiltins[] = {
    {"buffer_save_async", StartAsync<Buffer_SaveAsync>, 4},
    {"buffer_load_async", StartAsync<Buffer_LoadAsync>, 4},
    {"buffer_async_group_begin", buffer_async_group_begin, 1},
    {"buffer_async_group_end", buffer_async_group_end, 0},
    {"buffer_async_group_option", buffer_async_group_option, 2},
};

}  // namespace

std::span<const BuiltinFunctionRecord> AsyncSaveLoad_Builtins() { return kAsyncSaveLoadBuiltins; }
