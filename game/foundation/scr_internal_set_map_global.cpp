// Keeps a map as text in a field of the global record and destroys the map.
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_internal_set_map_global(const Script& s) {
    StoreFieldMap(s, GlobalRecord(), s.Arg(0), s.Arg(1));
    return Value();
}

GAME_SCRIPT_ASSET(scr_internal_set_map_global, GAME_FUNCTION(scr_internal_set_map_global));

}  // namespace
