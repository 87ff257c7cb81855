#pragma once

#include "data/buffers/IBuffer.h"

// The buffer of types buffer_fixed, buffer_grow, buffer_wrap and buffer_vbuffer: every operation as
// IBuffer defines it.
class Buffer_Standard final : public IBuffer {
public:
    using IBuffer::IBuffer;
};
