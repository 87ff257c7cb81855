#pragma once

struct TVObjectBase;

// The probe game's element room, placed through the layer element builtins alone (see
// ProbeGame.h).
namespace probe {

// The room's layers: elements on the front one, the background on the one behind it.
inline constexpr int ELEMENTS_FRONT_LAYER = 5, ELEMENTS_BACK_LAYER = 6;
// The steps whose Step pauses and plays the sequence again, and the step that ends the game.
inline constexpr int ELEMENTS_PAUSE_STEP = 3, ELEMENTS_PLAY_STEP = 13, ELEMENTS_LAST_STEP = 18;

void ElementsCreate(TVObjectBase* self, TVObjectBase* other);
void ElementsStep(TVObjectBase* self, TVObjectBase* other);

}  // namespace probe
