// Deletes the global save file when it exists.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_delete_savefile_global(const Script& s) {
    const Value file = s.Get(Global<"savefile_global_filename">);
    if (s.Call<"file_exists">(file).Truth()) s.Call<"file_delete">(file);
    return Value();
}

GAME_SCRIPT_ASSET(scr_delete_savefile_global, GAME_FUNCTION(scr_delete_savefile_global));

}  // namespace
