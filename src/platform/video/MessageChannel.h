#pragma once

#include <cstdint>
#include <vector>

#include "platform/video/VideoProtocol.h"

// Whole messages over a stream socket: a write sends all of a message or fails, a read takes a
// header, checks its size against the bound the caller gives and only then takes the body.

namespace platform::video {

// Sends the header and body; false when the other end has gone.
bool Channel_Send(int socket, MessageType type, const void* body, uint32_t size);

// Sends a header, a fixed part and a variable part as one message.
bool Channel_SendParts(int socket, MessageType type, const void* head, uint32_t headSize, const void* tail,
                       uint32_t tailSize);

enum class ReadResult { Message, Closed, Invalid };

// Reads one message. Closed when the other end has gone before a header; Invalid for a type or
// size the bound refuses, or a message cut short.
ReadResult Channel_Read(int socket, const DescriptionBody* description, MessageHeader* header,
                        std::vector<uint8_t>* body);

// Waits at most the milliseconds for bytes to read (or the end); false when none came.
bool Channel_WaitReadable(int socket, int milliseconds);

}  // namespace platform::video
