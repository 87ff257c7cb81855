#pragma once

struct TVRunnerInterface;

// Fills the table of runner services that extension libraries receive, every entry anew.
void ExtensionInterface_Fill(TVRunnerInterface* table);
