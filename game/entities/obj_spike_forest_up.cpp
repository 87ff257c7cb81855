// Spikes whose points face upwards, on forest ground.
#include "entities/Spike.h"

namespace {

void SpikeForestUpCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeUp); }

}  // namespace

GAME_OBJECT(obj_spike_forest_up, GAME_HANDLER(Create_0, SpikeForestUpCreate));
