/*
 * Turns names given by the game into paths in the save area or the game's folder, and reads,
 * writes and deletes files there. Each name is made a full path, compared with the reference
 * folders, and moved under the target folder at the same relative place; an empty path means
 * refusal. Functions that take a name resolve it and pass the result on, while those that take a
 * path use it unchanged. Reading a file whole, directly or in a job, ends in LoadSave_ReadFile.
 */
#include "data/files/LoadSave.h"

#include "data/files/Directory.h"
#include "data/files/LoadSaveAllowList.h"
#include "data/files/SandboxPath.h"
#include "data/files/SavePaths.h"
#include "platform/files/FileSystem.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/JobManager.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/WorkingDirectory.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Large enough that save and data files load with one read.
constexpr size_t kReadStreamBuffer = 32768;

// The reference folders in folded form, taken afresh for each name because the current
// directory may change while the game runs.
struct ReferenceFolders {
    std::string current;
    std::string game;
    std::string working;
    std::string save;  // empty: there is no save area
    bool workingHoldsAll;  // a data file named without a folder puts every path inside it
};

ReferenceFolders ReferenceFolders_Take() {
    // The current folder must come first, because the other folders are completed from it when
    // they are relative.
    ReferenceFolders folders;
    folders.current = SandboxPath_Full(platform::FileSystem_CurrentDirectory(), "/");
    folders.game = SandboxPath_Full(SavePaths_GetGameDirectory(), folders.current);
    const std::string_view working = Runner_GetWorkingDirectory();
    folders.workingHoldsAll = working.empty();
    if (!folders.workingHoldsAll) folders.working = SandboxPath_Full(working, folders.current);
    if (!SavePaths_GetSavePrefix().empty()) {
        folders.save = SandboxPath_Full(SavePaths_GetSavePrefix(), folders.current);
    }
    return folders;
}

bool InsideWorking(const ReferenceFolders& folders, std::string_view full) {
    return folders.workingHoldsAll || SandboxPath_IsInside(full, folders.working);
}

// Call it only for a path that InsideWorking accepts. When the working folder holds everything,
// just the leading slash goes: "/a/b" gives "a/b".
std::string_view AfterWorking(const ReferenceFolders& folders, std::string_view full) {
    return folders.workingHoldsAll ? full.substr(1) : SandboxPath_After(full, folders.working);
}

// A folder that already ends in a slash gets no second one, so "/" and "a" give "/a". The folder
// may not be empty when there is a rest to add.
std::string Join(const std::string& folder, std::string_view rest) {
    std::string path = folder;
    if (!rest.empty()) {
        if (path.back() != '/') path += '/';
        path += rest;
    }
    return path;
}

