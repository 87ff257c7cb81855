#pragma once

#include <cstdint>

class TVZipFile;

// zip_save once its arguments were checked: loads every source file in the background, builds the
// archive on a job and writes it with a background save; one Save-Load event {"id", "status"}
// follows, status 0 or -1. A file that cannot be loaded, or files that together pass the byte
// limit, fail the save and write no archive. The id, or -1 (no event) when nothing was started.
int32_t Zip_Save(TVZipFile* zip, const char* outputPath);
