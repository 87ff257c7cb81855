/*
 * Moves whole ranges between a buffer and files, Base64 text, digests, other buffers, surfaces and
 * zlib streams. Save, Base64Encode and Compress take their range from UsedRange, which stops at
 * the used bytes, while the digests walk the whole size through ForEachDigestPiece. Load,
 * Base64Decode and CopyTo hand their bytes to Buffer_CopyMemory with flags for the kind of the
 * destination; Fill steps through the block itself and raises the used size as it goes. Temporary
 * blocks belong to a Block until they are dropped or handed to the caller.
 */
#include "data/buffers/IBuffer.h"

#include "data/encodings/Base64.h"
#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferGraphics.h"
#include "data/files/LoadSave.h"
#include "data/encodings/MD5.h"
#include "data/encodings/SHA1.h"
#include "runtime/containers/CRC32.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives memory-manager blocks an owner, so that an early return frees what it holds. Only blocks
// meant for MemoryManager_Free may go in.
struct BlockFree {
    void operator()(void* block) const { MemoryManager_Free(block); }
};
using Block = std::unique_ptr<uint8_t, BlockFree>;

// The result is empty when the memory manager returns null, so callers test it before use.
Block NewBlock(int64_t size, bool clear) {
    return Block(static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, clear)));
}

// Case counts in the comparison. strncmp stops at a terminator, so names shorter than the prefix
// need no length check.
bool IsUrl(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

}  // namespace

// With 8 used bytes, offset 10 and size -1 give from 7 and count 1; offset 2 and size 20 give from
// 2 and count 6. With nothing used, the max keeps the clamp's upper bound at 0 instead of -1, and
// the count comes out as 0.
void IBuffer::UsedRange(int offset, int size, int64_t* from, int64_t* count) const {
    *from = std::clamp<int64_t>(offset, 0, std::max(usedSize - 1, 0));
    int64_t left = usedSize - *from;
    *count = size < 0 ? left : std::min<int64_t>(size, left);
}

template <typename Visit>
void IBuffer::ForEachDigestPiece(int offset, int size, Visit visit) const {
    // The modulo and the clamp below both need a size above 0. The visitor is not called at all
    // for an empty buffer.
    if (this->size <= 0) return;
    int64_t left = size < 0 ? this->size : size;
    int64_t at;
    if (type == buffer_wrap) {
        // The second modulo brings negative offsets into the block: size 8 and offset -3 give 5.
        // Ten bytes from there are visited as 5 to 7, then 0 to 6.
        at = ((int64_t(offset) % this->size) + this->size) % this->size;
    } else {
        at = std::clamp<int64_t>(offset, 0, this->size - 1);
        // Clipped to the end, the range is a single piece, so the restart at 0 below matters for
        // wrap buffers only.
        left = std::min<int64_t>(left, this->size - at);
    }
    while (left > 0) {
        int64_t piece = std::min<int64_t>(left, this->size - at);
        visit(data + at, piece);
        left -= piece;
        at = 0;
    }
}

bool IBuffer::Save(const char* fileName, int offset, int size) {
    int64_t from, count;
    UsedRange(offset, size, &from, &count);
    // A buffer without memory passes null instead of doing arithmetic on a null pointer.
    return LoadSave_WriteSaveFile(fileName, data ? data + from : nullptr, int(count));
}

bool IBuffer::Load(const char* fileName, int sourceOffset, int size, int destinationOffset) {
    if (!fileName || IsUrl(fileName)) return false;
    int length = 0;
    Block file(reinterpret_cast<uint8_t*>(LoadSave_SaveFileExists(fileName) ? LoadSave_ReadSaveFile(fileName, &length)
                                          : LoadSave_BundleFileExists(fileName) ? LoadSave_ReadBundleFile(fileName, &length)
                                                                                : nullptr));
    if (!file) return false;
    // An empty file counts as loaded and leaves the buffer alone; the clamp below also needs
    // length - 1 to be at least 0. For 10 bytes, a source offset of 15 becomes 9 and leaves one
    // byte to copy.
    if (length > 0) {
        int64_t from = std::clamp(sourceOffset, 0, length - 1);
        int64_t count = size < 0 ? length - from : std::min<int64_t>(size, length - from);
        Buffer_CopyMemory(this, file.get(), length, int(from), int(count), destinationOffset, type == buffer_grow,
                          type == buffer_wrap, false);
    }
    return true;
}

