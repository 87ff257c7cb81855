#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/VideoProtocol.h"

// Whole messages over a stream socket: a write sends all of a message or fails, a read takes a
// header, checks its size against the bound the caller gives and only then takes the body, within
// the time the caller gives.

namespace platform::video {

// Sends the header and body; false when the other end has gone.
bool Channel_Send(int socket, MessageType type, const void* body, uint32_t size);

// Sends a header, a fixed part and a variable part as one message.
bool Channel_SendParts(int socket, MessageType type, const void* head, uint32_t headSize, const void* tail,
                       uint32_t tailSize);

enum class ReadResult { Message, Closed, Invalid, Late };

// Reads one message, which must have come whole within the milliseconds (negative: no limit).
// Closed when the other end has gone before a header; Invalid for a type or size the bound
// refuses, or a message cut short; Late when the time ran out first, also in the middle of a
// message.
ReadResult Channel_Read(int socket, const DescriptionBody* description, MessageHeader* header,
                        std::vector<uint8_t>* body, int milliseconds);

}  // namespace platform::video
