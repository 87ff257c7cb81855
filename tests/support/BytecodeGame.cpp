/*
 * Turns a game described by assembly texts into the bytes of a data file, and on request a
 * matching debug-symbol file. All code goes into one list in a fixed order: global code, scripts,
 * Create, Step; scripts, events and the global list refer to it by index. Words are renumbered for
 * old formats after assembly and before writing, and the damage callbacks run last, on finished
 * bytes. BytecodeGameFile puts the result on disk for as long as it lives.
 */
#include "support/BytecodeGame.h"

#include "support/ProbeFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <unistd.h>

uint32_t LegacyOpcodeWord(uint32_t word) {
    // The old numbers of the current opcodes (low 5 bits); comparisons were 16 + their kind.
    static constexpr uint8_t kOld[32] = {0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                         12, 13, 14, 15, 16, 16, 23, 24, 25, 26, 27, 28, 29, 30, 0, 31};
    const uint32_t opcode = (word >> 24) & 0x1f;
    uint32_t old = kOld[opcode];
    // Opcode 21 carries its comparison kind in bits 8 to 15, while the old numbering has it in the
    // opcode, so the kind is added and its byte cleared: 0x15000300 has kind 3 and becomes
    // 0x13000000.
    if (opcode == 21) {
        old = 16 + ((word >> 8) & 0xff);
        word &= 0xffff00ffu;
    }
    return (word & 0xe0ffffffu) | (old << 24);
}

std::vector<uint8_t> BuildBytecodeGame(const BytecodeGame& game, std::vector<uint8_t>* debugSymbols) {
    using namespace datafile;
    DataFileWriter writer;
    GeneralHeader header;
    header.formatVersion = game.formatVersion;
    header.majorVersion = game.majorVersion;
    header.gameName = "bytecode";
    header.roomOrder = {0};
    header.debuggerPort = game.debuggerPort;
    WriteGeneralHeader(writer, header);
    writer.PlaceStrings();
    WriteOptions(writer, {});

    std::vector<CodeDef> code;
    // Gives the index of the new entry. A text that fails to assemble still adds an empty entry
    // under its name, so the index is valid for the caller and later entries keep their places.
    auto assemble = [&](const std::string& name, const std::string& source) {
        try {
            code.push_back(Assemble(writer, name, source));
        } catch (const AssemblyError& error) {
            ADD_FAILURE() << name << ": " << error.what();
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
        code[size_t(index)].startOffset = script.startOffset;
        scripts.push_back({script.name, index});
    }
    ObjectDef object;
    object.name = "obj_bytecode";
    if (!game.createCode.empty()) object.events.push_back({0, 0, assemble("gml_Object_obj_bytecode_Create_0", game.createCode)});
    if (!game.stepCode.empty()) object.events.push_back({3, 0, assemble("gml_Object_obj_bytecode_Step_0", game.stepCode)});
    if (game.formatVersion < 15) {
        for (CodeDef& entry : code) {
            for (size_t at = 0; at < entry.words.size(); ++at) {
                const uint32_t word = entry.words[at];
                entry.words[at] = LegacyOpcodeWord(word);
                const bool operand = word & 0x40000000u;
                const uint32_t type = (word >> 16) & 0xf;
                // Operand words are data and must not be renumbered, so the loop steps over them:
                // two words for types 0 and 3, one for the other types up to 6, none above that.
                if (operand) at += (type == 0 || type == 3) ? 2 : type <= 6 ? 1 : 0;
            }
        }
    }

    RoomDef room;
    room.name = "rm_bytecode";
    for (int i = 0; i < game.instances; ++i) {
        RoomInstanceDef instance;
        instance.id = 100001 + i;
        instance.x = i + 1;
        room.instances.push_back(instance);
    }
    WriteScripts(writer, scripts);
    // These indices go in as given, with no range check. With one global text and one script,
    // index 1 names the script's code, which is then listed as global code too.
    globals.insert(globals.end(), game.moreGlobalIndices.begin(), game.moreGlobalIndices.end());
    WriteWordList(writer, "GLOB", globals);
    WriteObjects(writer, {object}, header.formatVersion);
    WriteRooms(writer, {room});
    WriteBytecode(writer, code, game.counts, header.formatVersion);
    std::vector<uint8_t> bytes = writer.Build();
    if (game.damage) game.damage(bytes);
    if (debugSymbols) {
        debugSymbols->clear();
        bool any = false;
        for (CodeDef& entry : code) {
            const auto source = game.sources.find(entry.name);
            if (source != game.sources.end()) entry.sourceText = source->second;
            // One entry with a source text or position entries is enough for a symbol file;
            // otherwise the output stays empty, which BytecodeGameFile takes as no file to write.
            any = any || entry.sourceText || !entry.debugEntries.empty();
        }
        if (any) {
            DataFileWriter debugWriter;
            WriteDebugSymbols(debugWriter, code);
            *debugSymbols = debugWriter.Build();
            if (game.damageDebugSymbols) game.damageDebugSymbols(*debugSymbols);
        }
    }
    return bytes;
}

// Walks the chunks from byte 8, each a four-byte tag, a four-byte length and the payload. The
// offset table starts 12 bytes into "CODE", so record 2 is read at 20. The index isn't checked
// against the table; a file without the chunk fails the test and gives 0.
uint32_t CodeRecordOffset(const std::vector<uint8_t>& bytes, uint32_t index) {
    auto u32 = [&](size_t at) { return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24; };
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8 + u32(at + 4)) {
        if (std::memcmp(&bytes[at], "CODE", 4) == 0) return u32(at + 12 + size_t(index) * 4);
    }
    ADD_FAILURE() << "no CODE chunk";
    return 0;
}

// Overwrites four existing bytes, lowest first; the vector isn't grown, so at + 3 must lie inside
// it.
void SetU32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + uint32_t(i)] = uint8_t(value >> (8 * i));
}

BytecodeGameFile::BytecodeGameFile(const BytecodeGame& game) {
    static std::atomic<int> s_count{0};
    // The process id keeps parallel test programs apart, the counter several games within one
    // program.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("bytecode_game_" + std::to_string(getpid()) + "_" + std::to_string(s_count++));
    std::filesystem::create_directories(folder);
    folder_ = folder.string();
    path_ = (folder / "data.win").string();
    std::vector<uint8_t> debugSymbols;
    EXPECT_TRUE(probe::WriteBytes(path_, BuildBytecodeGame(game, &debugSymbols)));
    if (!debugSymbols.empty()) {
        EXPECT_TRUE(probe::WriteBytes((folder / "data.tvdebug").string(), debugSymbols));
    }
}

BytecodeGameFile::~BytecodeGameFile() {
    // With an error code remove_all reports a failed removal instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}
