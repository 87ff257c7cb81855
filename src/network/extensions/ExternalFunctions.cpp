/*
 * Resolves library names inside the game's folder, opens the libraries, finds their symbols and
 * calls them through a table of definitions. DLL_Define runs the whole chain: the name becomes a
 * path, the path a module, the module an entry point, and the record's position in s_functions
 * becomes the index scripts use. DLL_Call then turns script values into native slots for
 * NativeCall, or passes them on unchanged to a builtin-shaped function. Definitions of one path
 * share one module handle, so DLL_Free clears that handle in every one of them at once. An index
 * stays good until DLL_FreeAll empties the table.
 */
#include "network/extensions/ExternalFunctions.h"

#include "data/files/LoadSave.h"
#include "data/files/SavePaths.h"
#include "data/structures/DSDirectEntries.h"
#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"
#include "network/extensions/LibraryDiagnosis.h"
#include "network/extensions/NativeCall.h"
#include "platform/DynamicLibrary.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

// The position of a record is its index, so records are never erased one by one. Each is held by
// pointer, so what DLL_GetFunction returned stays valid while the vector grows.
std::vector<std::unique_ptr<DLL_RFunction>> s_functions;
bool s_callsDisabled = false;
// A library that keeps failing is inspected once.
std::string s_lastDiagnosedPath, s_lastDiagnosis;

// The names a library of that stem takes on this system, tried after the name itself.
constexpr const char* kStemForms[][2] = {{"", ".so"}, {"lib", ".so"}, {"", "_x64.so"}, {"lib", "_x64.so"}};

// The absolute path of a name inside the game's folder; the empty text for a name that would leave
// it (absolute, or climbing out through "..").
std::string GameFolderPath(const char* name) {
    if (name == nullptr || *name == '\0') return "";
    std::string relative(name);
    // A backslash is an ordinary file name character on this system, so without this step
    // "..\x.dll" would count as one harmless-looking name and ".." would not be seen below.
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::absolute(SavePaths_GetGameDirectory(), error).lexically_normal();
    // Joining an absolute path with operator/ would discard the folder on its left, so such a name
    // is refused before the join.
    if (error || SavePaths_GetGameDirectory().empty() || std::filesystem::path(relative).is_absolute()) return "";
    const std::filesystem::path joined = (folder / relative).lexically_normal();
    // The test works on the text of the paths, so the file need not exist. With the folder /game,
    // "sub/../a.so" becomes /game/a.so and gives "a.so", while "../save/a.so" becomes /save/a.so
    // and gives "../save/a.so", which is refused for its first part.
    const std::filesystem::path inside = joined.lexically_relative(folder);
    if (inside.empty() || *inside.begin() == "..") return "";
    return joined.string();
}

// Opens the path as given, then the system's own forms of its stem in the same folder. Only the
// first attempt writes *error, so the report speaks of the name that was asked for and not of the
// last guess.
void* OpenFirst(const std::string& path, std::string* error) {
    if (void* module = platform::DynamicLibrary_Open(path.c_str(), error)) return module;
    const size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash + 1), file = path.substr(slash + 1);
    // The stem ends at the first dot: "ext.dll" leads to ext.so, libext.so, ext_x64.so and
    // libext_x64.so in that order. A name without a dot gets no second try.
    const size_t dot = file.find('.');
    if (dot == std::string::npos) return nullptr;
    const std::string stem = file.substr(0, dot);
    for (const auto& form : kStemForms) {
        const std::string candidate = folder + form[0] + stem + form[1];
        if (candidate == path) continue;
        if (void* module = platform::DynamicLibrary_Open(candidate.c_str(), nullptr)) return module;
    }
    return nullptr;
}

// Prints a line for every failure, but reads the file again only when the path differs from that
// of the failure before it.
void ReportLoadFailure(const std::string& path, const char* functionName, const std::string& error) {
    if (path != s_lastDiagnosedPath || s_lastDiagnosedPath.empty()) {
        s_lastDiagnosedPath = path;
        s_lastDiagnosis = DLL_DiagnoseFile(path);
    }
    const bool diagnosed = !s_lastDiagnosis.empty();
    g_ReleaseConsole->Output("dlopen(\"%s\") for function \"%s\" failed (\"%s\")%s%s\n", path.c_str(),
                             functionName ? functionName : "", error.empty() ? "?" : error.c_str(),
                             diagnosed ? ". " : "", diagnosed ? s_lastDiagnosis.c_str() : "");
}

