/*
 * Unpacks zip archives into files, either at once or in the background, through one shared reader.
 * Zip_ReadEntries checks and reads the whole archive into memory, and its callers write files only
 * after it succeeds. The background path hands one heap request from step to step: Zip_UnzipAsync
 * starts the load, Zip_OnArchiveLoaded copies the bytes and submits Zip_ExtractJob, which reads
 * the entries and starts one save per file, and Zip_OnExtractedFileWritten counts the saves down.
 * Once the load has started, whichever step ends the request calls FinishUnzip, which posts the
 * result and deletes it.
 */
#include "data/zip/ZipExtract.h"

#include "data/buffers/AsyncSaveLoad.h"
#include "data/buffers/IBuffer.h"
#include "data/files/LoadSave.h"
#include "data/files/SandboxPath.h"
#include "data/zip/ZipAsync.h"
#include "data/zip/ZipLimits.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/JobManager.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <sys/stat.h>
#include <utility>

namespace {

// Entries are read in pieces of this size, so that memory follows the bytes that really arrive.
constexpr int64_t kReadPiece = 64 << 10;

// An archive being extracted in the background: loaded, read on a job, then written file by file.
struct UnzipAsyncRequest {
    int32_t id = -1;  // the archive load's request id
    std::string archivePath;
    std::string destination;
    BufferHold archive{-1, 0};
    // A copy of the loaded buffer, so the job needs no buffer lookup; the opened archive reads
    // from this memory in place.
    std::vector<uint8_t> archiveBytes;
    std::vector<ZipExtractedFile> files;
    std::atomic<int32_t> pendingSaves{0};
    // Starts at 0; a failed save sets -1 and no later save puts it back.
    std::atomic<int32_t> status{0};
};

void Refuse(const std::string& archivePath, const char* name, const char* reason) {
    g_DebugConsole->Output("UNZIP: refusing entry '%s' of %s: %s\n", name, archivePath.c_str(), reason);
}

bool IsSymbolicLink(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
    // For a Unix entry the upper 16 bits hold the file mode: 0xA1FF0000 shifts to 0xA1FF, whose
    // type bits 0xA000 mean a symbolic link.
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Where the entry goes: its resolved path, which must lie under the destination also once
// existing links are followed; empty when it does not.
std::string TargetPath(const std::string& destination, const char* name) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::string path = LoadSave_SavePath((destination + "/" + relative).c_str());
    if (path.empty() || path == destination || !SandboxPath_IsInside(path, destination) ||
        !SandboxPath_StaysInside(path, destination))
        return std::string();
    return path;
}

// Reads the entry whole, up to `budget` bytes; false when it holds more or cannot be read.
bool ReadEntry(zip_t* archive, zip_uint64_t index, int64_t budget, std::vector<uint8_t>* bytes) {
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (!file) return false;
    bool whole = false;
    for (;;) {
        // One byte past the budget tells an entry that holds more from one that ends there.
        const int64_t room = std::min<int64_t>(kReadPiece, budget + 1 - int64_t(bytes->size()));
        // With a budget of 10, the first piece asks for 11 bytes. An entry of 10 then leaves room
        // for 1, reads 0 and is whole; an entry of 11 leaves no room and stops here with whole
        // still false.
        if (room <= 0) break;
        const size_t used = bytes->size();
        bytes->resize(used + size_t(room));
        const zip_int64_t read = zip_fread(file, bytes->data() + used, zip_uint64_t(room));
        bytes->resize(used + size_t(std::max<zip_int64_t>(read, 0)));
        if (read <= 0) {
            whole = read == 0;
            break;
        }
    }
    zip_fclose(file);
    return whole && int64_t(bytes->size()) <= budget;
}

// Posts first, since the id lives in the request. The request is gone afterwards, so callers
// return without touching it again.
void FinishUnzip(UnzipAsyncRequest* request, int32_t status) {
    Zip_PostEnd(request->id, status);
    delete request;
}

int32_t Zip_OnExtractedFileWritten(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    *mapId = -1;
    auto* save = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    auto* request = static_cast<UnzipAsyncRequest*>(save->entries.front().userData);
    if (save->status != 1) {
        g_DebugConsole->Output("Couldn't write file: %s\n", save->entries.front().fileName.c_str());
        request->status = -1;
    }
    // With three files the count goes 3, 2, 1, 0, and only the step to 0 ends the request, with -1
    // if one or more saves failed.
    if (--request->pendingSaves == 0) FinishUnzip(request, request->status);
    return -1;
}

// Each file is written by a background save of its own; the last one to finish ends the request.
// Once the last save is asked for, the request belongs to the main thread.
void Zip_WriteExtractedJob(UnzipAsyncRequest* request) {
    // The list moves out of the request because the last save may finish, and delete the request,
    // while the loop below is still running; the loop then ends on local data only.
    std::vector<ZipExtractedFile> files = std::move(request->files);
    if (files.empty()) {
        FinishUnzip(request, 0);
        return;
    }
    // Set in full before the first save starts: a count raised file by file could fall to 0 after
    // a quick first save and end the request early.
    request->pendingSaves = int32_t(files.size());
    for (ZipExtractedFile& file : files) {
        std::vector<AsyncSaveLoadEntry> entries(1);
        entries[0].fileName = std::move(file.path);
        entries[0].bytes = std::move(file.bytes);
        entries[0].userData = request;
        AsyncSaveLoad_Start(true, std::move(entries), "", Zip_OnExtractedFileWritten);
    }
}

void Zip_ExtractJob(void* data) {
    auto* request = static_cast<UnzipAsyncRequest*>(data);
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the bytes owned by the request, so they must outlive the archive.
    zip_source_t* source =
        zip_source_buffer_create(request->archiveBytes.data(), request->archiveBytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // A failed open does not take over the source, so it is freed here; freeing null does
        // nothing.
        zip_source_free(source);
        g_DebugConsole->Output("Unable to open %s for decompression\n", request->archivePath.c_str());
        FinishUnzip(request, -1);
        return;
    }
    int64_t entryCount = 0;
    const bool read = Zip_ReadEntries(archive, request->archivePath, request->destination, &entryCount,
                                      &request->files);
    zip_discard(archive);
    // Swapping with an empty vector gives the memory back before the saves begin, which clear()
    // would not promise. The archive has to be discarded first, as it reads from these bytes.
    std::vector<uint8_t>().swap(request->archiveBytes);
    if (!read) {
        FinishUnzip(request, -1);
        return;
    }
    Zip_WriteExtractedJob(request);
}

int32_t Zip_OnArchiveLoaded(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    *mapId = -1;
    auto* load = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    auto* request = static_cast<UnzipAsyncRequest*>(load->entries.front().userData);
    // Taken from the load's record, so the closing event carries the id that Zip_UnzipAsync
    // returned.
    request->id = load->id;
    const IBuffer* buffer = Buffer_GetHeld(request->archive);
    if (load->status != 1) g_DebugConsole->Output("Couldn't load zip file: %s\n", request->archivePath.c_str());
    if (!buffer)
        g_DebugConsole->Output("Couldn't load zip file: %s, as buffer %d no longer exists\n",
                               request->archivePath.c_str(), request->archive.index);
    // Copied before the buffer is freed just below, as its data cannot be used after that.
    if (load->status == 1 && buffer) request->archiveBytes.assign(buffer->data, buffer->data + buffer->usedSize);
    Zip_FreeHeldBuffer(request->archive);
    if (load->status != 1 || !buffer) {
        FinishUnzip(request, -1);
        return -1;
    }
    // Without a job manager, or with a negative result, no job will run, so the request ends here;
    // after a successful submit it belongs to the job.
    if (!g_pJobManager || g_pJobManager->SubmitJob(Zip_ExtractJob, 0, request) < 0) {
        g_DebugConsole->Output("Unable to start job to write files from zip %s\n", request->archivePath.c_str());
        FinishUnzip(request, -1);
    }
    return -1;
}

}  // namespace

