#include "data/zip/ZipSave.h"

#include "data/buffers/AsyncSaveLoad.h"
#include "data/buffers/IBuffer.h"
#include "data/zip/ZipAsync.h"
#include "data/zip/ZipFile.h"
#include "data/zip/ZipLimits.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/threads/JobManager.h"

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct ArchiveFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// An archive built on a job: the files' bytes are copied out of their buffers first, so that the
// job never touches the buffer table, which belongs to the main thread.
struct ArchiveJob {
    TVZipFile* zip;
    std::string outputPath;
    std::vector<ArchiveFile> files;
    std::vector<uint8_t> archive;
};

void FreeEntryBuffers(TVZipFile* zip) {
    for (ZipEntry& entry : zip->entries) Zip_FreeHeldBuffer(entry.hold);
}

// Main thread: the save is over; its buffers go and the zip may be collected again.
void StopSaving(TVZipFile* zip) {
    FreeEntryBuffers(zip);
    zip->saving = false;
    GC_RemoveFromGlobalContainer(zip);
}

// Main thread: the one end of every save that returned an id.
void EndSave(TVZipFile* zip, int32_t status) {
    Zip_PostEnd(zip->saveId, status);
    StopSaving(zip);
}

int32_t Zip_OnArchiveWritten(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    *mapId = -1;
    const auto* save = static_cast<const ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    const AsyncSaveLoadEntry& entry = save->entries.front();
    auto* zip = static_cast<TVZipFile*>(entry.userData);
    // A skipped entry stands for an archive that could not be built, reported by the job.
    int32_t status = entry.skip ? -1 : 0;
    if (!entry.skip && save->status != 1) {
        g_DebugConsole->Output("Couldn't write file: %s\n", zip->outputPath.c_str());
        status = -1;
    }
    EndSave(zip, status);
    return -1;
}

// The archive goes to its file through a background save, whose finishing callback ends the save
// on the main thread; an archive that could not be built takes the same road, writing nothing.
void Zip_WriteArchiveJob(ArchiveJob* job, bool built) {
    std::vector<AsyncSaveLoadEntry> entries(1);
    entries[0].fileName = job->outputPath;
    entries[0].bytes = std::move(job->archive);
    entries[0].userData = job->zip;
    entries[0].skip = !built;
    delete job;
    AsyncSaveLoad_Start(true, std::move(entries), "", Zip_OnArchiveWritten);
}

bool ReadOutput(zip_source_t* output, std::vector<uint8_t>* bytes) {
    zip_stat_t stat;
    if (zip_source_stat(output, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(output) != 0)
        return false;
    bytes->resize(stat.size);
    const zip_int64_t read = zip_source_read(output, bytes->data(), stat.size);
    zip_source_close(output);
    return read == zip_int64_t(stat.size);
}

// Builds the archive in memory; false (reported) when the library fails.
bool BuildArchive(ArchiveJob* job) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = output ? zip_open_from_source(output, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(output);
        g_DebugConsole->Output("Couldn't start creation of zip: %s\n", job->outputPath.c_str());
        return false;
    }
    zip_source_keep(output);
    for (const ArchiveFile& file : job->files) {
        zip_source_t* source = zip_source_buffer(archive, file.bytes.data(), file.bytes.size(), 0);
        // The library refuses a name that the archive holds already: that entry is skipped.
        if (source && zip_file_add(archive, file.name.c_str(), source, 0) < 0) zip_source_free(source);
    }
    bool built = zip_close(archive) == 0;
    if (!built) zip_discard(archive);
    built = built && ReadOutput(output, &job->archive);
    if (!built) g_DebugConsole->Output("Couldn't finish creation of zip: %s\n", job->outputPath.c_str());
    zip_source_free(output);
    return built;
}

void Zip_BuildArchiveJob(void* data) {
    auto* job = static_cast<ArchiveJob*>(data);
    const bool built = BuildArchive(job);
    job->files.clear();
    Zip_WriteArchiveJob(job, built);
}

