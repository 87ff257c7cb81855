// A live copy of the map that a field of the slot record keeps as text; the caller owns it.
#include "foundation/SaveRecord.h"

namespace {

using namespace game;

Value scr_internal_get_map(const Script& s) { return ReadFieldMap(s, SlotRecord(), s.Arg(0)); }

GAME_SCRIPT_ASSET(scr_internal_get_map, GAME_FUNCTION(scr_internal_get_map));

}  // namespace