void IBuffer::Base64Encode(RValue* result, int offset, int size) {
    int64_t from, count;
    UsedRange(offset, size, &from, &count);
    // Base64 takes 4 characters for each started group of 3 bytes, and the terminator needs one
    // more. One byte gives capacity 5 for 4 characters, four bytes give 9 for 8. The product is
    // 64-bit, and the cap keeps the capacity within the encoder's int32 parameter.
    int64_t capacity = std::min<int64_t>(count * 4 / 3 + 4, INT32_MAX);
    std::string text(size_t(capacity), '\0');
    int64_t encoded = Base64_Encode(data + from, int32_t(count), text.data(), int32_t(capacity));
    // Reached only when the cap above cut the capacity, since the formula otherwise leaves room
    // for the terminator. The result is then left untouched.
    if (encoded >= capacity) {
        Error_Report(kBase64EncodeTooSmall, int(std::min<int64_t>(encoded, INT32_MAX)), int(capacity));
        return;
    }
    text.resize(size_t(encoded));
    Value_SetString(result, text.c_str());
}

bool IBuffer::Base64Decode(const char* text, int destinationOffset, int count) {
    int32_t length = text ? Base64_DecodedSize(text) : 0;
    if (length <= 0) return false;
    // Cleared because the decoder may write fewer bytes than the size computed from the text
    // length: it stops at the first character outside the alphabet, and the bytes after that point
    // are still copied below, as zeros.
    Block decoded = NewBlock(length, true);
    if (!decoded) return false;
    Base64_Decode(text, length, decoded.get(), false);
    // The first flag is set for a size of 0 as well as for grow buffers, as in CopyTo; Load sets
    // it for grow buffers only.
    Buffer_CopyMemory(this, decoded.get(), length, 0, count, destinationOffset, type == buffer_grow || size == 0,
                      type == buffer_wrap, false);
    return true;
}

void IBuffer::MD5(RValue* result, int offset, int size) {
    // Tests the buffer's size, not the requested one: a size of 0 on a buffer that has bytes still
    // gives the digest of no bytes.
    if (this->size <= 0) return;
    MD5Context context;
    context.Init();
    // The digest depends on the bytes and their order, not on how they are split, so a range that
    // wraps hashes like the same bytes in one run.
    ForEachDigestPiece(offset, size, [&](const uint8_t* bytes, int64_t n) { context.Update(bytes, size_t(n)); });
    context.Final();
    char text[33];
    context.HexDigest(text);
    Value_SetString(result, text);
}

void IBuffer::SHA1(RValue* result, int offset, int size) {
    SHA1Context context;
    context.Reset();
    ForEachDigestPiece(offset, size, [&](const uint8_t* bytes, int64_t n) { context.Input(bytes, size_t(n)); });
    context.Result();
    char text[41];
    context.HexDigest(text);
    Value_SetString(result, text);
}

void IBuffer::CRC32(RValue* result, int offset, int size) {
    // The checksum of no bytes is the starting value that each piece continues, and the answer
    // when there are no pieces.
    uint32_t crc = CRC32_Calculate(nullptr, 0);
    ForEachDigestPiece(offset, size, [&](const uint8_t* bytes, int64_t n) { crc = CRC32_Continue(crc, bytes, n); });
    Value_SetReal(result, crc);
}

void IBuffer::CopyTo(int sourceOffset, int count, IBuffer* destination, int destinationOffset) {
    // A buffer that grew into a new block while copying out of itself would read freed memory.
    if (!destination || destination == this || count == 0 || (count > 0 && sourceOffset >= usedSize)) return;
    // The source is passed with its whole size, not its used size. The last flag describes the
    // source's kind, the two before it the destination's.
    Buffer_CopyMemory(destination, data, size, sourceOffset, count, destinationOffset,
                      destination->type == buffer_grow || destination->size == 0, destination->type == buffer_wrap,
                      type == buffer_wrap);
}

