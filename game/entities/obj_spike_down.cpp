// Spikes whose points face downwards.
#include "entities/Spike.h"

namespace {

void SpikeDownCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeDown); }

}  // namespace

GAME_OBJECT(obj_spike_down, GAME_HANDLER(Create_0, SpikeDownCreate));
