/*
 * Moves integers, doubles, counted strings and raw bytes through one cursor over a byte buffer,
 * and converts that buffer to and from hexadecimal text. Writes pass through WriteBytes and
 * Reserve, which grows owned storage; reads are bounded by Remaining, so a short buffer yields
 * zeros or a shorter result. After writing, the cursor marks the end of the data, and ToHexString
 * relies on that.
 */
#include "data/structures/CStream.h"

#include "runtime/containers/LittleEndian.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Fields are little-endian, the host's own order: they are copied as they stand.
static_assert(std::endian::native == std::endian::little);

}  // namespace

int DS_HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Needed beside DS_HexDigit, whose 0 for a foreign character looks the same as the digit 0.
bool DS_IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

CStream::CStream(int32_t initialSize) : size(initialSize > 0 ? initialSize : 0) {
    if (size) data = static_cast<uint8_t*>(MemoryManager_Alloc(size_t(size), __FILE__, __LINE__, true));
    // A failed allocation leaves an empty stream, so size never promises bytes that data lacks.
    if (!data) size = 0;
}

CStream::~CStream() {
    if (!external) MemoryManager_Free(data);
    size = 0;
}

bool CStream::Reserve(int64_t n) {
    if (position < 0) return false;
    if (size - position >= n) return true;
    if (external) return false;
    // Doubling keeps a run of small writes from reallocating each time. With size 8, position 6
    // and n 4, only 2 bytes are free, so the storage grows to max(10, 16) = 16.
    const int64_t wanted = std::max(position + n, size * 2);
    void* grown = MemoryManager_Realloc(data, size_t(wanted), __FILE__, __LINE__);
    if (!grown) return false;
    data = static_cast<uint8_t*>(grown);
    size = wanted;
    return true;
}

void CStream::WriteInt32(int32_t value) { WriteBytes(&value, sizeof value); }

void CStream::WriteInt64(int64_t value) { WriteBytes(&value, sizeof value); }

void CStream::WriteDouble(double value) { WriteInt64(std::bit_cast<int64_t>(value)); }

int32_t CStream::WriteBytes(const void* bytes, int32_t n) {
    if (!bytes || n <= 0 || !Reserve(n)) return 0;
    std::memcpy(data + position, bytes, size_t(n));
    position += n;
    return n;
}

void CStream::WriteString(const char* text) {
    const int32_t length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
    WriteInt32(length);
    if (length) WriteBytes(text, length);
}

bool CStream::ReadField(void* out, int64_t n) {
    if (Remaining() < n) {
        // A short field uses up the rest: with size 6 and position 4, an int32 finds 2 bytes and
        // moves the cursor to 6. A cursor already past the end stays where it is.
        position = std::max(position, size);
        return false;
    }
    std::memcpy(out, data + position, size_t(n));
    position += n;
    return true;
}

int32_t CStream::ReadInt32() {
    int32_t value = 0;
    return ReadField(&value, sizeof value) ? value : 0;
}

int64_t CStream::ReadInt64() {
    int64_t value = 0;
    return ReadField(&value, sizeof value) ? value : 0;
}

double CStream::ReadDouble() { return std::bit_cast<double>(ReadInt64()); }

char* CStream::ReadString() {
    // A cut count takes what is left, low bytes first.
    uint8_t countBytes[4] = {};
    const int64_t taken = std::min<int64_t>(Remaining(), 4);
    if (taken > 0) std::memcpy(countBytes, data + position, size_t(taken));
    position += taken;
    const int32_t count = int32_t(LittleEndian_U32(countBytes));
    if (count < 0) malformed = true;
    if (count <= 0) return nullptr;
    // The count comes from the data, so it is cut to what remains before it sizes the allocation.
    // If only the bytes 05 00 are left, the count is 5 but no text follows, and the result is an
    // empty text, not null.
    const int64_t available = std::min<int64_t>(count, Remaining());
    char* text = static_cast<char*>(MemoryManager_Alloc(size_t(available) + 1, __FILE__, __LINE__, true));
    if (!text) return nullptr;
    if (available > 0) std::memcpy(text, data + position, size_t(available));
    position += available;
    return text;
}

int32_t CStream::ReadBytes(void* destination, int32_t n) {
    if (!destination) return 0;
    // Unlike ReadField, a short read delivers the bytes that remain and returns their number.
    const int64_t available = std::min<int64_t>(n, Remaining());
    if (available <= 0) return 0;
    std::memcpy(destination, data + position, size_t(available));
    position += available;
    return int32_t(available);
}

// The cursor is not clamped: Remaining gives 0 outside the data, and Reserve refuses a negative
// position. An unknown origin leaves the cursor alone and just reports it.
int32_t CStream::Seek(int32_t offset, int origin) {
    switch (origin) {
    case 0: position = offset; break;
    case 1: position += offset; break;
    case 2: position = size + offset; break;
    default: break;
    }
    return int32_t(position);
}

char* CStream::ToHexString() const {
    if (position <= 0) return nullptr;
    char* text = static_cast<char*>(MemoryManager_Alloc(size_t(position) * 2 + 1, __FILE__, __LINE__, false));
    if (!text) return nullptr;
    for (int64_t i = 0; i < position; ++i) {
        text[2 * i] = kHexDigits[data[i] >> 4];
        text[2 * i + 1] = kHexDigits[data[i] & 15];
    }
    text[2 * position] = '\0';
    return text;
}

void CStream::FromHexString(const char* text) {
    if (!text || !*text) return;
    // The pairs are counted before the old storage goes. "4a6F9" has two, giving bytes 0x4A and
    // 0x6F, and the odd 9 is dropped; text that starts with no pair leaves the stream empty.
    int64_t pairs = 0;
    while (DS_IsHexDigit(text[2 * pairs]) && DS_IsHexDigit(text[2 * pairs + 1])) ++pairs;
    if (!external) MemoryManager_Free(data);
    // The new block belongs to the stream even if the old one was external, so the destructor has
    // to free it.
    external = false;
    data = pairs ? static_cast<uint8_t*>(MemoryManager_Alloc(size_t(pairs), __FILE__, __LINE__, false)) : nullptr;
    size = data ? pairs : 0;
    position = 0;
    for (int64_t i = 0; i < size; ++i) data[i] = uint8_t(DS_HexDigit(text[2 * i]) << 4 | DS_HexDigit(text[2 * i + 1]));
}