std::string KindList(int32_t count, const int32_t* kinds) {
    std::string text;
    for (int32_t i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(kinds[i]);
    return text;
}

// The number a value hands a library: numbers as they read, every other kind 0.
double SlotReal(RValue* args, int index) {
    switch (Value_Kind(&args[index])) {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return Value_GetArgReal(args, index);
        default:
            return 0;
    }
}

// The text a value hands a library, or null for a kind that holds none. The pointer is borrowed
// from the value, so it serves only while that value lives.
const char* SlotText(const RValue& value) {
    switch (Value_Kind(&value)) {
        case VALUE_PTR:
            return static_cast<const char*>(value.ptr);
        case VALUE_STRING:
            return value.str ? value.str->text : nullptr;
        default:
            return nullptr;
    }
}

using RunnerFunction = void (*)(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*);
// Post a map event, make a map from pairs, add a real, add a text: each as a plain address.
using RegisterCallbacks = void (*)(void* post, void* createMap, void* addReal, void* addString);

}  // namespace

void DLL_SetCallsDisabled(bool disabled) { s_callsDisabled = disabled; }

DLL_RFunction* DLL_GetFunction(int32_t index) {
    return index >= 0 && size_t(index) < s_functions.size() ? s_functions[size_t(index)].get() : nullptr;
}

// *path receives the path of the name as asked for, even when OpenFirst ends up loading another
// form of it. Definitions are keyed by that path, so a later definition with the same name finds
// the handle whichever file was opened.
void* DLL_LoadLibrary(const char* file, const char* functionName, bool reuse, std::string* path) {
    const std::string resolved = GameFolderPath(file);
    if (path) *path = resolved;
    if (resolved.empty()) {
        g_ReleaseConsole->Output("Library \"%s\" for function \"%s\" is not a file of the game's folder\n",
                                 file ? file : "", functionName ? functionName : "");
        return nullptr;
    }
    // Any live definition of the path holds the library's one handle: a free clears them all, and a
    // second open would leave the library loaded through the next free.
    if (reuse) {
        for (const auto& function : s_functions) {
            if (function->path == resolved && function->module) return function->module;
        }
    }
    std::string error;
    void* module = OpenFirst(resolved, &error);
    if (module == nullptr) ReportLoadFailure(resolved, functionName, error);
    return module;
}

// Tries three spellings in turn and stops at the first one exported, leaving *callKind untouched
// when none is.
void* DLL_FindSymbol(void* module, const std::string& path, const char* name, int32_t* callKind, int32_t argumentCount,
                     const int32_t* argumentKinds) {
    if (void* entry = platform::DynamicLibrary_Symbol(module, name)) {
        *callKind = DLL_CALL_PLAIN;
        return entry;
    }
    int32_t bytes = 0;
    // A text counts as a 4-byte pointer and a number as an 8-byte double, the sizes of 32-bit
    // stdcall names. "add" with kinds [0, 1] is looked up as "_add@12"; without kinds every
    // argument counts 8.
    for (int32_t i = 0; i < argumentCount; ++i) bytes += argumentKinds && argumentKinds[i] ? 4 : 8;
    const std::string decorated = "_" + std::string(name) + "@" + std::to_string(bytes);
    if (void* entry = platform::DynamicLibrary_Symbol(module, decorated.c_str())) {
        *callKind = DLL_CALL_DECORATED;
        return entry;
    }
    // The C++ mangled name of a function taking (RValue&, CInstance*, CInstance*, int, RValue*),
    // where the length precedes the name: "add" gives "_Z3addR6RValueP9CInstanceS2_iPS_".
    const std::string runner = "_Z" + std::to_string(std::strlen(name)) + name + "R6RValueP9CInstanceS2_iPS_";
    if (void* entry = platform::DynamicLibrary_Symbol(module, runner.c_str())) {
        *callKind = DLL_CALL_RUNNER;
        return entry;
    }
    if (argumentKinds) {
        g_ReleaseConsole->Output("Could not find function \"%s\" in \"%s\" with argument types [%s].\n", name,
                                 path.c_str(), KindList(argumentCount, argumentKinds).c_str());
    }
    return nullptr;
}

