#pragma once

#include <cstdint>

class GameDataView;

// Interpreted code names variables and functions through the data file's "VARI" and "FUNC"
// chunks: each record names one variable or function and the chain of instructions that refer to
// it. Resolving a chunk gives every name its id and writes the id into each of those
// instructions. Every offset read from the file is checked against it: a chunk that leads outside
// the file, or holds counts it cannot hold, marks the view as failed and resolves no further.

enum class ChunkResolution {
    Resolved,
    Empty,        // a variable chunk too short to hold anything: the name tables were emptied
    Corrupt,      // the view is marked as failed
    UnknownName,  // reported as a load error; the data file cannot be used
};

// The chunk's payload is [offset, offset + length) of the file; version15 selects the newer layout.
ChunkResolution Variable_ResolveChunk(GameDataView& file, uint32_t offset, uint32_t length, bool version15);
// With version15, the code-locals section that follows the function records is read as well.
ChunkResolution Code_Function_ResolveChunk(GameDataView& file, uint32_t offset, uint32_t length, bool version15);
