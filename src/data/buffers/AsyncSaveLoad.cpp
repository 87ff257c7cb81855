#include "data/buffers/AsyncSaveLoad.h"

#include "data/buffers/BufferCopy.h"
#include "data/buffers/IBuffer.h"
#include "data/files/LoadSave.h"
#include "data/files/SandboxPath.h"
#include "data/files/SavePaths.h"
#include "data/structures/DSMapServices.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

namespace {

// Main thread only.
struct GroupState {
    std::vector<AsyncSaveLoadEntry> saves;  // newest first
    std::vector<AsyncSaveLoadEntry> loads;  // newest first
    std::string name;
    bool open = false;
};
GroupState s_group;

void ReleaseLoads(std::vector<AsyncSaveLoadEntry>& loads) {
    for (const AsyncSaveLoadEntry& entry : loads) Buffer_Release(entry.hold);
    loads.clear();
}

// Absolute names are used as they are, whatever the group: a drive path, a rooted path or a
// device path.
bool IsAbsoluteName(const std::string& name) {
    if (name.size() > 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':' &&
        (name[2] == '\\' || name[2] == '/'))
        return true;
    return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

std::string EntryPath(const std::string& fileName, const std::string& groupText) {
    if (IsAbsoluteName(fileName) || groupText.empty()) return fileName;
    return groupText + "/" + fileName;
}

// The group folder of a save: where the group name resolves in the save area; empty when the
// sandbox refuses it.
std::string SaveGroupFolder(const std::string& groupName) {
    if (groupName.empty()) return std::string();
    char out[1024];
    LoadSave_ResolveSavePath(out, sizeof out, groupName.c_str());
    return out;
}

void SaveEntries(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    const std::string folder = SaveGroupFolder(request->groupName);
    // A group whose folder the sandbox refused writes nothing, rather than falling back to the
    // bare names.
    const bool refused = !request->groupName.empty() && folder.empty();
    for (const AsyncSaveLoadEntry& entry : request->entries) {
        if (entry.skip) continue;
        const std::string path = EntryPath(entry.fileName, folder);
        if (refused || !LoadSave_WriteSaveFile(path.c_str(), entry.bytes.data(), int(entry.bytes.size())))
            request->status = 0;
    }
}

// The save area's file first, then the game's; each under the group folder, then by its bare name.
char* ReadLoadFile(const std::string& path, const std::string& fileName, int* size) {
    for (const std::string* name : {&path, &fileName}) {
        char* block = LoadSave_SaveFileExists(name->c_str()) ? LoadSave_ReadSaveFile(name->c_str(), size)
                                                             : LoadSave_ReadBundleFile(name->c_str(), size);
        if (block) return block;
    }
    return nullptr;
}

void LoadEntries(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    for (const AsyncSaveLoadEntry& entry : request->entries) {
        if (entry.skip) continue;
        int size = 0;
        char* block = ReadLoadFile(EntryPath(entry.fileName, request->groupName), entry.fileName, &size);
        if (!block) {
            request->status = 0;
            continue;
        }
        // A buffer freed meanwhile gets nothing, nor does a later buffer in its slot.
        if (IBuffer* buffer = Buffer_GetHeld(entry.hold))
            Buffer_CopyMemory(buffer, block, size, 0, entry.size, entry.offset, true, false, false);
        MemoryManager_Free(block);
    }
}

// A load of several files must take them all from the save area: true when one lies in the
// game's folder (reported).
bool MixesBundleFiles(const std::vector<AsyncSaveLoadEntry>& entries) {
    const int count = int(entries.size());
    if (count > 1) {
        for (const AsyncSaveLoadEntry& entry : entries) {
            g_DebugConsole->Output("LOAD: checking file %s\n", entry.fileName.c_str());
            if (!LoadSave_BundleFileExists(entry.fileName.c_str())) continue;
            g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, 1);
            Error_ReportText("Do not mix buffer loads from bundle and savedata in one group.");
            return true;
        }
    }
    g_DebugConsole->Output("LOAD: numFiles %d, numBundleFiles %d\n", count, 0);
    return false;
}

// The bytes of the buffer's range of used bytes: the offset clamped into them, a negative size or
// one past their end taking the rest.
std::vector<uint8_t> UsedRange(const IBuffer& buffer, int32_t offset, int32_t size) {
    const int64_t used = buffer.usedSize;
    const int64_t from = std::clamp<int64_t>(offset, 0, used);
    int64_t count = size;
    if (count < 0 || from + count > used) count = used - from;
    return std::vector<uint8_t>(buffer.data + from, buffer.data + from + count);
}

const char* GroupNameOrDefault(const char* groupName) { return groupName && *groupName ? groupName : "default"; }

// A save takes its bytes now; a load holds its buffer until the request has finished.
int32_t StartEntry(bool isSave, int32_t buffer, const char* fileName, int32_t offset, int32_t size,
                   AsyncSaveLoadCallback callback, void* userData, bool grouped, const char* groupName) {
    // A group gathers saves or loads, never both.
    if (grouped && !(isSave ? s_group.loads : s_group.saves).empty()) {
        Error_ReportText("mixing async save and loads in the same group");
        return -1;
    }
    const IBuffer* target = Buffer_Get(buffer);
    if (!target) {
        Error_Report("Illegal Buffer Index %d", buffer);
        return -1;
    }
    AsyncSaveLoadEntry entry;
    entry.bufferIndex = buffer;
    entry.fileName = fileName ? fileName : "";
    entry.userData = userData;
    if (isSave) {
        entry.bytes = UsedRange(*target, offset, size);
    } else {
        entry.hold = Buffer_Hold(buffer);
        entry.size = size;
        entry.offset = offset;
    }
    if (grouped && s_group.open) {
        std::vector<AsyncSaveLoadEntry>& gathered = isSave ? s_group.saves : s_group.loads;
        gathered.insert(gathered.begin(), std::move(entry));
        return -1;
    }
    std::vector<AsyncSaveLoadEntry> entries;
    entries.push_back(std::move(entry));
    return AsyncSaveLoad_Start(isSave, std::move(entries), grouped ? GroupNameOrDefault(groupName) : groupName,
                               callback);
}

}  // namespace

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(std::vector<AsyncSaveLoadEntry> requestEntries,
                                                         const char* name, bool save, AsyncSaveLoadCallback callback)
    : HTTP_REQ_CONTEXT(nullptr, 0, callback ? callback : AsyncSaveLoad_Finish, nullptr, nullptr, true),
      entries(std::move(requestEntries)), groupName(name ? name : ""), isSave(save) {
    perFrame = AsyncSaveLoad_Process;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    for (const AsyncSaveLoadEntry& entry : entries) Buffer_Release(entry.hold);
}

