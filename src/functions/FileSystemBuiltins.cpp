/*
 * Gives scripts their builtins for whole files, folders, file names, the command line and the
 * environment: each reads its arguments from `args` and, where it has an answer, leaves it in
 * `result`. File and folder operations mostly turn the script's name into a real path through the
 * LoadSave helpers first. The only state kept between calls is one file search: file_find_first
 * fills it, file_find_next walks it and FileSystem_EndSearch drops it. The table at the end ties
 * script names to the functions.
 */
#include "functions/FileSystemBuiltins.h"

#include "data/files/CSVFile.h"
#include "data/files/Directory.h"
#include "data/files/FileSearch.h"
#include "data/files/LoadSave.h"
#include "data/files/Parameters.h"
#include "data/files/SandboxPath.h"
#include "data/files/SavePaths.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/containers/Support.h"
#include "runtime/values/UTF8.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One search is shared by all callers, so a second file_find_first throws away the results of the
// first. `current` is the index of the name handed out last.
FileFindList s_search;
// True from a file_find_first that found something until the search is ended; running past the
// last name does not clear it.
bool s_searchActive = false;

void file_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    Value_SetBool(&result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name));
}

// Files of the game's folder are never deleted.
void file_delete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    // The && stops before the delete when the save area lacks the file, so a name found only in
    // the bundle gives false.
    Value_SetBool(&result, LoadSave_SaveFileExists(name) && LoadSave_DeleteSaveFile(name));
}

void file_rename(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* oldName = Value_GetArgString(args, 0);
    // A file that is not in the save area stops here, with `result` left as the caller passed it
    // in.
    if (!LoadSave_SaveFileExists(oldName)) return;
    const std::string oldPath = LoadSave_SavePath(oldName);
    const std::string newPath = LoadSave_SavePath(Value_GetArgString(args, 1));
    Value_SetBool(&result, File_Rename(oldPath.c_str(), newPath.c_str()));
}

// The copy is written like every save: whole, and never half-written.
void file_copy(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // -1 is the answer for both failures below; only a finished copy replaces it with 0.
    Value_SetReal(&result, -1);
    const char* source = Value_GetArgString(args, 0);
    const char* destination = Value_GetArgString(args, 1);
    int size = 0;
    char* bytes = LoadSave_ReadFile(LoadSave_ExistingPath(source).c_str(), &size);
    // The bundle is read only when the first read gave nothing. Whichever read succeeds, the
    // buffer belongs to this function.
    if (!bytes) bytes = LoadSave_ReadBundleFile(source, &size);
    if (!bytes) {
        g_DebugConsole->Output("Unable to open source file %s\n", source);
        return;
    }
    const bool written = LoadSave_WriteSaveFile(destination, bytes, size);
    // Freed before `written` is tested, so the failing path releases the buffer too.
    MemoryManager_Free(bytes);
    if (!written) {
        g_DebugConsole->Output("Unable to open destination file %s\n", destination);
        return;
    }
    Value_SetReal(&result, 0);
}

void directory_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    char path[4096];
    bool exists = Directory_Exists(LoadSave_SavePath(name).c_str());
    if (!exists) {
        LoadSave_ResolveBundlePath(path, sizeof path, name);
        // An empty path means there is no bundle folder to ask about.
        exists = *path && Directory_Exists(path);
    }
    Value_SetBool(&result, exists);
}

void directory_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetBool(&result, Directory_Create(LoadSave_SavePath(Value_GetArgString(args, 0)).c_str()));
}

// Never the save area itself, nor a folder that holds it: those would take every save with them.
void directory_destroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const std::string path = LoadSave_SavePath(Value_GetArgString(args, 0));
    if (path.empty()) return;
    const std::string current = "/";
    // Both paths are made full against the same base, or the comparison below would not be between
    // like forms.
    const std::string saveArea = SandboxPath_Full(SavePaths_GetSavePrefix(), current);
    // Asks whether the save area lies in the target, not the reverse. With a save area of /a/saves
    // the target /a is refused, while /a/saves/old goes on to be deleted.
    if (SandboxPath_IsInside(saveArea, SandboxPath_Full(path, current))) return;
    Directory_Delete(path.c_str());
}

void file_find_first(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The old search ends first, so when the new one finds nothing, file_find_next answers with
    // the empty text and not with a leftover name.
    FileSystem_EndSearch();
    Value_SetString(&result, "");
    const char* pattern = Value_GetArgString(args, 0);
    const auto mask = uint32_t(Value_GetArgInt32(args, 1));
    char bundlePattern[4096];
    const std::string savePattern = LoadSave_SavePath(pattern);
    LoadSave_ResolveBundlePath(bundlePattern, sizeof bundlePattern, pattern);
    // Matches from the save area and the bundle land in one list, which file_find_next then walks
    // without knowing the side.
    FileFind_Collect(savePattern, bundlePattern, mask, &s_search);
    if (s_search.names.empty()) return;
    s_searchActive = true;
    Value_SetString(&result, s_search.names[0].c_str());
}

void file_find_next(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetString(&result, "");
    if (!s_searchActive) return;
    // The index steps before it is read, because names[0] was already returned by file_find_first.
    // With two names, the first call reads index 1; the second gets 2, which is not below the
    // size, and the empty text stands.
    const size_t next = size_t(++s_search.current);
    if (next < s_search.names.size()) Value_SetString(&result, s_search.names[next].c_str());
}

void file_find_close(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { FileSystem_EndSearch(); }

void file_attributes(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The answer is the set of bits both sides share, not a plain yes or no: attributes 0x21 with
    // mask 0x20 give 32.
    Value_SetReal(&result, File_GetAttributes(Value_GetArgString(args, 0)) & uint32_t(Value_GetArgInt32(args, 1)));
}

void filename_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    // Either kind of slash counts, whichever comes last: "a/b\c.txt" gives "c.txt", and "a/" gives
    // the empty text.
    const char* separator = UTF8_FindLastOf(name, '\\', '/');
    Value_SetString(&result, separator ? separator + 1 : name);
}

