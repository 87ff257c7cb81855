#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

// A readable listing of a data file: its chunks, header, scripts, global scripts, objects with
// parents and events, and rooms with their instances and tiles. A damaged file gives an error
// line, never a read outside the bytes.
bool DumpDataFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error);

}  // namespace gamedata
