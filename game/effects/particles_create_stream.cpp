// Starts a stream of particles that follows the caller; nothing streams until the particle controller's systems exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value particles_create_stream(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(particles_create_stream, GAME_FUNCTION(particles_create_stream));

}  // namespace
