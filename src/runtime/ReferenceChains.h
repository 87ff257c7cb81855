#pragma once

#include <cstdint>

struct DataImage;

// Interpreted code names variables and functions through the data file's "VARI" and "FUNC"
// chunks: each record names one variable or function and the chain of instructions in the image
// that refer to it. Resolving a chunk gives every name its id and writes the id into each of those
// instructions. Every offset is checked against the image; a corrupt chunk is reported as a load
// error ("Error on load\n...") and the caller ends the load.

enum class ChunkResolution {
    Resolved,
    Empty,   // a variable chunk too short to hold anything: the name tables were emptied
    Failed,  // reported; the data file cannot be used
};

// The chunk is [offset, offset + length) of the image; version15 selects the newer layout.
ChunkResolution Code_ResolveVariableChunk(DataImage& image, uint32_t offset, uint32_t length, bool version15);
// With version15, the code-locals section that follows the function records is read as well.
ChunkResolution Code_ResolveFunctionChunk(DataImage& image, uint32_t offset, uint32_t length, bool version15);
