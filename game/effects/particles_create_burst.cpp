// Bursts particles at a point; nothing bursts until the particle controller's systems exist.
#include "common/GameCode.h"

namespace {

using namespace game;

Value particles_create_burst(const Script&) { return Value(); }

GAME_SCRIPT_ASSET(particles_create_burst, GAME_FUNCTION(particles_create_burst));

}  // namespace
