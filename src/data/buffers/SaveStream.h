#pragma once

#include <cstdint>
#include <string>

class IBuffer;
struct RValue;

// Writes the engine's save state through the buffer's typed writes, so that the bytes follow the
// buffer's own alignment and encoding.
namespace SaveWrite {
void S16(IBuffer* buffer, int16_t number);
void S32(IBuffer* buffer, int32_t number);
void U32(IBuffer* buffer, uint32_t number);
void F32(IBuffer* buffer, float number);
void F64(IBuffer* buffer, double number);
void Bool(IBuffer* buffer, bool flag);
// Null writes the empty text.
void String(IBuffer* buffer, const char* text);
}  // namespace SaveWrite

// Reads a save state back. A save is outside input: every read checks that the buffer still holds
// it, and the first one that does not fails the reader; later reads give zeros.
class SaveReader {
public:
    explicit SaveReader(IBuffer* buffer);
    ~SaveReader();
    SaveReader(const SaveReader&) = delete;
    SaveReader& operator=(const SaveReader&) = delete;

    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }
    IBuffer* Buffer() const { return buffer_; }
    int16_t S16();
    int32_t S32();
    uint32_t U32();
    float F32();
    double F64();
    bool Bool() { return S32() != 0; }
    std::string String();
    // A count of records of at least minBytes each that the bytes left can hold; a negative count
    // or one past the end fails the reader and gives 0.
    int32_t Count(int64_t minBytes);
    // A saved value into a live value (released first).
    void Value(RValue* out);

private:
    double Number(int type);

    IBuffer* buffer_;
    RValue* scratch_;
    bool failed_ = false;
};
