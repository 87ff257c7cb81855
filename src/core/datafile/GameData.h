#pragma once

#include "runtime/containers/GameDataView.h"

#include <cstdint>
#include <string>
#include <vector>

// What the runner keeps of the game data file: the image, read whole once per run and never
// freed while the game runs (asset records point into it), and the values of its general header
// and small chunks that other parts of the runner read.
struct GameDataState {
    uint8_t* image = nullptr;  // memory-manager block
    uint32_t size = 0;
    // Set when any read of the header pass went outside the file or its chunk.
    bool corrupt = false;

    // General header ("GEN8").
    uint32_t headerOffset = 0;  // of its payload; 0 before the header is read
    uint8_t debugDisabled = 0;
    uint8_t formatVersion = 0;
    bool version2 = false;   // major version 2 or more
    int32_t gameVersion[4] = {};  // major, minor, release, build
    bool version15 = false;  // format version 15 or more: newer code and variable layouts
    std::string configurationName;
    std::string gameName;
    std::string displayName;
    int32_t gameId = 0;
    uint32_t guid[4] = {};
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    uint32_t infoFlags = 0;
    uint64_t activeTargets = 0;
    uint64_t functionClassifications = ~uint64_t(0);
    uint32_t steamAppId = 0;
    uint32_t debuggerPort = 0;
    // Frames per second that the game-speed clock starts with; 0 when the header gives none.
    int32_t gameSpeed = 0;

    // Small chunks.
    uint32_t stringCount = 0;
    uint32_t stringTableOffset = 0;  // of the count word's successor: the offsets of the string records
    bool hasCodeChunk = false;
    uint32_t variableChunkOffset = 0;
    uint32_t variableChunkWords = 0;
    std::vector<int32_t> gameEndCode;     // "GMEN"
    std::vector<std::string> featureNames;

    // The debug-symbol file beside the game, when it has one; its "DBGI" and "SCPT" tables are
    // the interpreter's (VM_DebugSymbols).
    uint8_t* debugImage = nullptr;
    uint32_t debugSize = 0;
    uint32_t debugInstancesOffset = 0;  // "INST" payload
};

// Info-flag bits of the general header that the runner reads.
inline constexpr uint32_t HEADER_FLAG_FULLSCREEN = 0x01;
inline constexpr uint32_t HEADER_FLAG_KEEP_ASPECT = 0x10;  // a size cut to the screen keeps its ratio
inline constexpr uint32_t HEADER_FLAG_SHOW_CURSOR = 0x20;
inline constexpr uint32_t HEADER_FLAG_SIZEABLE = 0x40;
inline constexpr uint32_t HEADER_FLAG_BORDERLESS = 0x4000;
inline constexpr uint32_t HEADER_FLAG_SAFE_EXTERNALS = 0x1000;

extern GameDataState g_GameData;

// The memory lies inside the loaded game data (such records are used in place, never freed).
inline bool GameData_Contains(const void* memory) {
    const auto address = reinterpret_cast<uintptr_t>(memory);
    const auto start = reinterpret_cast<uintptr_t>(g_GameData.image);
    return g_GameData.image && address >= start && address - start < g_GameData.size;
}

// Finds and reads the data file, "options.ini" and the debug-symbol file. Ends the process with
// exit code 1 when there is no data file to read.
uint8_t* RunnerLoadGame();

// The header pass: the general header, the strings, the variable chunk and the extensions, then
// the builtin functions are registered.
void GameData_Prepass(uint8_t* image, uint32_t size);

// Logs "LoadGameData()" and walks the chunks of the loaded file.
bool LoadGameData();

// The object behind every global variable, with the container that keeps the room's instances
// alive as its member; both are born into the oldest generation. Made by the chunk walk.
void GameData_CreateGlobalObject();

// Empties the asset tables, walks every chunk in file order handing each to its reader, then
// links the compiled code's references. False for an unrecognised chunk tag and for a file whose
// chunks do not fit inside it or whose readers found a reference outside it.
bool GameData_LoadChunks(uint8_t* image, uint32_t size);

// The header pass's reading of the general header; ends by registering the builtin functions.
void GameData_ReadHeader(GameDataChunk& chunk);
// The header pass's step that sets the version-2 flag (and the console's matching path) from the
// major version; the walk's reader leaves the flag alone, so it must run before anything reads it.
void GameData_ReadVersion2(GameDataChunk& chunk);

// The walk's reader of the general header.
bool GameData_ReadGeneral(GameDataChunk& chunk);

// Audio, game, scripts, timelines, objects, rooms and sequences, each announced on the release
// console; a failing step shows its text and gives false.
bool PrepareGame();

// The folder of the game file ending with '/' ("/" for a path without one); made once and kept
// until the per-run texts are reset.
const std::string& Run_GetGameDirectory();
void Run_ForgetGameDirectory();

// The debug-symbol file of a game file: the file name's extension replaced by ".tvdebug", or the
// extension added when the name has none (a '.' in a folder name is no extension).
std::string DebugInfo_PathFor(const std::string& gamePath);

// Frees the image and the debug-symbol image and forgets every value above (shutdown).
void GameData_Free();
