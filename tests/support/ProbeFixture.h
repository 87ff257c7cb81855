#pragma once

#include "datafile/GameChunks.h"

#include <functional>
#include <string>

// The data file of the probe game: a header, strings, options, its two scripts with the first as
// global-initialisation code, one object with a Create handler and one room holding an instance
// of it, and the variable and function chunks that name its references.
namespace probe {

struct FixtureChanges {
    // Runs after the chunks above, to append more.
    std::function<void(datafile::DataFileWriter&)> extraChunks;
};

std::vector<uint8_t> BuildProbeData(const FixtureChanges& changes = {});
// Writes the bytes to the path; false when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace probe
