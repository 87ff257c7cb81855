// Deletes a slot's file when it exists; the record in memory stays as it is.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_delete_savefile(const Script& s) {
    const std::string file = s.Call<"string">(s.Arg(0)).Text() + ".sav";
    if (s.Call<"file_exists">(file).Truth()) s.Call<"file_delete">(file);
    return Value();
}

GAME_SCRIPT_ASSET(scr_delete_savefile, GAME_FUNCTION(scr_delete_savefile));

}  // namespace
