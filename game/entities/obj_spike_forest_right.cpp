// Spikes whose points face to the right, on forest ground.
#include "entities/Spike.h"

namespace {

void SpikeForestRightCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeRight); }

}  // namespace

GAME_OBJECT(obj_spike_forest_right, GAME_HANDLER(Create_0, SpikeForestRightCreate));
