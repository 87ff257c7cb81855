#pragma once

#include <cstdint>

// A little-endian byte stream that the data-structure text forms are written into and read from.
// Reads past the data give 0 and never read beyond it; a field with fewer bytes left than its
// width gives 0 and ends the stream.
class CStream {
public:
    bool external = false;  // the storage belongs to someone else and is never freed here
    int64_t size = 0;       // bytes of storage (the data length once filled from text)
    int64_t position = 0;   // read and write cursor; after writing, the bytes written
    uint8_t* data = nullptr;
    // A negative string count was met: the data is not a stream this system wrote.
    bool malformed = false;

    // size bytes of zeroed storage, or none for 0.
    explicit CStream(int32_t size);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    void WriteInt32(int32_t value);
    void WriteInt64(int64_t value);
    void WriteDouble(double value);
    // Bytes written: 0 for no bytes, n not above 0, or storage that cannot grow.
    int32_t WriteBytes(const void* bytes, int32_t n);
    // An int32 byte count (0 for null), then the bytes without terminator.
    void WriteString(const char* text);

    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    // A new zero-terminated memory-manager text of the counted bytes, as many as remain; null for a
    // count of 0 (or a negative one, which marks the stream malformed). The caller frees it.
    char* ReadString();
    int32_t ReadBytes(void* destination, int32_t n);
    // origin 0 from the start, 1 from the position, 2 from the end.
    int32_t Seek(int32_t offset, int origin);
    int32_t GetSize() const { return static_cast<int32_t>(size); }
    int64_t Remaining() const { return position >= 0 && position < size ? size - position : 0; }

    // Two uppercase hexadecimal digits per byte written so far, as a new memory-manager text; null
    // when nothing was written.
    char* ToHexString() const;
    // The stream becomes the bytes of the leading run of hexadecimal digit pairs (either case);
    // an empty text changes nothing.
    void FromHexString(const char* text);

private:
    // Room for n more bytes at the position: the storage grows to max(position + n, 2 x size).
    bool Reserve(int64_t n);
    // Copies a field of n bytes at the position, or gives false, ending the stream, when fewer
    // remain.
    bool ReadField(void* out, int64_t n);
};

// Inflating stops with a failure past this many bytes of output unless the caller asks otherwise.
inline constexpr int64_t kZDecompressDefaultLimit = int64_t(1) << 30;

// Inflates the zlib data at the stream's position: an int32 length and that many bytes, or for a
// length of 0 the whole storage. Answers a new stream at position 0, or null when the data is not
// complete zlib data or inflates past maxOutput bytes. The caller deletes the stream.
CStream* ZDecompressStream(CStream* stream, int64_t maxOutput = kZDecompressDefaultLimit);

// The value of a hexadecimal digit of either case; 0 for any other character.
int DS_HexDigit(char c);
bool DS_IsHexDigit(char c);
