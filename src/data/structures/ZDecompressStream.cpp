#include "data/structures/CStream.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// Input and output go through zlib in pieces of this size.
constexpr int64_t kPiece = 16384;

voidpf ZAlloc(voidpf, uInt items, uInt itemSize) {
    return MemoryManager_Alloc(size_t(items) * size_t(itemSize), __FILE__, __LINE__, true);
}

void ZFree(voidpf, voidpf address) { MemoryManager_Free(address); }

// Inflates length bytes into out; true once the zlib stream has ended within the limit.
bool Inflate(const uint8_t* input, int64_t length, CStream* out, int64_t maxOutput) {
    z_stream z{};
    z.zalloc = ZAlloc;
    z.zfree = ZFree;
    if (inflateInit(&z) != Z_OK) return false;
    uint8_t piece[kPiece];
    int64_t consumed = 0;
    int status;
    do {
        if (z.avail_in == 0 && consumed < length) {
            const int64_t take = std::min(kPiece, length - consumed);
            z.next_in = const_cast<Bytef*>(input + consumed);
            z.avail_in = uInt(take);
            consumed += take;
        }
        z.next_out = piece;
        z.avail_out = uInt(kPiece);
        // Z_BUF_ERROR here means no progress was possible: the input ran out before the end.
        status = inflate(&z, Z_NO_FLUSH);
        const int32_t produced = int32_t(kPiece - z.avail_out);
        if (out->position + produced > maxOutput || out->WriteBytes(piece, produced) != produced) status = Z_MEM_ERROR;
    } while (status == Z_OK);
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

}  // namespace

CStream* ZDecompressStream(CStream* stream, int64_t maxOutput) {
    const int32_t n = stream->ReadInt32();
    const uint8_t* input = stream->data;
    int64_t length = stream->size;
    if (n != 0) {
        input = stream->data + stream->position;
        // A length beyond the data is cut to it, and the inflate then finds the data cut short.
        length = std::clamp<int64_t>(n, 0, stream->Remaining());
        stream->position += length;
    } else {
        stream->position = stream->size;
    }
    g_DebugConsole->Output("ZDecompressStream %d\n", n);
    auto out = std::make_unique<CStream>(0);
    if (!Inflate(input, length, out.get(), maxOutput)) return nullptr;
    g_DebugConsole->Output("Done ZDecompressStream\n");
    out->position = 0;
    return out.release();
}