const char* Zip_RefuseEntryName(std::string_view name) {
    if (name.empty()) return "it has no name";
    if (name.find('\0') != std::string_view::npos) return "its name holds a NUL";
    if (name[0] == '/' || name[0] == '\\') return "its name is absolute";
    if (name.size() > 1 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return "its name begins with a drive";
    // Only a whole component counts: a/../b is refused at its second piece, while a..b passes. A
    // trailing slash, as in a/, makes start equal to the size and gives an empty last piece, which
    // substr allows.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return "its name steps out of its folder";
        start = end + 1;
    }
    return nullptr;
}

std::string Zip_ArchivePath(const char* name) {
    std::string path = LoadSave_ExistingPath(name);
    return path.empty() ? LoadSave_SavePath(name) : path;
}

bool Zip_ReadEntries(zip_t* archive, const std::string& archivePath, const std::string& destination,
                     int64_t* entryCount, std::vector<ZipExtractedFile>* files) {
    const ZipLimits limits = Zip_GetLimits();
    if (destination.empty()) {
        g_DebugConsole->Output("UNZIP: no destination folder for %s\n", archivePath.c_str());
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > limits.maxEntries) {
        g_DebugConsole->Output("UNZIP: %s holds more than %lld entries\n", archivePath.c_str(),
                               static_cast<long long>(limits.maxEntries));
        return false;
    }
    // One budget serves the archive as a whole: with a limit of 100, entries of 60 and 30 bytes
    // leave 10 for the rest.
    int64_t budget = limits.maxBytes;
    for (zip_uint64_t index = 0; index < zip_uint64_t(count); ++index) {
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        zip_stat_t stat;
        if (!name || zip_stat_index(archive, index, 0, &stat) != 0) {
            g_DebugConsole->Output("UNZIP: Unable to read entry %llu of %s\n", static_cast<unsigned long long>(index),
                                   archivePath.c_str());
            return false;
        }
        // The name and link checks come before empty entries are skipped, so a folder entry with a
        // bad name still refuses the archive.
        if (const char* reason = Zip_RefuseEntryName(name)) {
            Refuse(archivePath, name, reason);
            return false;
        }
        if (IsSymbolicLink(archive, index)) {
            Refuse(archivePath, name, "it is a symbolic link");
            return false;
        }
        // Folders and empty files: nothing is made for them.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size == 0) continue;
        ZipExtractedFile file;
        file.path = TargetPath(destination, name);
        if (file.path.empty()) {
            Refuse(archivePath, name, "its path leaves the destination");
            return false;
        }
        if (!ReadEntry(archive, index, budget, &file.bytes)) {
            g_DebugConsole->Output("UNZIP: Unable to read %s of %s within the %lld bytes left\n", name,
                                   archivePath.c_str(), static_cast<long long>(budget));
            return false;
        }
        // The declared size only ever decides whether the entry is refused, never what is read.
        if (file.bytes.size() != stat.size) {
            Refuse(archivePath, name, "its size is not the size it declares");
            return false;
        }
        budget -= int64_t(file.bytes.size());
        files->push_back(std::move(file));
    }
    *entryCount = count;
    return true;
}

