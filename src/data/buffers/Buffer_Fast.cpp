/*
 * Moves one byte per call straight between a value and the block, without the shared alignment,
 * wrap and growth steps of IBuffer. Write and Read advance the position, while Peek and Poke leave
 * it alone.
 */
#include "data/buffers/Buffer_Fast.h"

namespace {

uint8_t LowByte(const RValue* value) {
    BufferEncodedValue encoded;
    // The result can be ignored: buffer_u8 is a valid type and no text, so encoding it does not
    // fail.
    BufferDataType_Encode(buffer_u8, value, &encoded);
    return encoded.scalar[0];
}

}  // namespace

int Buffer_Fast::Write(int dataType, const RValue* value) {
    if (dataType != buffer_u8) return -4;
    if (position >= size) return -2;
    data[position] = LowByte(value);
    CoverUsed(++position);
    return 0;
}

int Buffer_Fast::Read(int dataType, RValue* result) {
    Value_SetReal(result, 0);
    if (dataType != buffer_u8) return -4;
    if (position >= size) return -2;
    Value_SetReal(result, data[position++]);
    return 0;
}

void Buffer_Fast::Peek(int offset, int dataType, RValue* result) {
    bool inside = dataType == buffer_u8 && offset >= 0 && offset < size;
    Value_SetReal(result, inside ? data[offset] : 0);
}

void Buffer_Fast::Poke(int offset, int dataType, const RValue* value) {
    if (dataType != buffer_u8 || offset < 0 || offset >= size) return;
    data[offset] = LowByte(value);
    CoverUsed(offset + 1);
}
