// Spikes whose points face to the right.
#include "entities/Spike.h"

namespace {

void SpikeRightCreate(const game::Code& code) { game::SpikeCreate(code, game::kSpikeRight); }

}  // namespace

GAME_OBJECT(obj_spike_right, GAME_HANDLER(Create_0, SpikeRightCreate));
