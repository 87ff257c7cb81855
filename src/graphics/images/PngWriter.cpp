/*
 * Turns an RGBA pixel block into a PNG file in the save area. write_png_file resolves the path,
 * makes its folders and has the platform encoder push its bytes through WriteToFile into the open
 * file, which is closed when the last stage is reached and discarded otherwise.
 */
#include "graphics/images/PngWriter.h"

#include "data/files/Directory.h"
#include "data/files/LoadSave.h"
#include "data/files/LoadSaveFile.h"
#include "platform/images/PngEncoder.h"
#include "runtime/diagnostics/Console.h"

#include <iterator>

namespace {

constexpr int kPathCapacity = 2048;

// The console line of each encoder stage that can fail, in the stages' order; the last two
// keep their missing line feed.
constexpr const char* kStageErrors[] = {
    "[write_png_file] png_create_write_struct failed\n",
    "[write_png_file] png_create_info_struct failed\n",
    "[write_png_file] Error during init_io\n",
    "[write_png_file] Error during writing header\n",
    "[write_png_file] Error during writing bytes",
    "[write_png_file] Error during end of write",
};
// A failed stage's value is the index of its line, so the list needs one entry for each value
// below Done.
static_assert(std::size(kStageErrors) == size_t(platform::PngStage::Done));

// With an element size of 1 the result counts bytes, so a short write returns false to the
// encoder.
bool WriteToFile(void* context, const uint8_t* bytes, size_t count) {
    return static_cast<LoadSaveFile*>(context)->WriteBytes(bytes, 1, int(count)) == int(count);
}

}  // namespace

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    char path[kPathCapacity];
    if (LoadSave_ResolveSavePath(path, kPathCapacity, name) < 0 || !path[0]) return false;
    File_CreateDirectoryForFile(path);
    LoadSaveFile* file = LoadSaveFile::Open(path, "wb");
    if (!file) return false;
    const platform::PngStage stage = platform::Png_EncodeRgba(pixels, uint32_t(width), uint32_t(height),
                                                              platform::PngSettings::Default, WriteToFile, file);
    if (stage != platform::PngStage::Done) g_DebugConsole->Output("%s", kStageErrors[size_t(stage)]);
    // A failed write is dropped rather than left as a broken file.
    if (stage == platform::PngStage::Done)
        LoadSaveFile::Close(file);
    else
        LoadSaveFile::Discard(file);
    return stage == platform::PngStage::Done;
}
