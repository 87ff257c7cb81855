#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The two ends of a debugger packet. The reader is bounded by its packet: a field that runs past
// the end fails the reader, and every later read gives 0, so that a request is checked once, at its
// end, before anything it asked for goes out. The writer builds a reply in a growing byte array.

class DebugReader {
public:
    DebugReader(const uint8_t* bytes, size_t size, size_t start) : bytes_(bytes), size_(size), at_(start > size ? size : start) {}

    uint32_t U32() { return Take<uint32_t>(); }
    int32_t S32() { return Take<int32_t>(); }
    uint64_t U64() { return Take<uint64_t>(); }
    double F64() { return Take<double>(); }
    // A count of entries of at least entryBytes each: refused (0, reader failed) when they cannot
    // all lie in what is left, so that no count claims memory the packet does not back.
    uint32_t Count(size_t entryBytes) {
        const uint32_t count = U32();
        if (entryBytes > 0 && uint64_t(count) * entryBytes > Left()) Fail();
        return failed_ ? 0 : count;
    }
    // The bytes of a field of that size, or null (reader failed) when it runs past the end.
    const uint8_t* Bytes(uint64_t size) {
        if (failed_ || size > Left()) {
            Fail();
            return nullptr;
        }
        const uint8_t* at = bytes_ + at_;
        at_ += size_t(size);
        return at;
    }
    // A blob: u32 size, then that many bytes.
    std::string Blob() {
        const uint32_t size = U32();
        const uint8_t* at = Bytes(size);
        return at ? std::string(reinterpret_cast<const char*>(at), size) : std::string();
    }
    size_t Left() const { return size_ - at_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; at_ = size_; }

private:
    template <typename T>
    T Take() {
        T value{};
        if (const uint8_t* at = Bytes(sizeof value)) std::memcpy(&value, at, sizeof value);
        return value;
    }

    const uint8_t* bytes_;
    size_t size_;
    size_t at_;
    bool failed_ = false;
};

class DebugWriter {
public:
    explicit DebugWriter(std::vector<uint8_t>* out) : out_(out) {}

    void U8(uint8_t value) { Put(value); }
    void U16(uint16_t value) { Put(value); }
    void U32(uint32_t value) { Put(value); }
    void S32(int32_t value) { Put(value); }
    void F32(float value) { Put(value); }
    void F64(double value) { Put(value); }
    void U64(uint64_t value) { Put(value); }
    void Raw(const void* bytes, size_t size) {
        const auto* at = static_cast<const uint8_t*>(bytes);
        out_->insert(out_->end(), at, at + size);
    }
    // A string field: u32 (length + 1), the text and its zero; "<null>" for a missing text.
    void String(const char* text) {
        if (!text) text = "<null>";
        const size_t length = std::strlen(text);
        U32(uint32_t(length + 1));
        Raw(text, length + 1);
    }
    // A u32 written now and filled in later (a count known only at the end).
    size_t Placeholder() {
        const size_t at = out_->size();
        U32(0);
        return at;
    }
    void Patch(size_t at, uint32_t value) { std::memcpy(out_->data() + at, &value, sizeof value); }
    size_t Size() const { return out_->size(); }
    std::vector<uint8_t>& Bytes() { return *out_; }

private:
    template <typename T>
    void Put(T value) {
        const size_t at = out_->size();
        out_->resize(at + sizeof value);
        std::memcpy(out_->data() + at, &value, sizeof value);
    }

    std::vector<uint8_t>* out_;
};
