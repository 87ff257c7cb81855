#pragma once

struct GameDataChunk;

// How the compiled game's references and the data file's bytecode reference chains get their ids
// when the data file is loaded. The link table itself is the compiled game's (CompiledGame.h).

// "FUNC": every function name must resolve (else the process ends with exit code 1 after
// "Unable to find function"); each occurrence in the code then receives the id. True.
bool Code_ResolveFunctionChunk(GameDataChunk& chunk);

// "VARI" (header pass): the variable counts and the name tables, and each occurrence in the code
// receives its variable's id. False for a chunk shorter than 32 bytes, which empties the name
// tables.
bool Code_ResolveVariableChunk(GameDataChunk& chunk);

// Before the chunk walk: the slot counts from the link table, the name tables, and ids for the
// global variables, which lead its variable references.
void LinkTable_BindGlobalVariables();

// After the chunk walk: ids for the variable references, the function references and the script
// table's records.
void LinkTable_ResolveReferences();

// Makes the link table record from the compiled game's fill, and the game's code count from it;
// a runner linked with no compiled game (no script table) keeps none and runs bytecode instead.
void LinkTable_Load();

// Frees the link table record (shutdown).
void LinkTable_Free();
