// Spikes whose points face to the left.
#include "entities/Spike.h"

namespace {

void SpikeLeftCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeLeft); }

}  // namespace

GAME_OBJECT(obj_spike_left, GAME_HANDLER(Create_0, SpikeLeftCreate));
