#include "graphics/images/JpegImage.h"

#include "graphics/images/ImageLimits.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Even arithmetic-coded flat images need some bits per 8 x 8 block; no real file comes near this.
constexpr uint64_t kMostPixelsPerByte = 16384;
// The most libjpeg may hold for one image (a progressive image keeps every coefficient of every
// component): as much as the largest pixel block, so that a header alone never claims more.
constexpr uint64_t kMostLibraryBytes = IMAGE_MAX_PIXELS * 4;

// libjpeg's fatal errors would end the process: they come back here through a long jump instead.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf back;
    bool dataEnded = false;  // libjpeg ran out of data and made up the rest
};

void OnFatalError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    g_DebugConsole->Output("ReadJPEG :: %s\n", message);
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1);
}

void IgnoreMessage(j_common_ptr) {}

// libjpeg only warns when the data ends early and fills the rest with grey: that is damage here.
void NoteWarning(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(info->err)->dataEnded = true;
}

// What one decode holds, so that the long jump can release it.
struct JpegRead {
    jpeg_decompress_struct info;
    ErrorManager errors;
    uint8_t* line = nullptr;
    uint8_t* pixels = nullptr;
};

void Release(JpegRead* read) {
    jpeg_destroy_decompress(&read->info);
    MemoryManager_Free(read->line);
    read->line = nullptr;
}

// Reads the header (past any tables-only datastream); false when there is none.
bool ReadHeader(JpegRead* read, const uint8_t* data, int32_t length) {
    read->info.err = jpeg_std_error(&read->errors.base);
    read->errors.base.error_exit = OnFatalError;
    read->errors.base.output_message = IgnoreMessage;
    read->errors.base.emit_message = NoteWarning;
    jpeg_create_decompress(&read->info);
    read->info.mem->max_memory_to_use = long(kMostLibraryBytes);
    jpeg_mem_src(&read->info, data, static_cast<unsigned long>(length));
    int status;
    do {
        status = jpeg_read_header(&read->info, TRUE);
    } while (status == JPEG_HEADER_TABLES_ONLY);
    return status == JPEG_HEADER_OK;
}

void ConvertLine(const uint8_t* line, uint8_t* out, uint32_t width, int components) {
    for (uint32_t x = 0; x < width; ++x, out += 4) {
        const uint8_t* in = line + size_t(x) * size_t(components);
        if (components == 1) {
            out[0] = out[1] = out[2] = in[0];
            out[3] = 255;
        } else if (components == 3) {
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 255;
        } else {
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = in[3];
        }
    }
}

// The bytes of the coefficient arrays a progressive image keeps whole until its last scan; 0 for a
// sequential image, which decodes row by row.
uint64_t CoefficientBytes(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode) return 0;
    const auto roundUp = [](uint64_t value, uint64_t step) { return (value + step - 1) / step * step; };
    uint64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        bytes += roundUp(component.width_in_blocks, uint64_t(component.h_samp_factor)) *
                 roundUp(component.height_in_blocks, uint64_t(component.v_samp_factor)) * sizeof(JBLOCK);
    }
    return bytes;
}

// The output's size and layout, checked from the header before libjpeg sets anything up.
bool OutputFits(JpegRead* read, int32_t length) {
    jpeg_calc_output_dimensions(&read->info);
    const int components = read->info.output_components;
    if (components != 1 && components != 3 && components != 4) return false;
    if (!Image_SizeFits(read->info.output_width, read->info.output_height, uint64_t(length), kMostPixelsPerByte)) return false;
    if (CoefficientBytes(read->info) > kMostLibraryBytes) {
        g_DebugConsole->Output("ReadJPEG :: a progressive image of %u x %u needs too much memory\n",
                               unsigned(read->info.image_width), unsigned(read->info.image_height));
        return false;
    }
    return true;
}

// Nothing here may need a destructor: libjpeg's errors jump back to the setjmp.
bool Decode(JpegRead* read, const uint8_t* data, int32_t length) {
    if (setjmp(read->errors.back)) return false;
    if (!ReadHeader(read, data, length) || !OutputFits(read, length)) return false;
    jpeg_start_decompress(&read->info);
    const uint32_t width = read->info.output_width, height = read->info.output_height;
    const int components = read->info.output_components;
    read->line = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(width) * size_t(components), __FILE__, __LINE__, false));
    read->pixels = Image_AllocPixels(int32_t(width), int32_t(height));
    if (!read->line || !read->pixels) return false;
    while (read->info.output_scanline < height) {
        const uint32_t y = read->info.output_scanline;
        JSAMPROW row = read->line;
        if (jpeg_read_scanlines(&read->info, &row, 1) != 1) return false;
        ConvertLine(read->line, read->pixels + size_t(y) * size_t(width) * 4, width, components);
    }
    jpeg_finish_decompress(&read->info);
    return !read->errors.dataEnded;
}

bool Measure(JpegRead* read, const uint8_t* data, int32_t length) {
    if (setjmp(read->errors.back)) return false;
    if (!ReadHeader(read, data, length)) return false;
    jpeg_calc_output_dimensions(&read->info);
    return true;
}

}  // namespace

uint8_t* ReadJPEG(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool /*scale*/) {
    if (!data || length <= 0) return nullptr;
    auto* read = new JpegRead;
    const bool decoded = Decode(read, data, length);
    uint8_t* pixels = read->pixels;
    if (decoded) {
        *width = int32_t(read->info.output_width);
        *height = int32_t(read->info.output_height);
    } else {
        MemoryManager_Free(pixels);
        pixels = nullptr;
    }
    Release(read);
    delete read;
    return pixels;
}

bool JPEG_GetSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height) {
    if (!data || length <= 0) return false;
    auto* read = new JpegRead;
    const bool known = Measure(read, data, length);
    if (known) {
        *width = int32_t(read->info.output_width);
        *height = int32_t(read->info.output_height);
    }
    Release(read);
    delete read;
    return known;
}
