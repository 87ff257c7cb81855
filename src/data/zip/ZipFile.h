#pragma once

#include "data/buffers/BufferManager.h"
#include "runtime/objects/ObjectBase.h"

#include <cstdint>
#include <string>
#include <vector>

// One file to put in an archive.
struct ZipEntry {
    std::string name;    // in the archive
    std::string source;  // the file it is read from when the zip is saved
    int32_t level;       // recorded; the library's default compression is used
    BufferHold hold{-1, 0};  // while the zip is saved: the buffer the file is loaded into
};

// A zip archive being assembled by a script (object kind 28): the files to put in it, and the
// state of its save. From zip_save until the save has ended the zip sits in the collector's global
// container, so that it cannot be collected mid-save. Main thread.
class TVZipFile final : public TVObjectBase {
public:
    explicit TVZipFile(int32_t compressionLevel);

    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    // The zip of a script value; null for any other value.
    static TVZipFile* FromValue(const RValue* value);

    int32_t saveId = -1;  // request id of the latest save
    int32_t level;
    std::vector<ZipEntry> entries;
    int32_t pendingLoads = 0;
    bool saving = false;
    std::string outputPath;
    int32_t status = 0;        // 0, or -1 once the save in progress failed
    int64_t loadedBytes = 0;   // of the files loaded so far for the save in progress
};
