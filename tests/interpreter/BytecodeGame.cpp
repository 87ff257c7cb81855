/*
 * Turns assembly text into a complete game data file and keeps it in a temporary folder while a
 * BytecodeGameFile lives. All code goes into one list, and scripts, global code and the Create
 * event refer to it by index. The order of assembly therefore fixes those numbers: global code,
 * scripts, Create code, then raw records.
 */
#include "interpreter/BytecodeGame.h"

#include "support/ProbeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <unistd.h>

std::vector<uint8_t> BuildBytecodeGame(const BytecodeGame& game) {
    using namespace datafile;
    DataFileWriter writer;
    GeneralHeader header;
    header.formatVersion = game.formatVersion;
    header.gameName = "bytecode";
    header.roomOrder = {0};
    WriteGeneralHeader(writer, header);
    writer.PlaceStrings();
    WriteOptions(writer, {});

    std::vector<CodeDef> code;
    auto assemble = [&](const std::string& name, const std::string& source) {
        try {
            code.push_back(Assemble(writer, name, source));
        } catch (const AssemblyError& error) {
            ADD_FAILURE() << name << ": " << error.what();
            // A failed assembly still adds an empty record, so the returned index is valid and the
            // build can finish; the failure is already reported to the running test.
            CodeDef empty;
            empty.name = name;
            code.push_back(empty);
        }
        return int32_t(code.size() - 1);
    };
    std::vector<int32_t> globals;
    for (size_t i = 0; i < game.globalCode.size(); ++i)
        globals.push_back(assemble("gml_GlobalScript_" + std::to_string(i), game.globalCode[i]));
    std::vector<ScriptDef> scripts;
    for (const BytecodeScript& script : game.scripts) {
        const int32_t index = assemble("gml_Script_" + script.name, script.source);
        code[size_t(index)].argumentCount = script.argumentCount;
        code[size_t(index)].localsCount = script.localsCount;
        scripts.push_back({script.name, index});
    }
    ObjectDef object;
    object.name = "obj_bytecode";
    if (!game.createCode.empty()) object.events = {{0, 0, assemble("gml_Object_obj_bytecode_Create_0", game.createCode)}};
    // Raw records come last, so they do not shift the indices already handed out.
    for (const CodeDef& raw : game.rawCode) code.push_back(raw);

    RoomDef room;
    room.name = "rm_bytecode";
    for (int i = 0; i < game.instances; ++i) {
        RoomInstanceDef instance;
        instance.id = 100001 + i;
        room.instances.push_back(instance);
    }
    WriteScripts(writer, scripts);
    WriteWordList(writer, "GLOB", globals);
    WriteObjects(writer, {object}, header.formatVersion);
    WriteRooms(writer, {room});
    WriteBytecode(writer, code, game.counts, header.formatVersion);
    return writer.Build();
}

BytecodeGameFile::BytecodeGameFile(const BytecodeGame& game) {
    static std::atomic<int> s_count{0};
    // The process id separates test processes that run at once, and the counter separates files
    // made within one process.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("bytecode_game_" + std::to_string(getpid()) + "_" + std::to_string(s_count++));
    std::filesystem::create_directories(folder);
    folder_ = folder.string();
    path_ = (folder / "data.win").string();
    EXPECT_TRUE(probe::WriteBytes(path_, BuildBytecodeGame(game)));
}

BytecodeGameFile::~BytecodeGameFile() {
    // Passing an error code makes remove_all report failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
