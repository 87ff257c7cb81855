#pragma once

#include <cstdint>
#include <string>

// The data file's container as a whole, checked before any reader sees it: a "FORM" header whose
// size covers the rest of the file exactly, and chunks whose headers and lengths tile it to the
// end. Returns what is wrong, naming the chunk and its offset; empty for a sound container.
std::string GameData_CheckContainer(const uint8_t* image, uint32_t size);
