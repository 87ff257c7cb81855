/*
 * Writes and reads save state as typed values in an IBuffer. Writer and reader must make the same
 * calls in the same order, because no type or name is stored with a value. SaveReader passes its
 * numbers through Number, which shares one scratch value and one failure flag. That flag is never
 * cleared, so a caller can read a whole record and test Failed() once before using it.
 */
#include "data/buffers/SaveStream.h"

#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "data/encodings/ValueSerialise.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"
#include "runtime/values/VMString.h"

#include <cmath>

namespace {
// A double holds each integer and float type used here exactly, so going through a real loses
// nothing.
void PutNumber(IBuffer* buffer, int type, double number) {
    RValue value;
    Value_InitReal(&value, number);
    buffer->Write(type, &value);
}
}  // namespace

namespace SaveWrite {
void S16(IBuffer* buffer, int16_t number) { PutNumber(buffer, buffer_s16, number); }
void S32(IBuffer* buffer, int32_t number) { PutNumber(buffer, buffer_s32, number); }
void U32(IBuffer* buffer, uint32_t number) { PutNumber(buffer, buffer_u32, number); }
void F32(IBuffer* buffer, float number) { PutNumber(buffer, buffer_f32, number); }
void F64(IBuffer* buffer, double number) { PutNumber(buffer, buffer_f64, number); }
// Takes a full s32, which SaveReader::Bool reads back; the two must change together.
void Bool(IBuffer* buffer, bool flag) { S32(buffer, flag ? 1 : 0); }
void String(IBuffer* buffer, const char* text) { buffer->WriteString(text ? text : ""); }
}  // namespace SaveWrite

// The scratch value is on the heap because the header only forward-declares RValue.
SaveReader::SaveReader(IBuffer* buffer) : buffer_(buffer), scratch_(new RValue) {
    Value_InitUnset(scratch_);
    if (!buffer_ || !buffer_->data || buffer_->position < 0) failed_ = true;
}

SaveReader::~SaveReader() {
    Value_Free(scratch_);
    delete scratch_;
}

// After a failure the buffer is not touched again, so its position stays where the failed read
// left it.
double SaveReader::Number(int type) {
    if (failed_) return 0;
    if (buffer_->Read(type, scratch_) != 0) {
        failed_ = true;
        return 0;
    }
    return Value_ToReal(scratch_);
}

int16_t SaveReader::S16() { return int16_t(Number(buffer_s16)); }

int32_t SaveReader::S32() {
    // An s16 or s32 read always gives a whole number in range.
    return int32_t(Number(buffer_s32));
}

uint32_t SaveReader::U32() { return uint32_t(Number(buffer_u32)); }

float SaveReader::F32() { return float(Number(buffer_f32)); }

double SaveReader::F64() { return Number(buffer_f64); }

std::string SaveReader::String() {
    if (failed_) return {};
    char* text = buffer_->ReadString();
    // A text without its terminator before the end leaves the position past the size.
    if (!text || buffer_->position > buffer_->size) failed_ = true;
    std::string result = text && !failed_ ? std::string(text) : std::string();
    // The copy is freed on failure as well, after the result has been taken from it.
    if (text) VM_Free(text);
    return result;
}

int32_t SaveReader::Count(int64_t minBytes) {
    const int32_t count = S32();
    if (failed_) return 0;
    // The position is already past the count itself. With 80 bytes left and minBytes 8, a count of
    // 10 passes and 11 fails. The product is 64-bit so that a huge count cannot wrap round to a
    // small one; a minBytes of 0 would bound nothing.
    if (count < 0 || int64_t(count) * minBytes > int64_t(buffer_->size) - buffer_->position) {
        failed_ = true;
        return 0;
    }
    return count;
}

void SaveReader::Value(RValue* out) {
    // A reader that has already failed leaves the live value as it was.
    if (failed_) return;
    if (!Value_Deserialise(out, buffer_)) failed_ = true;
}
