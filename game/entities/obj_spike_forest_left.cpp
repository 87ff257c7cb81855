// Spikes whose points face to the left, on forest ground.
#include "entities/Spike.h"

namespace {

void SpikeForestLeftCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeLeft); }

}  // namespace

GAME_OBJECT(obj_spike_forest_left, GAME_HANDLER(Create_0, SpikeForestLeftCreate));
