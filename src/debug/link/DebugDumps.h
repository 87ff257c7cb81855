#pragma once

#include "debug/link/DebugWire.h"

struct RValue;

// The payloads of the debugger's read commands and the game-data packet. Each reads its request
// from the reader and writes its payload; a request that runs past its packet fails the reader and
// the caller sends nothing.

void Debug_SendGameData(DebugWriter& out);
void Debug_SendTVDebug(DebugWriter& out);

void Debug_SendStatus(DebugReader& in, DebugWriter& out);
void Debug_SendInstances(DebugReader& in, DebugWriter& out);
void Debug_SendStructs(DebugReader& in, DebugWriter& out);
void Debug_SendFrameInfo(DebugReader& in, DebugWriter& out);
void Debug_SendArrays(DebugReader& in, DebugWriter& out);
void Debug_SendDsContents(DebugReader& in, DebugWriter& out);
void Debug_SendBuffers(DebugReader& in, DebugWriter& out);
void Debug_SetDsValue(DebugReader& in, DebugWriter& out);
void Debug_SendSurfaces(DebugReader& in, DebugWriter& out);
void Debug_EvaluateWatches(DebugReader& in, DebugWriter& out);

// A value as the debugger reads it; object and array addresses join the connection's sent set.
void Debug_WriteValue(DebugWriter& out, const RValue* value);

// The range of a data structure's elements to send: n is negative when start lies past the end.
struct DebugRange {
    int32_t start;
    int32_t count;
};
DebugRange Debug_RangeFor(int32_t size, int32_t start);
// The grid columns to send from the start column: 0 at or past the width.
int32_t Debug_GridColumns(int32_t width, int32_t height, int32_t start);
// The byte range of a buffer's page k: start and count.
struct DebugBufferPage {
    uint32_t start;
    uint32_t count;
};
DebugBufferPage Debug_BufferPage(int32_t size, uint32_t kilobyte);
