#pragma once

#include "datafile/Assembler.h"

#include <string>
#include <vector>

// A game whose code is bytecode, written from assembly text: global code run when the game is
// prepared, script assets, and one object whose Create event runs for each of its instances in
// the one room.
struct BytecodeScript {
    std::string name;
    std::string source;
    uint16_t argumentCount = 0;
    uint16_t localsCount = 0;
};

struct BytecodeGame {
    uint8_t formatVersion = 17;
    std::vector<std::string> globalCode;
    std::vector<BytecodeScript> scripts;
    std::string createCode;  // empty: the object has no Create event
    int instances = 1;
    datafile::VariableCounts counts = {8, 8, 8};
    // Raw code records added after the assembled ones, for damaged code.
    std::vector<datafile::CodeDef> rawCode;
};

// The data file of the game; assembly errors fail the calling test.
std::vector<uint8_t> BuildBytecodeGame(const BytecodeGame& game);

// The game written into a fresh folder of the system's temporary folder, removed with it.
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