void StartBuild(TVZipFile* zip) {
    auto* job = new ArchiveJob{zip, zip->outputPath, {}, {}};
    for (ZipEntry& entry : zip->entries) {
        if (const IBuffer* buffer = Buffer_GetHeld(entry.hold))
            job->files.push_back({entry.name, std::vector<uint8_t>(buffer->data, buffer->data + buffer->usedSize)});
        Zip_FreeHeldBuffer(entry.hold);
    }
    if (g_pJobManager && g_pJobManager->SubmitJob(Zip_BuildArchiveJob, 0, job) >= 0) return;
    g_DebugConsole->Output("Unable to start job to write zip file %s\n", zip->outputPath.c_str());
    delete job;
    EndSave(zip, -1);
}

ZipEntry* FindEntry(TVZipFile* zip, int32_t buffer) {
    for (ZipEntry& entry : zip->entries)
        if (entry.hold.index == buffer) return &entry;
    return nullptr;
}

int32_t Zip_OnEntryLoaded(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId) {
    *mapId = -1;
    const auto* load = static_cast<const ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    const AsyncSaveLoadEntry& loaded = load->entries.front();
    auto* zip = static_cast<TVZipFile*>(loaded.userData);
    ZipEntry* entry = FindEntry(zip, loaded.bufferIndex);
    const IBuffer* buffer = entry ? Buffer_GetHeld(entry->hold) : nullptr;
    bool failed = load->status != 1 || !buffer;
    if (load->status != 1)
        g_DebugConsole->Output("Couldn't load file: %s to add to zip: %s\n", loaded.fileName.c_str(),
                               zip->outputPath.c_str());
    if (!buffer)
        g_DebugConsole->Output("Couldn't load file: %s, as buffer %d no longer exists\n", loaded.fileName.c_str(),
                               loaded.bufferIndex);
    if (!failed) {
        zip->loadedBytes += buffer->usedSize;
        const int64_t limit = Zip_GetLimits().maxBytes;
        if (zip->loadedBytes > limit) {
            g_DebugConsole->Output("Couldn't add file: %s to zip: %s, its files pass %lld bytes\n",
                                   loaded.fileName.c_str(), zip->outputPath.c_str(), static_cast<long long>(limit));
            failed = true;
        }
    }
    if (failed) zip->status = -1;
    // A failed save writes nothing: what it loaded goes at once.
    if (zip->status != 0 && entry) Zip_FreeHeldBuffer(entry->hold);
    if (--zip->pendingLoads > 0) return -1;
    if (zip->status != 0)
        EndSave(zip, zip->status);
    else
        StartBuild(zip);
    return -1;
}

}  // namespace

int32_t Zip_Save(TVZipFile* zip, const char* outputPath) {
    if (zip->entries.empty()) return -1;
    for (ZipEntry& entry : zip->entries) {
        const int32_t buffer = Buffer_Create(0, buffer_grow, 1);
        if (buffer < 0) {
            FreeEntryBuffers(zip);
            Error_ReportText("zip_save() - couldn't create buffer for output zip");
            return -1;
        }
        entry.hold = Buffer_Hold(buffer);
    }
    GC_AddToGlobalContainer(zip);
    zip->saving = true;
    zip->outputPath = outputPath;
    zip->status = 0;
    zip->loadedBytes = 0;
    zip->saveId = -1;
    zip->pendingLoads = int32_t(zip->entries.size());
    for (ZipEntry& entry : zip->entries) {
        const int32_t id =
            Buffer_LoadAsync(entry.hold.index, entry.source.c_str(), 0, -1, Zip_OnEntryLoaded, zip, false, "");
        if (id >= 0) {
            if (zip->saveId < 0) zip->saveId = id;
            continue;
        }
        // A file left out of the archive fails the save.
        --zip->pendingLoads;
        zip->status = -1;
        Zip_FreeHeldBuffer(entry.hold);
    }
    if (zip->pendingLoads > 0) return zip->saveId;
    StopSaving(zip);
    return -1;
}
