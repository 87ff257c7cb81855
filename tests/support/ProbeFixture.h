#pragma once

#include "datafile/GameChunks.h"
#include "support/ProbeGame.h"

#include <functional>
#include <string>

// The data file of the probe game: a header, strings, options, its scripts with the first as
// global-initialisation code, one object with PreCreate, Create, Game Start, Room Start and
// CleanUp handlers, one room with creation code holding an instance of it with pre-create and
// creation code, and the variable and function chunks that name its references.
namespace probe {

struct FixtureChanges {
    // Runs after the chunks above, to append more.
    std::function<void(datafile::DataFileWriter&)> extraChunks;
    // Runs before the objects and rooms are written, for assets that rooms refer to while they
    // load, as a game's data file places them.
    std::function<void(datafile::DataFileWriter&)> chunksBeforeRooms;
    // Edits the header, the objects and the rooms before they are written.
    std::function<void(datafile::GeneralHeader&, std::vector<datafile::ObjectDef>&, std::vector<datafile::RoomDef>&)>
        edit;
    // Scripts added after the probe's own.
    std::vector<datafile::ScriptDef> extraScripts;
    // The scripts whose top-level code runs when the game is prepared.
    std::vector<int32_t> globalScripts = {GLOBAL_SCRIPT};
    // The option bits of "OPTN" (new layout).
    uint32_t optionBits = datafile::OptionsDef{}.optionBits;
};

std::vector<uint8_t> BuildProbeData(const FixtureChanges& changes = {});
// Writes the bytes to the path; false when it cannot.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace probe
