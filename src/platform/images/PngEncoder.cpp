#include "platform/images/PngEncoder.h"

#include <png.h>

#include <cstdio>

namespace platform {

namespace {

struct Output {
    PngSink sink;
    void* context;
};

void WriteToSink(png_structp write, png_bytep data, png_size_t count) {
    const auto* output = static_cast<const Output*>(png_get_io_ptr(write));
    if (!output->sink(output->context, data, count)) png_error(write, "output refused");
}

// The library reports errors by a long jump; warnings are of no use to any caller.
void IgnoreWarning(png_structp, png_const_charp) {}

// Every stage runs under the one long jump target; `stage` is volatile so that its value after the
// jump is the stage that failed.
PngStage WriteStages(png_structp write, png_infop info, Output* output, const uint8_t* rgba, uint32_t width,
                     uint32_t height, PngSettings settings) {
    volatile PngStage stage = PngStage::InitIo;
    if (setjmp(png_jmpbuf(write))) return stage;
    png_set_write_fn(write, output, WriteToSink, nullptr);
    stage = PngStage::Header;
    if (settings == PngSettings::Compact) {
        png_set_compression_level(write, 9);
        png_set_filter(write, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    png_set_IHDR(write, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(write, info);
    stage = PngStage::Rows;
    for (uint32_t y = 0; y < height; ++y) png_write_row(write, rgba + size_t(y) * size_t(width) * 4);
    stage = PngStage::End;
    png_write_end(write, nullptr);
    return PngStage::Done;
}

bool AppendToVector(void* context, const uint8_t* bytes, size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), bytes, bytes + count);
    return true;
}

bool WriteToFile(void* context, const uint8_t* bytes, size_t count) {
    return std::fwrite(bytes, 1, count, static_cast<FILE*>(context)) == count;
}

}  // namespace

PngStage Png_EncodeRgba(const uint8_t* rgba, uint32_t width, uint32_t height, PngSettings settings, PngSink sink,
                        void* context) {
    png_structp write = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, IgnoreWarning);
    if (!write) return PngStage::CreateWrite;
    png_infop info = png_create_info_struct(write);
    if (!info) {
        png_destroy_write_struct(&write, nullptr);
        return PngStage::CreateInfo;
    }
    Output output{sink, context};
    const PngStage stage = WriteStages(write, info, &output, rgba, width, height, settings);
    png_destroy_write_struct(&write, &info);
    return stage;
}

std::vector<uint8_t> Png_EncodeRgbaToMemory(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                            PngSettings settings) {
    std::vector<uint8_t> out;
    // Height is checked against the size first, so that width x height cannot overflow.
    if (width == 0 || height == 0 || rgba.size() / 4 / width != height || rgba.size() != size_t(width) * height * 4)
        return out;
    if (Png_EncodeRgba(rgba.data(), width, height, settings, AppendToVector, &out) != PngStage::Done) out.clear();
    return out;
}

bool Png_WriteRgbaFile(const char* path, uint32_t width, uint32_t height, const uint8_t* rgba) {
    if (!path || !rgba || width == 0 || height == 0) return false;
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    const bool encoded = Png_EncodeRgba(rgba, width, height, PngSettings::Default, WriteToFile, file) == PngStage::Done;
    const bool written = std::fclose(file) == 0 && encoded;
    // A failed write is dropped rather than left as a broken file.
    if (!written) std::remove(path);
    return written;
}

}  // namespace platform
