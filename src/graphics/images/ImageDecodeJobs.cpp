/*
 * Turns encoded PNG, QOI, GIF or JPEG bytes into pixels, either on a job worker or at once on the
 * calling thread. The async entry points differ only in the decoder they pass to Submit, which
 * queues a heap-allocated job that RunJob decodes, reports through the callback and deletes. The
 * immediate path picks among the same decoders by the first four bytes. Small adapters give the
 * formats one common signature.
 */
#include "graphics/images/ImageDecodeJobs.h"

#include "graphics/images/GifImage.h"
#include "graphics/images/JpegImage.h"
#include "graphics/images/PngImage.h"
#include "graphics/images/QoiImage.h"
#include "graphics/images/TextureScale.h"
#include "runtime/threads/JobManager.h"

#include <cstring>

namespace {

using Decoder = uint8_t* (*)(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool flag);

// Owned by Submit until the job manager accepts it, then by RunJob. The encoded bytes are only
// pointed to, not copied.
struct DecodeJob {
    const uint8_t* data;
    int32_t length;
    uint8_t flag;
    ImageDecodeCallback callback;
    uint64_t userValue;
    Decoder decoder;
};

// Unlike PNG_DecodeToRGBA this keeps no shared record, so any number may run at once.
uint8_t* DecodePng(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool flag) {
    PNGDecoder decoder;
    decoder.data = data;
    decoder.length = length;
    if (!ReadPNG(&decoder)) return nullptr;
    uint8_t* pixels = decoder.pixels;
    // Detaches the block before the release, because it is returned to the caller.
    decoder.pixels = nullptr;
    PNG_ReleaseDecoder(&decoder);
    *width = decoder.width;
    *height = decoder.height;
    if (flag) Image_HalveByFactor(pixels, width, height, Texture_GetGlobalScale());
    return pixels;
}

uint8_t* DecodeQoi(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool flag) {
    return QOI_Decode(data, uint32_t(length), width, height, flag);
}

uint8_t* DecodeGif(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool flag) {
    // The flag lands in ReadGIF's unused scale parameter; bleeding is on for every GIF decoded
    // here.
    return ReadGIF(data, length, width, height, flag, true);
}

void RunJob(void* userData) {
    auto* job = static_cast<DecodeJob*>(userData);
    int32_t width = -1, height = -1;
    uint8_t* pixels = job->decoder(job->data, job->length, &width, &height, job->flag != 0);
    // A decoder may have written a size before failing, so both are reset to keep null paired with
    // -1 x -1.
    if (!pixels) width = height = -1;
    job->callback(pixels, width, height, job->userValue);
    delete job;
}

bool Submit(Decoder decoder, const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
            int32_t taskToken, uint8_t flag) {
    if (!data || length <= 0 || !callback || !g_pJobManager) return false;
    auto* job = new DecodeJob{data, length, flag, callback, userValue, decoder};
    // Once accepted, the job may already have run and been deleted on a worker, so it is not
    // touched again here. A negative result means RunJob will not free it, hence the delete below.
    if (g_pJobManager->SubmitJob(RunJob, 0, job, taskToken) >= 0) return true;
    delete job;
    return false;
}

}  // namespace

ImageKind Image_KindOf(uint32_t magic) {
    if (magic == 0x474E5089) return ImageKind::Png;
    if (magic == QOI_MAGIC || magic == QOI_BZIP2_MAGIC) return ImageKind::Qoi;
    if (magic == 0x38464947) return ImageKind::Gif;  // "GIF8"
    // JPEG fixes only three bytes: FF D8 FF E0 reads as 0xE0FFD8FF, and the mask leaves 0xFFD8FF.
    if ((magic & 0xFFFFFF) == 0xFFD8FF) return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

uint8_t* Image_DecodeNow(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool scale) {
    // The copy below reads four bytes, so shorter data is turned away first.
    if (!data || length < 4) return nullptr;
    uint32_t magic;
    std::memcpy(&magic, data, 4);
    switch (Image_KindOf(magic)) {
        case ImageKind::Png: return DecodePng(data, length, width, height, scale);
        case ImageKind::Qoi: return DecodeQoi(data, length, width, height, scale);
        case ImageKind::Gif: return DecodeGif(data, length, width, height, scale);
        case ImageKind::Jpeg: return ReadJPEG(data, length, width, height, scale);
        case ImageKind::Unknown: break;
    }
    return nullptr;
}

bool PNG_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                     int32_t taskToken, uint8_t flag) {
    return Submit(DecodePng, data, length, callback, userValue, taskToken, flag);
}

bool QOI_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                     int32_t taskToken, uint8_t flag) {
    return Submit(DecodeQoi, data, length, callback, userValue, taskToken, flag);
}

bool GIF_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                     int32_t taskToken, uint8_t flag) {
    return Submit(DecodeGif, data, length, callback, userValue, taskToken, flag);
}

bool JPEG_DecodeAsync(const uint8_t* data, int32_t length, ImageDecodeCallback callback, uint64_t userValue,
                      int32_t taskToken, uint8_t flag) {
    return Submit(ReadJPEG, data, length, callback, userValue, taskToken, flag);
}
