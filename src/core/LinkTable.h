#pragma once

// What the compiled game's link table receives once the data file's chunks are read. The variable
// references are the variable names' own (VariableNames.h).

// The function references and the script table's records get their ids (-1 for a name that is not
// found; a script record keeps its own id unless the name resolves above 0).
void LinkTable_ResolveFunctions();

// Frees the link table record (shutdown).
void LinkTable_Free();