int32_t Buffer_SaveAsync(int32_t buffer, const char* fileName, int32_t offset, int32_t size,
                         AsyncSaveLoadCallback callback, void* userData, bool grouped, const char* groupName) {
    return StartEntry(true, buffer, fileName, offset, size, callback, userData, grouped, groupName);
}

int32_t Buffer_LoadAsync(int32_t buffer, const char* fileName, int32_t offset, int32_t size,
                         AsyncSaveLoadCallback callback, void* userData, bool grouped, const char* groupName) {
    return StartEntry(false, buffer, fileName, offset, size, callback, userData, grouped, groupName);
}

bool Buffer_IsGroupOpen() { return s_group.open; }

int32_t AsyncSaveLoad_Start(bool isSave, std::vector<AsyncSaveLoadEntry> entries, const char* groupName,
                            AsyncSaveLoadCallback callback) {
    if (!isSave && MixesBundleFiles(entries)) {
        ReleaseLoads(entries);
        return -1;
    }
    // The list lock is held until the record is whole, so that no pass meets it half made.
    MutexLock lock(Async_HttpMutex());
    const auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(std::move(entries), groupName, isSave, callback);
    return request->id;
}

void AsyncSaveLoad_Process(HTTP_REQ_CONTEXT* record) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    if (request->isSave)
        SaveEntries(request);
    else
        LoadEntries(request);
    request->state = ASYNC_STATE_FINISHED;
}

int32_t AsyncSaveLoad_Finish(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    const auto* request = static_cast<const ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    if (!request->isSave) {
        for (const AsyncSaveLoadEntry& entry : request->entries) {
            if (!Buffer_GetHeld(entry.hold))
                g_DebugConsole->Output("Attempting to dec buffer ref count on buffer that doesn't exist index: %d\n",
                                       entry.bufferIndex);
        }
    }
    *mapId = DS_CreateMapFromPairs(3, "id", double(request->id), nullptr, "status", double(request->status), nullptr,
                                   "error", 0.0, nullptr);
    return ASYNC_SAVE_LOAD_SUBTYPE;
}

void Buffer_GroupBegin(const char* name) {
    if (s_group.open) {
        Error_ReportText("only one buffer group at a time");
        return;
    }
    if (std::strpbrk(name, " \t\r\n\\/")) {
        Error_ReportText("Group name should not contain whitespace or slash characters.");
        return;
    }
    // The name is a folder of the save area: ".." passes the test above but leads out of it.
    if (*name && !SandboxPath_IsInside(LoadSave_SavePath(name), SandboxPath_Full(SavePaths_GetSavePrefix(), "/"))) {
        Error_ReportText("Group name should name a folder inside the save area.");
        return;
    }
    s_group.open = true;
    s_group.name = name;
}

int32_t Buffer_GroupEnd() {
    if (!s_group.open) {
        Error_ReportText("no matching buffer_group_begin");
        return -1;
    }
    // A group gathers saves or loads, never both.
    const bool isSave = s_group.loads.empty();
    std::vector<AsyncSaveLoadEntry> entries = std::exchange(isSave ? s_group.saves : s_group.loads, {});
    if (entries.empty()) {
        Error_ReportText("no content in group to save");
        return -1;
    }
    const int32_t id = AsyncSaveLoad_Start(isSave, std::move(entries), s_group.name.c_str(), nullptr);
    Buffer_ResetGroup();
    return id;
}

void Buffer_ResetGroup() {
    s_group.saves.clear();
    ReleaseLoads(s_group.loads);
    s_group.open = false;
    s_group.name.clear();
}
