#pragma once

#include <cstdint>
#include <vector>

struct GameDataChunk;

// Building, preparing and freeing the script table from the data file. A first form that reads the
// "SCPT" chunk, binds each script to its compiled function and runs the scripts' top-level code;
// the lookups by prefix, function and code index and running scripts by index join it with the
// rest of the scripts.

// Frees the previous table, logging "Script_Init called with Script_Main_number %d" when there was one.
void Script_Init();

// The "SCPT" reader: a count, then the offset of each script record (0 for an empty slot); a record
// holds the name's offset and the code index. True.
bool Script_Load(GameDataChunk& chunk);

// The code indices of the scripts' top-level code ("GLOB"), run by Script_Prepare.
void Script_SetGlobalCode(std::vector<int32_t> codeIndices);

// Binds every script to its entry of the compiled script table, then runs each top-level code on
// the global object. False after "COMPILATION ERROR in Script" when a script has no compiled entry.
bool Script_Prepare();

// Logs "Script_Free called with %d and global %d" and deletes every script and top-level code object.
void Script_Free();
