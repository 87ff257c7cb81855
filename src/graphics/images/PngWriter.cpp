#include "graphics/images/PngWriter.h"

#include "data/files/Directory.h"
#include "data/files/LoadSave.h"
#include "data/files/LoadSaveFile.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <png.h>

namespace {

constexpr int kPathCapacity = 2048;

void WriteToFile(png_structp write, png_bytep data, png_size_t count) {
    auto* file = static_cast<LoadSaveFile*>(png_get_io_ptr(write));
    file->WriteBytes(data, 1, int(count));
}

// What one libpng stage needs; each runs under its own long jump so that a failure names its stage.
struct WriteState {
    png_structp write = nullptr;
    png_infop info = nullptr;
    LoadSaveFile* file = nullptr;
    png_bytep* rows = nullptr;
};

bool InitIo(WriteState* s) {
    if (setjmp(png_jmpbuf(s->write))) return false;
    png_set_write_fn(s->write, s->file, WriteToFile, nullptr);
    return true;
}

bool WriteHeader(WriteState* s, int32_t width, int32_t height) {
    if (setjmp(png_jmpbuf(s->write))) return false;
    png_set_IHDR(s->write, s->info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s->write, s->info);
    return true;
}

bool WriteRows(WriteState* s) {
    if (setjmp(png_jmpbuf(s->write))) return false;
    png_write_image(s->write, s->rows);
    return true;
}

bool WriteEnd(WriteState* s) {
    if (setjmp(png_jmpbuf(s->write))) return false;
    png_write_end(s->write, nullptr);
    return true;
}

bool WriteStages(WriteState* s, const uint8_t* pixels, int32_t width, int32_t height) {
    s->write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!s->write) {
        g_DebugConsole->Output("[write_png_file] png_create_write_struct failed\n");
        return false;
    }
    s->info = png_create_info_struct(s->write);
    if (!s->info) {
        g_DebugConsole->Output("[write_png_file] png_create_info_struct failed\n");
        return false;
    }
    if (!InitIo(s)) {
        g_DebugConsole->Output("[write_png_file] Error during init_io\n");
        return false;
    }
    if (!WriteHeader(s, width, height)) {
        g_DebugConsole->Output("[write_png_file] Error during writing header\n");
        return false;
    }
    s->rows = static_cast<png_bytep*>(MemoryManager_Alloc(sizeof(png_bytep) * size_t(height), __FILE__, __LINE__, false));
    if (!s->rows) return false;
    for (int32_t y = 0; y < height; ++y) s->rows[y] = const_cast<png_bytep>(pixels) + size_t(y) * size_t(width) * 4;
    if (!WriteRows(s)) {
        g_DebugConsole->Output("[write_png_file] Error during writing bytes");
        return false;
    }
    if (!WriteEnd(s)) {
        g_DebugConsole->Output("[write_png_file] Error during end of write");
        return false;
    }
    return true;
}

}  // namespace

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels || width <= 0 || height <= 0) return false;
    char path[kPathCapacity];
    if (LoadSave_ResolveSavePath(path, kPathCapacity, name) < 0 || !path[0]) return false;
    File_CreateDirectoryForFile(path);
    WriteState state;
    state.file = LoadSaveFile::Open(path, "wb");
    if (!state.file) return false;
    const bool written = WriteStages(&state, pixels, width, height);
    MemoryManager_Free(state.rows);
    if (state.write) png_destroy_write_struct(&state.write, state.info ? &state.info : nullptr);
    // A failed write is dropped rather than left as a broken file.
    if (written)
        LoadSaveFile::Close(state.file);
    else
        LoadSaveFile::Discard(state.file);
    return written;
}