// Says why a name gives the empty path.
std::string Refuse(const std::string& full) {
    g_DebugConsole->Output("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return std::string();
}

std::string ResolveBundle(const char* name) {
    ReferenceFolders folders = ReferenceFolders_Take();
    std::string full = SandboxPath_Full(name, folders.current);
    std::string path;
    // A path already in the game's folder stays as it is; another path below the current folder
    // moves. With /run as the current folder and /run/assets as the game's, /run/a.txt becomes
    // /run/assets/a.txt.
    if (SandboxPath_IsInside(full, folders.current)) {
        path = SandboxPath_IsInside(full, folders.game)
                   ? full
                   : Join(folders.game, SandboxPath_After(full, folders.current));
    } else if (InsideWorking(folders, full)) {
        path = Join(folders.game, AfterWorking(folders, full));
    } else {
        // Paths outside both folders are not redirected: they are used unchanged or give the empty
        // path, and the test below does not apply to them.
        bool allowed = SavePaths_IsSandboxDisabled() ||
                       LoadSave_IsPathAllowed(LoadSave_ReadAllowList(), full.c_str());
        return allowed ? full : std::string();
    }
    // Tested on the finished path, after the folder and the rest have been joined.
    return SandboxPath_StaysInside(path, folders.game) ? path : std::string();
}

// The save area is tested first: it usually lies below the current or working folder, and a
// path that is already in it must stay where it is.
std::string ResolveSave(const char* name) {
    ReferenceFolders folders = ReferenceFolders_Take();
    std::string full = SandboxPath_Full(name, folders.current);
    // Being on the allow list does not stop redirection. It lets a path through unchanged only
    // when it lies outside all the reference folders tested below; otherwise it merely causes the
    // warning about the new place.
    bool allowed = LoadSave_IsPathAllowed(LoadSave_WriteAllowList(), full.c_str());
    std::string_view rest;
    if (!folders.save.empty() && SandboxPath_IsInside(full, folders.save)) {
        rest = SandboxPath_After(full, folders.save);
    } else if (SandboxPath_IsInside(full, folders.current)) {
        rest = SandboxPath_After(full, folders.current);
    } else if (InsideWorking(folders, full)) {
        rest = AfterWorking(folders, full);
    } else {
        return SavePaths_IsSandboxDisabled() || allowed ? full : Refuse(full);
    }
    // Without a save area there is nowhere safe to redirect to.
    if (folders.save.empty()) return Refuse(full);
    std::string path = Join(folders.save, rest);
    if (!SandboxPath_StaysInside(path, folders.save)) return Refuse(full);
    if (allowed) g_DebugConsole->Output("Warning! Save location - redirected to: '%s'\n", path.c_str());
    return path;
}

// Copies a resolved path into a caller's text; one that does not fit is refused.
bool CopyOut(char* out, int capacity, const std::string& path) {
    if (path.size() >= size_t(capacity)) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

struct AsyncRead {
    char* path;
    LoadSaveReadCallback callback;
    void* userData;
};

// The block is not freed here: it passes to the callback, which gets null and size 0 when the read
// fails. The path and the record belong to the job and end with it.
void AsyncRead_Run(void* data) {
    auto* read = static_cast<AsyncRead*>(data);
    int size = 0;
    char* block = LoadSave_ReadFile(read->path, &size);
    read->callback(block, size, read->userData);
    MemoryManager_Free(read->path);
    MemoryManager_Free(read);
}

}  // namespace

// A refused or overlong path also returns 0, so callers must check whether the text is empty. An
// empty name returns 0 here but -1 from LoadSave_ResolveSavePath.
int LoadSave_ResolveBundlePath(char* out, int capacity, const char* name) {
    if (capacity > 0) out[0] = '\0';
    if (!name) return -1;
    if (*name && capacity > 0) CopyOut(out, capacity, ResolveBundle(name));
    return 0;
}

int LoadSave_ResolveSavePath(char* out, int capacity, const char* name) {
    if (capacity > 0) out[0] = '\0';
    if (!name || !*name) return -1;
    std::string path = ResolveSave(name);
    if (!path.empty() && !CopyOut(out, capacity, path)) Refuse(path);
    return 0;
}

std::string LoadSave_SavePath(const char* name) { return name && *name ? ResolveSave(name) : std::string(); }

// The save area's copy hides the game's file of the same name.
std::string LoadSave_ExistingPath(const char* name) {
    if (LoadSave_SaveFileExists(name)) return ResolveSave(name);
    if (LoadSave_BundleFileExists(name)) return ResolveBundle(name);
    return std::string();
}

// Existing here means that the file can be opened for reading. An empty path, as a refused name
// gives, counts as missing.
bool LoadSave_FileExists(const char* path) {
    // Folders and pipes are no files to read, and opening a pipe would block.
    if (path && platform::FileSystem_CheckPlainFile(path) == platform::FileProblem::NotAFile) return false;
    FILE* stream = LoadSave_OpenFile(path, "rb");
    if (!stream) return false;
    std::fclose(stream);
    return true;
}

bool LoadSave_BundleFileExists(const char* name) {
    return name && *name && LoadSave_FileExists(ResolveBundle(name).c_str());
}

bool LoadSave_SaveFileExists(const char* name) {
    return name && *name && LoadSave_FileExists(ResolveSave(name).c_str());
}

// The caller owns the block and frees it with MemoryManager_Free. The size leaves out the closing
// zero, so an empty file gives a block with size 0 rather than null. On failure the size is not
// written.
char* LoadSave_ReadFile(const char* path, int* size) {
    // Only plain files are read whole: opening a pipe would block until a writer comes.
    if (path && platform::FileSystem_CheckPlainFile(path) == platform::FileProblem::NotAFile) return nullptr;
    FILE* stream = LoadSave_OpenFile(path, "rb");
    if (!stream) return nullptr;
    // The buffer must be set before any other operation on the stream.
    std::setvbuf(stream, nullptr, _IOFBF, kReadStreamBuffer);
    char* block = nullptr;
    long length = std::fseek(stream, 0, SEEK_END) == 0 ? std::ftell(stream) : -1;
    // The size travels as a signed 32-bit count, with room for the closing zero.
    if (length >= 0 && length < INT_MAX && std::fseek(stream, 0, SEEK_SET) == 0) {
        block = static_cast<char*>(MemoryManager_Alloc(size_t(length) + 1, __FILE__, __LINE__, false));
        // A short read counts as failure, so callers do not get a partly filled block.
        if (block && std::fread(block, 1, size_t(length), stream) == size_t(length)) {
            block[length] = '\0';
            if (size) *size = int(length);
        } else {
            MemoryManager_Free(block);
            block = nullptr;
        }
    }
    std::fclose(stream);
    return block;
}

char* LoadSave_ReadBundleFile(const char* name, int* size) {
    if (!name || !*name) return nullptr;
    return LoadSave_ReadFile(ResolveBundle(name).c_str(), size);
}

char* LoadSave_ReadSaveFile(const char* name, int* size) {
    if (!name || !*name) return nullptr;
    return LoadSave_ReadFile(ResolveSave(name).c_str(), size);
}

bool LoadSave_ReadBundleFileAsync(const char* name, LoadSaveReadCallback callback, void* userData) {
    if (!name || !callback || !g_pJobManager) return false;
    // Resolved before the job is queued, since the current folder could be another one when the
    // job runs. An empty name still queues a job, whose callback then receives null.
    std::string path = *name ? ResolveBundle(name) : std::string();
    auto* read = static_cast<AsyncRead*>(MemoryManager_Alloc(sizeof(AsyncRead), __FILE__, __LINE__, true));
    read->path = MemoryManager_StrDup(path.c_str(), __FILE__, __LINE__);
    read->callback = callback;
    read->userData = userData;
    // Once the job is accepted it owns the record, which may already be freed here. Only a
    // rejected one is released below.
    if (g_pJobManager->SubmitJob(AsyncRead_Run, 0, read) >= 0) return true;
    MemoryManager_Free(read->path);
    MemoryManager_Free(read);
    return false;
}

// Null bytes are accepted with size 0, which writes an empty file. Missing folders are made first;
// if that fails, it is the write's result that tells.
bool LoadSave_WriteSaveFile(const char* name, const void* bytes, int size) {
    if (!name || !*name || size < 0 || (!bytes && size > 0)) return false;
    std::string path = ResolveSave(name);
    if (path.empty()) return false;
    File_CreateDirectoryForFile(path.c_str());
    return platform::FileSystem_WriteFileReplacing(path.c_str(), bytes, size_t(size));
}

bool LoadSave_DeleteSaveFile(const char* name) {
    if (!name || !*name) return false;
    std::string path = ResolveSave(name);
    return !path.empty() && platform::FileSystem_RemoveFile(path.c_str());
}

// Does no resolving or checking of where the path leads, so names must go through a resolver
// first. The caller closes the stream.
FILE* LoadSave_OpenFile(const char* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    return std::fopen(path, mode);
}
