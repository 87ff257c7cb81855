// Writes the global record to the global save file.
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_save_savefile_global(const Script& s) {
    WriteRecord(s, GlobalRecord(), s.Get(Global<"savefile_global_filename">).Text());
    return Value();
}

GAME_SCRIPT_ASSET(scr_save_savefile_global, GAME_FUNCTION(scr_save_savefile_global));

}  // namespace
