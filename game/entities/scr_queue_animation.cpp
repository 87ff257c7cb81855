// Queues an animation after the running one; animations are never queued, so it does nothing.
#include "common/GameCode.h"

namespace {

using namespace game;

Value scr_queue_animation(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(scr_queue_animation, GAME_FUNCTION(scr_queue_animation));

}  // namespace
