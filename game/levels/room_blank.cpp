// The blank room's own Create code, which calls `live_room_start` the way the game calls the
// functions of its extensions. Nothing in the game gives that name a function, so start-up binds
// a method of that name that does nothing: entering the room must not fail the call.
#include "common/GameCode.h"

namespace {

using namespace game;

Value live_room_start(const Script&) { return {}; }

void RoomBlankCreate(const Code& code) { code.CallScriptValue(code.Get(Global<"live_room_start">), {}); }

}  // namespace

GAME_SCRIPT_ASSET(live_room_start, GAME_FUNCTION(live_room_start));
GAME_ROOM_CODE(ovl_Room_room_blank_Create, RoomBlankCreate);
