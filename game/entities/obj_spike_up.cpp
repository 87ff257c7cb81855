// Spikes whose points face upwards.
#include "entities/Spike.h"

namespace {

void SpikeUpCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeUp); }

}  // namespace

GAME_OBJECT(obj_spike_up, GAME_HANDLER(Create_0, SpikeUpCreate));