// The shape is checked before the library is opened, so a refused count or mix of kinds loads
// nothing. The table changes only after the symbol is found, so a failed definition leaves an
// earlier one of the same name as it was.
int32_t DLL_Define(const char* file, const char* name, int32_t /*callingConvention*/, int32_t argumentCount,
                   const int32_t* argumentKinds, bool returnsString) {
    // The name is later made into a std::string and measured with strlen, and neither accepts
    // null.
    if (name == nullptr) name = "";
    if (argumentCount > NATIVE_MAX_ARGUMENTS) {
        g_DebugConsole->Output("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name,
                               argumentCount);
        return -1;
    }
    if (argumentCount < 0) argumentCount = 0;
    bool anyText = false;
    for (int32_t i = 0; argumentKinds && i < argumentCount; ++i) anyText = anyText || argumentKinds[i] != 0;
    // NativeCall has mixed shapes for up to 4 arguments only; from 5 on, each must be a number.
    if (argumentCount > NATIVE_MAX_MIXED && anyText) {
        g_DebugConsole->Output(
            "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", name);
        return -1;
    }
    std::string path;
    void* module = DLL_LoadLibrary(file, name, true, &path);
    if (module == nullptr) return -1;
    // The symbol is looked up on every definition: a library loaded anew after a free may sit at
    // another address, and a record of the old one would call into memory no longer mapped.
    int32_t callKind = DLL_CALL_PLAIN;
    void* entry = DLL_FindSymbol(module, path, name, &callKind, argumentCount, argumentKinds);
    if (entry == nullptr) {
        // A library opened for this definition alone goes again: left open, it would stay loaded
        // through every later free of the library.
        const bool held = std::any_of(s_functions.begin(), s_functions.end(),
                                      [&](const auto& f) { return f->path == path && f->module == module; });
        if (!held) platform::DynamicLibrary_Close(module);
        return -1;
    }
    int32_t index = -1;
    // Path and name together identify a definition. A match is overwritten in place, so indices
    // that scripts already hold reach the new library and shape.
    for (size_t i = s_functions.size(); i-- > 0;) {
        if (s_functions[i]->path == path && s_functions[i]->name == name) {
            index = int32_t(i);
            break;
        }
    }
    if (index < 0) {
        auto record = std::make_unique<DLL_RFunction>();
        record->path = path;
        record->name = name;
        index = int32_t(s_functions.size());
        s_functions.push_back(std::move(record));
    }
    DLL_RFunction& function = *s_functions[size_t(index)];
    function.module = module;
    function.entry = entry;
    function.callKind = callKind;
    function.argumentCount = argumentCount;
    // All 16 kinds are written, so a redefinition with fewer arguments keeps none of the old ones.
    for (int32_t i = 0; i < 16; ++i) function.argumentKinds[i] = argumentKinds && i < argumentCount ? argumentKinds[i] : 0;
    function.returnsString = returnsString ? 1 : 0;
    // A library that asks for callbacks gets the runner's posting and map functions at once.
    if (std::strstr(name, "RegisterCallbacks") != nullptr && function.callKind != DLL_CALL_RUNNER) {
        // This also runs on a redefinition, so a library loaded again after a free receives the
        // addresses anew.
        reinterpret_cast<RegisterCallbacks>(function.entry)(reinterpret_cast<void*>(Async_PostMapEvent),
                                                            reinterpret_cast<void*>(DS_CreateMapFromPairs),
                                                            reinterpret_cast<void*>(DS_MapAddReal),
                                                            reinterpret_cast<void*>(DS_MapAddString));
    }
    return index;
}

