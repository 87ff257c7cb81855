// Spikes whose points face downwards, on forest ground.
#include "entities/Spike.h"

namespace {

void SpikeForestDownCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeDown); }

}  // namespace

GAME_OBJECT(obj_spike_forest_down, GAME_HANDLER(Create_0, SpikeForestDownCreate));
