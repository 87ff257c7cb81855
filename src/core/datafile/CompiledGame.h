#pragma once

struct CompiledCodeLinkTable;

// Sets the link table's fields from the compiled game that this runner is linked with: its slot
// counts, variable and function references and script table. Defined by the compiled game, not by
// the runner.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table);