// The result is set to 0 before any check, so each early return leaves a defined value behind.
void DLL_Call(TVObjectBase* self, TVObjectBase* other, int32_t index, int argc, RValue* args, RValue* result) {
    Value_SetReal(result, 0);
    const DLL_RFunction* function = DLL_GetFunction(index);
    if (function == nullptr || function->module == nullptr || s_callsDisabled) return;
    // Such a function is given the argument count and the values themselves, so the defined count
    // is not compared and nothing is converted.
    if (function->callKind == DLL_CALL_RUNNER) {
        reinterpret_cast<RunnerFunction>(function->entry)(*result, self, other, argc, args);
        return;
    }
    // The slots and kinds below are indexed up to argc. The match keeps it within the 16 entries,
    // since DLL_Define refuses a larger count.
    if (argc != function->argumentCount) return;
    NativeSlot slots[NATIVE_MAX_ARGUMENTS];
    uint32_t textBits = 0;
    for (int i = 0; i < argc; ++i) {
        // Both forms are filled, and the defined kind, not the kind of the value passed, picks
        // one. A string given for a number arrives as 0, and a number given for a text as a null
        // pointer. Kinds [0, 1, 0] give textBits 2.
        slots[i] = {SlotReal(args, i), SlotText(args[i])};
        if (function->argumentKinds[i] != 0) textBits |= uint32_t(1) << i;
    }
    NativeResult out;
    if (!NativeCall(function->entry, argc, textBits, function->returnsString != 0, slots, &out)) return;
    if (function->returnsString) {
        // A library may return a null text, which becomes the empty string.
        Value_SetString(result, out.text ? out.text : "");
    } else {
        Value_SetReal(result, out.real);
    }
}

void DLL_Free(const char* path) {
    if (path == nullptr) return;
    bool freed = false;
    // The records stay with a null module, so their indices remain taken and DLL_Call answers 0
    // until the function is defined again.
    for (const auto& function : s_functions) {
        if (function->path != path || function->module == nullptr) continue;
        // The definitions share one handle, so it is closed at the first live record and merely
        // forgotten in the others.
        if (!freed) platform::DynamicLibrary_Close(function->module);
        freed = true;
        function->module = nullptr;
    }
}

std::string DLL_ResolvePath(const char* file) { return GameFolderPath(file); }

// The first file that exists decides: if it does not load or lacks the function, the answer is -1
// and the names after it are not tried. With calls disabled the library is still loaded and 0
// returned, but the function is not run.
int32_t DLL_RunPreGraphicsInit(const char* files, const char* function, const char* argument) {
    const std::string list = files ? files : "";
    for (size_t start = 0; start <= list.size();) {
        // A missing bar counts as the end of the list. For "a.dll|b.dll" the pieces run from 0 to
        // 5 and from 6 to 11, then start becomes 12 and the loop ends. Empty pieces are skipped.
        const size_t bar = std::min(list.find('|', start), list.size());
        const std::string piece = list.substr(start, bar - start);
        start = bar + 1;
        if (piece.empty() || !LoadSave_FileExists(GameFolderPath(piece.c_str()).c_str())) continue;
        std::string path;
        void* module = DLL_LoadLibrary(piece.c_str(), function, false, &path);
        if (module == nullptr) return -1;
        const int32_t textKind = 1;
        int32_t callKind = DLL_CALL_PLAIN;
        void* entry = DLL_FindSymbol(module, path, function, &callKind, 1, &textKind);
        // The call below passes one text and nothing else, which does not fit the builtin shape.
        if (entry == nullptr || callKind == DLL_CALL_RUNNER) return -1;
        const NativeSlot slot = {0, argument ? argument : ""};
        NativeResult ignored;
        if (!s_callsDisabled) NativeCall(entry, 1, 1, false, &slot, &ignored);
        return 0;
    }
    g_DebugConsole->Output("Failed to initialized extension, tried files: %s.\n", list.c_str());
    return -1;
}

void DLL_FreeAll() {
    // Each library once, though several definitions share it.
    for (const auto& function : s_functions) DLL_Free(function->path.c_str());
    // Cleared only after the loop, because DLL_Free walks the same table. Every index handed out
    // before is void from here on.
    s_functions.clear();
    s_lastDiagnosedPath.clear();
    s_lastDiagnosis.clear();
}