void filename_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The finder takes two characters, so the point is passed twice. The answer keeps the point:
    // "a.tar.gz" gives ".gz".
    const char* point = UTF8_FindLastOf(Value_GetArgString(args, 0), '.', '.');
    Value_SetString(&result, point ? point : "");
}

void filename_drive(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* name = Value_GetArgString(args, 0);
    // Testing name[0] first keeps an empty name from being read past its terminator.
    const bool hasDrive = name[0] && name[1] == ':';
    // The temporary string lives until the end of the statement, so its text is valid throughout
    // the call.
    Value_SetString(&result, hasDrive ? std::string(name, 2).c_str() : "");
}

// The folder part of a name, or when it has none, that of the path where the bare name would be
// opened for reading; the empty text when it exists nowhere. Names that are no string are
// reported with `report`.
bool FolderOf(const RValue* args, const char* report, bool keepSeparator, std::string* folder) {
    if (Value_Kind(&args[0]) != VALUE_STRING) {
        // Both callers have already set the empty text, so they only need to return on false.
        Error_ReportText(report);
        return false;
    }
    const char* name = Value_GetArgString(args, 0);
    char* part = Support_GetFilePath(name, keepSeparator);
    *folder = part;
    // Support_GetFilePath hands over a buffer; the string holds its own copy by now, so the buffer
    // can go.
    MemoryManager_Free(part);
    if (folder->empty() && *name) {
        const std::string path = LoadSave_ExistingPath(name);
        part = Support_GetFilePath(path.c_str(), keepSeparator);
        *folder = part;
        MemoryManager_Free(part);
    }
    return true;
}

// The test for empty text must come first, since back() is undefined on an empty string.
bool EndsInSeparator(const std::string& text) { return !text.empty() && (text.back() == '/' || text.back() == '\\'); }

void filename_path(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, "");
    std::string folder;
    if (!FolderOf(args, "null string passed to filename_path", true, &folder)) return;
    // An empty folder stays empty; adding the slash to it would turn "no folder" into the root.
    if (!folder.empty() && !EndsInSeparator(folder)) folder += '/';
    Value_SetString(&result, folder.c_str());
}

void filename_dir(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, "");
    std::string folder;
    if (!FolderOf(args, "null string passed to filename_dir", false, &folder)) return;
    // The size test keeps a lone "/" whole, while "a/" becomes "a".
    if (folder.size() >= 2 && EndsInSeparator(folder)) folder.pop_back();
    Value_SetString(&result, folder.c_str());
}

// The extension is used as given, so it should carry its own point.
void filename_change_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    std::string name = Value_GetArgString(args, 0);
    const char* extension = Value_GetArgString(args, 1);
    // "save.txt" with ".bak" is cut to "save" and becomes "save.bak"; an empty extension just
    // strips the old one. A name without a point gets one when the extension lacks it, so "save"
    // with "bak" also gives "save.bak".
    if (const size_t point = name.rfind('.'); point != std::string::npos) {
        name.resize(point);
    } else if (*extension && *extension != '.') {
        name += '.';
    }
    name += extension;
    Value_SetString(&result, name.c_str());
}

void parameter_count(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, Parameter_GetCount());
}

void parameter_string(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* parameter = Parameter_GetString(Value_GetArgInt32(args, 0));
    Value_SetString(&result, parameter ? parameter : "");
}

void environment_get_variable(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // getenv gives null for a variable that is not set, so scripts see unset and empty variables
    // alike.
    const char* value = std::getenv(Value_GetArgString(args, 0));
    Value_SetString(&result, value ? value : "");
}

void load_csv(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    if (Value_Kind(&args[0]) != VALUE_STRING) {
        Error_ReportText("load_csv - parameter should be a filename");
        return;
    }
    Value_SetReal(&result, Support_LoadCSV(Value_GetArgString(args, 0)));
}

// The number is the registered argument count. The functions index `args` without checking the
// count they are passed, so it must cover the highest index read: file_copy reads 0 and 1 and is
// registered with 2.
constexpr BuiltinFunctionRecord kFileSystemBuiltins[] = {
    {"file_exists", file_exists, 1},
    {"file_delete", file_delete, 1},
    {"file_rename", file_rename, 2},
    {"file_copy", file_copy, 2},
    {"directory_exists", directory_exists, 1},
    {"directory_create", directory_create, 1},
    {"directory_destroy", directory_destroy, 1},
    {"file_find_first", file_find_first, 2},
    {"file_find_next", file_find_next, 0},
    {"file_find_close", file_find_close, 0},
    {"file_attributes", file_attributes, 2},
    {"filename_name", filename_name, 1},
    {"filename_path", filename_path, 1},
    {"filename_dir", filename_dir, 1},
    {"filename_drive", filename_drive, 1},
    {"filename_ext", filename_ext, 1},
    {"filename_change_ext", filename_change_ext, 2},
    {"parameter_count", parameter_count, 0},
    {"parameter_string", parameter_string, 1},
    {"environment_get_variable", environment_get_variable, 1},
    {"load_csv", load_csv, 1},
};

}  // namespace

// Replacing the whole list also puts `current` back to its starting value, which clearing the
// names alone would not do. Calling it with no search active does no harm.
void FileSystem_EndSearch() {
    s_search = FileFindList();
    s_searchActive = false;
}

// The span views a static array, so it stays valid for the whole run.
std::span<const BuiltinFunctionRecord> FileSystem_Builtins() { return kFileSystemBuiltins; }
