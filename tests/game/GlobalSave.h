#pragma once

#include "support/GameHarness.h"

// What the boot sets up before the global save can be loaded: the globals that name the file and
// the version, and the empty record with its map. A change of language loads the global save, so
// every test that changes the language prepares it first.
inline void PrepareGlobalSave(harness::GameHarness& game) {
    using harness::Value;
    game.call("variable_global_set", {Value::Of("savefile_global_filename"), Value::Of("SaveDataGlobal.sav")});
    game.call("variable_global_set", {Value::Of("version_savefile"), Value::Of("4")});
    game.call("scr_init_savefile_global");
}
