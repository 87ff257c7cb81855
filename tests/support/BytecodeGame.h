#pragma once

#include "datafile/Assembler.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A game whose code is bytecode, written from assembly text: global code run when the game is
// prepared, script assets, and one object whose Create event runs for each of its instances in
// the one room, placed at x = 1, 2, ...
struct BytecodeScript {
    std::string name;
    std::string source;
    uint16_t argumentCount = 0;
    uint16_t localsCount = 0;
    uint32_t startOffset = 0;
};

struct BytecodeGame {
    uint8_t formatVersion = 17;
    int32_t majorVersion = 2;
    std::vector<std::string> globalCode;
    std::vector<BytecodeScript> scripts;
    std::string createCode;  // empty: the object has no Create event
    std::string stepCode;    // empty: the object has no Step event
    uint32_t debuggerPort = 6502;  // 0: a debugger link listens on a free port
    int instances = 1;
    datafile::VariableCounts counts = {8, 8, 8};
    // Before format 15 the opcodes are numbered the old way: the assembled words are renumbered.
    // Code indices listed in "GLOB" after those of globalCode.
    std::vector<int32_t> moreGlobalIndices;
    // Changes the finished file, to damage it.
    std::function<void(std::vector<uint8_t>&)> damage;
    // Source texts by code name ("gml_Script_pick", "gml_Object_obj_bytecode_Step_0"). With these
    // or with ".pos" lines in the code, a debug-symbol file goes beside the data file.
    std::map<std::string, std::string> sources;
    // Changes the finished debug-symbol file.
    std::function<void(std::vector<uint8_t>&)> damageDebugSymbols;
};

// Where code record [index] lies in a finished file.
uint32_t CodeRecordOffset(const std::vector<uint8_t>& bytes, uint32_t index);
void SetU32(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value);

// An instruction word of the current numbering in the numbering before format 15.
uint32_t LegacyOpcodeWord(uint32_t word);

// The data file of the game; assembly errors fail the calling test. The debug-symbol file goes to
// *debugSymbols when asked for, empty when the game has no debug information.
std::vector<uint8_t> BuildBytecodeGame(const BytecodeGame& game, std::vector<uint8_t>* debugSymbols = nullptr);

// The game written into a fresh folder of the system's temporary folder ("data.win", and
// "data.tvdebug" when it has debug information), removed with it.
class BytecodeGameFile {
public:
    explicit BytecodeGameFile(const BytecodeGame& game);
    ~BytecodeGameFile();
    BytecodeGameFile(const BytecodeGameFile&) = delete;
    BytecodeGameFile& operator=(const BytecodeGameFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string folder_, path_;
};
