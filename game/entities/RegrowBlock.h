#pragma once

// The regrowing blocks and the markers they leave: each block bursts into stones and leaves its
// marker, which brings the block back after the regrow time.
#include "common/GameCode.h"

namespace game {

// A block variant's arrival: the block's own, then its death-realm sprite.
void RegrowVariantCreate(const Code& code, int deathRealmSprite);

// A marker's Create, with its death-realm sprite.
void RegrowMarkerCreate(const Code& code, int deathRealmSprite);

// A marker's count; at its end the block comes back on the layer given.
void RegrowMarkerUpdate(const Code& code, int block, const char* layer);

}  // namespace game