int64_t Zip_UnzipToDirectory(const std::string& archivePath, const std::string& destination) {
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, nullptr);
    if (!archive) {
        g_DebugConsole->Output("Unable to open %s for decompression\n", archivePath.c_str());
        return 0;
    }
    int64_t entryCount = 0;
    std::vector<ZipExtractedFile> files;
    const bool read = Zip_ReadEntries(archive, archivePath, destination, &entryCount, &files);
    zip_discard(archive);
    if (!read) return 0;
    // A failed write is logged and the remaining files are still tried. The result counts archive
    // entries, not files written: two folders and three files give 5.
    for (const ZipExtractedFile& file : files) {
        if (!LoadSave_WriteSaveFile(file.path.c_str(), file.bytes.data(), int(file.bytes.size())))
            g_DebugConsole->Output("UNZIP: Failed to write compressed file entry :o\n");
    }
    return entryCount;
}

int32_t Zip_UnzipAsync(const std::string& archivePath, const std::string& destination) {
    const int32_t buffer = Buffer_Create(0, buffer_grow, 1);
    if (buffer < 0) return -1;
    auto* request = new UnzipAsyncRequest;
    request->archivePath = archivePath;
    request->destination = destination;
    request->archive = Buffer_Hold(buffer);
    const int32_t id =
        Buffer_LoadAsync(buffer, archivePath.c_str(), 0, -1, Zip_OnArchiveLoaded, request, false, "");
    // No load was started, so no callback will take over the request, and the buffer and the
    // request are both released here.
    if (id < 0) {
        Zip_FreeHeldBuffer(request->archive);
        delete request;
    }
    return id;
}
