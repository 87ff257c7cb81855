// Writes the bundled demo's data file to the path given as the only argument.
#include "datafile/GameChunks.h"

#include <cstdio>

// Builds a one-room game piece by piece in a single writer, then saves it in one step at the end.
// Exits with 2 on a wrong argument count, 1 when the file cannot be written and 0 on success.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_demo <data file>\n");
        return 2;
    }
    datafile::DataFileWriter writer;
    datafile::GeneralHeader header;
    header.gameName = "demo";
    header.displayName = "Demo";
    header.roomOrder = {0};
    datafile::WriteGeneralHeader(writer, header);
    writer.PlaceStrings();
    datafile::WriteOptions(writer, {});
    // The script table in DemoGame.cpp holds this name behind a prefix, so keep the two in step.
    datafile::WriteScripts(writer, {{"demo_greeter", 0}});
    datafile::WriteWordList(writer, "GLOB", {0});
    datafile::ObjectDef object;
    object.name = "obj_demo";
    datafile::WriteObjects(writer, {object}, header.formatVersion);
    datafile::RoomInstanceDef instance;
    instance.x = 320;
    instance.y = 240;
    datafile::RoomDef room;
    room.name = "rm_demo";
    room.instances = {instance};
    datafile::WriteRooms(writer, {room});
    if (!writer.WriteTo(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
