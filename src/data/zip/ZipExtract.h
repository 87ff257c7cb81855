#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct zip;

// Extraction of zip archives into a folder of the save area. The archive is never trusted: an
// entry whose name is absolute, begins with a drive letter or steps out with "..", an entry that is
// a symbolic link, an entry whose path would leave the folder, an archive of more entries than the
// limit and an extraction past the byte limit are all refused, and a refused archive writes
// nothing. Entries are read only up to the bytes left, never by the size they declare.

// A file of the archive, read and ready to be written.
struct ZipExtractedFile {
    std::string path;  // the resolved path inside the destination
    std::vector<uint8_t> bytes;
};

// Why an entry of that name may not be extracted; null when it may.
const char* Zip_RefuseEntryName(std::string_view name);

// The path at which the archive of a script's name is read: the save area's copy, else the game's,
// else its save-area path.
std::string Zip_ArchivePath(const char* name);

// Reads every entry for extraction into the destination (a resolved folder), within the limits.
// Empty entries (folders and empty files) are counted but not read. False, with a console line,
// when the archive or one of its entries is refused; `files` is then left incomplete.
bool Zip_ReadEntries(zip* archive, const std::string& archivePath, const std::string& destination,
                     int64_t* entryCount, std::vector<ZipExtractedFile>* files);

// zip_unzip: extracts the archive at the path into the destination at once. The number of entries,
// the skipped ones included; 0 when the archive cannot be opened or is refused.
int64_t Zip_UnzipToDirectory(const std::string& archivePath, const std::string& destination);

// zip_unzip_async: loads the archive in the background, extracts it on a job and writes its files
// through background saves; one Save-Load event {"id", "status"} follows, status 0 or -1. The id,
// or -1 when nothing was started.
int32_t Zip_UnzipAsync(const std::string& archivePath, const std::string& destination);