void IBuffer::Fill(int offset, int size, int dataType, const RValue* value, int stride, bool zeroGaps) {
    BufferEncodedValue encoded;
    if (this->size <= 0 || !BufferDataType_Encode(dataType, value, &encoded)) return;
    const bool wraps = type == buffer_wrap;
    int64_t left = size < 0 ? this->size : size;
    int64_t at;  // index in the block
    if (wraps) {
        at = ((int64_t(offset) % this->size) + this->size) % this->size;
    } else {
        if (offset < 0 || offset >= this->size) return;
        at = offset;
        left = std::min<int64_t>(left, this->size - at);
    }
    // A value longer than the stride is cut to it, so that it cannot run over the next position: a
    // stride of 2 stores the first 2 bytes of a 4-byte value.
    const int64_t length = stride > 0 ? std::min<int64_t>(encoded.length, stride) : encoded.length;
    int64_t walked = 0;
    // Bytes from `at` to the next value position, which lies one stride on from the offset, or at
    // the next multiple of the alignment in the block (the block's start included, after a wrap).
    auto toNextPosition = [&]() -> int64_t {
        // Counts from the offset and not from the block's start, so the spacing carries on
        // unchanged across a wrap.
        if (stride > 0) return stride - walked % stride;
        // Stops at the end of the block so that index 0 is not stepped over. With size 10 and
        // alignment 4, index 9 is 3 bytes from the next multiple but 1 byte from the restart at 0.
        return std::min<int64_t>(alignment - at % alignment, this->size - at);
    };
    auto atPosition = [&]() { return stride > 0 ? walked % stride == 0 : at % alignment == 0; };
    // Passes n bytes, split where they cross the end of the block, and keeps the index, the
    // distance walked and the bytes left in step. Null bytes mean a gap.
    auto pass = [&](int64_t n, const uint8_t* bytes) {
        while (n > 0) {
            int64_t piece = std::min<int64_t>(n, this->size - at);
            if (bytes) {
                std::memcpy(data + at, bytes, size_t(piece));
                bytes += piece;
            } else if (zeroGaps) {
                std::memset(data + at, 0, size_t(piece));
            }
            // Gaps count as used too, even when their old bytes are kept.
            CoverUsed(at + piece);
            at += piece;
            if (at == this->size) at = 0;
            n -= piece;
            walked += piece;
            left -= piece;
        }
    };
    while (left > 0) {
        if (atPosition()) {
            // A value is stored whole or not at all: a tail too short for it becomes a gap. An
            // empty encoding makes the whole rest a gap, as it would otherwise never advance.
            if (length == 0 || left < length) {
                pass(left, nullptr);
                break;
            }
            pass(length, encoded.bytes);
            // When the value ends on the next position there is no gap. Going on would pass over
            // that position, because toNextPosition gives a full step from there. A 2-byte value
            // with stride 4 does need the gap of 2.
            if (atPosition()) continue;
        }
        pass(std::min(left, toNextPosition()), nullptr);
    }
}

void IBuffer::GetSurface(int surface) {
    SurfacePixelShape shape;
    if (!BufferGraphics_SurfaceExists(surface) || !g_BufferGraphics.surfaceShape ||
        !g_BufferGraphics.surfaceShape(surface, &shape) || !g_BufferGraphics.readSurface) {
        return;
    }
    std::vector<uint8_t> pixels;
    if (!g_BufferGraphics.readSurface(surface, &pixels)) return;
    // Computed in 64 bits and checked, because WriteArray takes an int count.
    const int64_t row = int64_t(shape.width) * shape.bytesPerPixel;
    if (row <= 0 || row > INT32_MAX) return;
    // Also stops when the pixels read back hold fewer whole rows than the shape promises.
    for (int64_t y = 0; y < shape.height && (y + 1) * row <= int64_t(pixels.size()); ++y) {
        WriteArray(buffer_u8, pixels.data() + y * row, int(row));
    }
}

void IBuffer::SetSurface(int surface, int offset) {
    SurfacePixelShape shape;
    if (!BufferGraphics_SurfaceExists(surface) || !g_BufferGraphics.surfaceShape ||
        !g_BufferGraphics.surfaceShape(surface, &shape) || !g_BufferGraphics.writeSurface) {
        return;
    }
    // The picture must fit between the offset and the size, used or not; a 4 by 4 surface with 4
    // bytes per pixel needs 64 bytes.
    const int64_t bytes = int64_t(shape.width) * shape.height * shape.bytesPerPixel;
    if (offset < 0 || bytes < 0 || offset + bytes > size) return;
    g_BufferGraphics.writeSurface(surface, data + offset);
}

