#pragma once

#include "common/GameCode.h"

// Every potion makes a particle type of its own for its trail. The trail's particles outlive the
// potion by up to their longest life, so an ended potion's type is kept that long and released at a
// later throw; without this a long game would gather one type per throw.
namespace game {

// Records the type of a potion that ends now, to be released once its particles are gone.
void RetirePotionTrailType(const Code& code, const Value& type);
// Destroys the recorded types whose particles are all gone.
void ReleaseDuePotionTrailTypes(const Code& code);

}  // namespace game
