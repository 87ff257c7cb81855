// Writes the slot record to the file of the slot given, or of the current slot.
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_save_savefile(const Script& s) {
    const Value slot = s.argc > 0 ? s.Arg(0) : s.Get(Global<"savefile_current">);
    WriteRecord(s, SlotRecord(), s.Call<"string">(slot).Text() + ".sav");
    return Value();
}

GAME_SCRIPT_ASSET(scr_save_savefile, GAME_FUNCTION(scr_save_savefile));

}  // namespace
