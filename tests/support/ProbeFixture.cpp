/*
 * Builds the probe game's data file in memory and writes byte images to disk. BuildProbeData
 * gathers a header, one object and one room as plain records, lets the caller edit them, and then
 * serialises chunk after chunk into a single writer, whose finished bytes it returns. The caller's
 * chunk hooks run at fixed points of that sequence.
 */
#include "support/ProbeFixture.h"

#include "support/ProbeGame.h"

#include <cstdio>

namespace probe {

std::vector<uint8_t> BuildProbeData(const FixtureChanges& changes) {
    using namespace datafile;
    DataFileWriter writer;
    GeneralHeader header;
    header.gameName = "probe";
    header.roomOrder = {0};
    ObjectDef object;
    object.name = "obj_probe";
    object.events = {{14, 0, OBJECT_PRECREATE},
                     {0, 0, OBJECT_CREATE},
                     {7, 2, OBJECT_GAME_START},
                     {7, 4, OBJECT_ROOM_START},
                     {12, 0, OBJECT_CLEANUP}};
    RoomInstanceDef instance;
    instance.preCreateCode = INSTANCE_PRECREATE;
    instance.creationCode = INSTANCE_CREATE;
    RoomDef room;
    room.name = "rm_probe";
    room.creationCode = ROOM_CREATE;
    room.instances = {instance};
    std::vector<ObjectDef> objects = {object};
    std::vector<RoomDef> rooms = {room};
    // The edit comes before the first write, so a changed format version reaches the header,
    // objects, variables and functions alike.
    if (changes.edit) changes.edit(header, objects, rooms);

    WriteGeneralHeader(writer, header);
    writer.PlaceStrings();
    WriteOptions(writer, {true, changes.optionBits, {}});
    std::vector<ScriptDef> scripts = {{"probe_init", GLOBAL_SCRIPT}, {HELLO_SCRIPT, SCRIPT_HELLO}, {"probe_end", GAME_END_SCRIPT}};
    scripts.insert(scripts.end(), changes.extraScripts.begin(), changes.extraScripts.end());
    WriteScripts(writer, scripts);
    WriteWordList(writer, "GLOB", changes.globalScripts);
    if (changes.chunksBeforeRooms) changes.chunksBeforeRooms(writer);
    WriteObjects(writer, objects, header.formatVersion);
    WriteRooms(writer, rooms);
    WriteVariables(writer, {{GLOBAL_VARIABLE, 0, {}}}, 1, 1, 0, header.formatVersion);
    WriteFunctions(writer, {{HELLO_SCRIPT, 0, {}}}, header.formatVersion);
    if (changes.extraChunks) changes.extraChunks(writer);
    return writer.Build();
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close is evaluated first, so the file is closed even after a short write, and a failure
    // while flushing also answers false.
    return std::fclose(file) == 0 && written;
}

}  // namespace probe
