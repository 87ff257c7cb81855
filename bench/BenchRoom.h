#pragma once

#include "core/datafile/GameData.h"
#include "core/datafile/LinkTable.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "core/objects/EventLists.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/Background.h"
#include "runtime/gc/GCCollect.h"
#include "datafile/GameChunks.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"
#include "sprites/SpriteTable.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

// A game of the objects (one without events when none are given), its sprites and one room of
// `count` instances, of the objects in turn, at the room size given, started in-process; the data
// file stays loaded while the room lives. The objects' events run the benchmark's compiled code
// (its link table). A game that does not load, or a room that is not entered, ends the program
// with a message: a benchmark never measures a world that is not there.
struct BenchRoom {
    std::vector<uint8_t> bytes;
    std::vector<CInstance*> instances;

    BenchRoom(int32_t count, const std::vector<datafile::SpriteDef>& sprites = {},
              std::vector<datafile::ObjectDef> objects = {},
              const std::vector<datafile::TileSetDef>& tileSets = {}, int32_t roomWidth = 640,
              int32_t roomHeight = 480) {
        Object_InitTable();
        Room_Init();
        Sprite_Init();
        NewRoom = NEW_ROOM_NONE;
        datafile::GeneralHeader header;
        header.lastInstanceId = 100000 + count;
        header.roomOrder = {0};
        if (objects.empty()) {
            objects.emplace_back();
            objects.back().name = "obj_bench";
        }
        datafile::RoomDef room;
        room.name = "rm_bench";
        room.width = roomWidth;
        room.height = roomHeight;
        for (int32_t i = 0; i < count; ++i) {
            datafile::RoomInstanceDef instance;
            instance.id = 100001 + i;
            instance.object = i % int32_t(objects.size());
            room.instances.push_back(instance);
        }
        datafile::DataFileWriter writer;
        datafile::WriteGeneralHeader(writer, header);
        writer.PlaceStrings();
        if (!sprites.empty()) datafile::WriteSprites(writer, sprites);
        if (!tileSets.empty()) datafile::WriteTileSets(writer, tileSets, {});
        datafile::WriteObjects(writer, objects, header.formatVersion);
        datafile::WriteRooms(writer, {room});
        bytes = writer.Build();
        if (!Code_LinkTable) LinkTable_Load();
        GameDataView file(bytes.data(), uint32_t(bytes.size()));
        uint64_t at = 8;
        bool loaded = true;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("GEN8")) loaded = GameData_ReadGeneral(chunk) && loaded;
            if (chunk.tag == ChunkTag("SPRT")) loaded = Sprite_Load(chunk, true) && loaded;
            if (chunk.tag == ChunkTag("BGND")) loaded = Background_Load(chunk) && loaded;
            if (chunk.tag == ChunkTag("OBJT")) loaded = Object_Load(chunk) && loaded;
            if (chunk.tag == ChunkTag("ROOM")) loaded = Room_LoadChunk(chunk) && loaded;
        }
        if (!loaded || file.Failed()) Refuse("its game data did not load");
        // The room's instances stay alive through the global object, as in a loaded game.
        if (!g_GlobalObject) GameData_CreateGlobalObject();
        Object_BuildEventLists();
        Run_RoomStart(0, true);
        if (!Run_Room) Refuse("its room was not entered");
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            instances.push_back(instance);
    }

    [[noreturn]] static void Refuse(const char* reason) {
        std::fprintf(stderr, "The benchmark's room cannot run: %s\n", reason);
        std::exit(1);
    }

    ~BenchRoom() {
        Run_FreeRunningRooms();
        // The instances of this room are garbage now: a collection of every generation frees
        // them, so that the next room's collections do not mark them again.
        GC_Collect(GC_GENERATION_COUNT - 1);
        Object_FreeEventLists();
        Object_FreeAll();
        Room_FreeAll();
        Sprite_Free();
        Background_Clear();
    }
};
