#pragma once

#include "data/buffers/IBuffer.h"

// The buffer_fast buffer, for byte streams: one buffer_u8 per call with a single bounds check;
// no alignment, wrap or growth. Other data types are refused with -4 (Write, Read) or ignored
// (Peek gives the number 0, Poke does nothing).
class Buffer_Fast final : public IBuffer {
public:
    using IBuffer::IBuffer;

    // 0 stored; -2 at the end.
    int Write(int dataType, const RValue* value) override;
    // 0 with the byte as a number; -2 at the end (the result is then the number 0).
    int Read(int dataType, RValue* result) override;
    void Peek(int offset, int dataType, RValue* result) override;
    void Poke(int offset, int dataType, const RValue* value) override;
};