uint8_t* IBuffer::Compress(int offset, int size, int* compressedSize) {
    int64_t from, count;
    UsedRange(offset, size, &from, &count);
    if (count <= 0) return nullptr;
    // The bound is zlib's worst case for this input, so compress2 has room even for data that does
    // not shrink. It replaces length with the real one.
    uLongf length = compressBound(uLong(count));
    Block block = NewBlock(int64_t(length), false);
    if (!block || compress2(block.get(), &length, data + from, uLong(count), Z_DEFAULT_COMPRESSION) != Z_OK ||
        length > uLongf(Buffer_MaxSize)) {
        return nullptr;
    }
    *compressedSize = int(length);
    // Cuts the worst-case block down to the stream's length. The Block gives up ownership first,
    // as the reallocation takes over the pointer.
    return static_cast<uint8_t*>(MemoryManager_Realloc(block.release(), length, __FILE__, __LINE__));
}

namespace {

// Inflates the whole stream: into `output` when given, else into a scratch piece that is thrown
// away, which measures the output. The inflate status at the end, and the bytes produced.
int InflateAll(const uint8_t* input, int32_t length, uint8_t* output, int64_t capacity, int64_t* produced) {
    // The zeroed allocator fields make zlib use its own allocation; they and the input must be set
    // before inflateInit.
    z_stream stream = {};
    stream.next_in = const_cast<uint8_t*>(input);
    stream.avail_in = uInt(length);
    if (int status = inflateInit(&stream); status != Z_OK) {
        g_DebugConsole->Output("inflateInit failed with error:%d\n", status);
        return status;
    }
    uint8_t scratch[16384];
    int status = Z_OK;
    // Goes on while inflate makes progress. A stream that is cut short ends the loop too, since a
    // call that can make no progress returns Z_BUF_ERROR.
    while (status == Z_OK) {
        if (output) {
            stream.next_out = output + stream.total_out;
            stream.avail_out = uInt(std::min<int64_t>(capacity - int64_t(stream.total_out), UINT32_MAX));
            // A stream that outgrows what was measured (or the limit) ends here as damaged.
            if (stream.avail_out == 0) break;
        } else {
            stream.next_out = scratch;
            stream.avail_out = sizeof scratch;
            // Ends a measuring pass over the limit. The status is still Z_OK here, so no console
            // line is written, and the caller refuses it for not being Z_STREAM_END.
            if (int64_t(stream.total_out) > capacity) break;
        }
        status = inflate(&stream, Z_NO_FLUSH);
    }
    *produced = int64_t(stream.total_out);
    if (status != Z_OK && status != Z_STREAM_END) {
        g_DebugConsole->Output("inflate failed with error:%d %s\n", status, stream.msg ? stream.msg : "");
    }
    inflateEnd(&stream);
    return status;
}

}  // namespace

// Two passes: the first measures the output, so that an output past the buffer limit is refused
// before any block is made, and the second inflates into a block of exactly that size. A highly
// compressible stream then costs its output size in memory, never a multiple of it.
uint8_t* IBuffer::Decompress(int* decompressedSize) {
    if (!data || usedSize <= 0) return nullptr;
    int64_t measured = 0;
    // The limit is tested again because InflateAll checks it only before each piece: the last one
    // can finish the stream up to 16384 bytes past it.
    if (InflateAll(data, usedSize, nullptr, Buffer_MaxSize, &measured) != Z_STREAM_END || measured == 0 ||
        measured > Buffer_MaxSize) {
        return nullptr;
    }
    // Needs no clearing, as the block is handed out only when the second pass has filled all of
    // it.
    Block output = NewBlock(measured, false);
    int64_t produced = 0;
    if (!output || InflateAll(data, usedSize, output.get(), measured, &produced) != Z_STREAM_END ||
        produced != measured) {
        return nullptr;
    }
    *decompressedSize = int(produced);
    return output.release();
}
